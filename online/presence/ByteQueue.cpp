#include "online/presence/ByteQueue.h"

#include <algorithm>
#include <cstring>

namespace presence {

void ByteQueue::makeRoom(size_t n) {
    if (capacity_ - tail_ >= n) return;
    const size_t live = size();
    if (capacity_ - live >= n && head_ >= live) {
        // Enough room once the live bytes move to the front (cheap: they are
        // no more than the dead bytes before them).
        std::memmove(data_.get(), data_.get() + head_, live);
    } else {
        const size_t capacity = std::max(capacity_ * 2, live + n);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (live) std::memcpy(grown.get(), data_.get() + head_, live);
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    head_ = 0;
    tail_ = live;
}

void ByteQueue::append(std::string_view bytes) {
    makeRoom(bytes.size());
    if (!bytes.empty()) std::memcpy(data_.get() + tail_, bytes.data(), bytes.size());
    tail_ += bytes.size();
}

char* ByteQueue::reserve(size_t n) {
    makeRoom(n);
    return data_.get() + tail_;
}

void ByteQueue::commit(size_t written) {
    tail_ = std::min(capacity_, tail_ + written);
}

void ByteQueue::take(size_t n, std::string& out) {
    n = std::min(n, size());
    out.append(data_.get() + head_, n);
    head_ += n;
    if (head_ == tail_) head_ = tail_ = 0;
}

void ByteQueue::prepend(std::string_view bytes) {
    if (head_ >= bytes.size()) {
        head_ -= bytes.size();
    } else {
        const std::string live(view());
        clear();
        append(bytes);
        append(live);
        return;
    }
    if (!bytes.empty()) std::memcpy(data_.get() + head_, bytes.data(), bytes.size());
}

size_t ByteQueue::findEndOf(std::string_view term, size_t from) const {
    const std::string_view live = view();
    if (term.empty() || from >= live.size()) return std::string_view::npos;
    if (term.size() == 1) {
        const void* hit = std::memchr(live.data() + from, term[0], live.size() - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - live.data()) + 1
                   : std::string_view::npos;
    }
    const size_t at = live.find(term, from);
    return at == std::string_view::npos ? at : at + term.size();
}

void ByteQueue::clear() {
    head_ = tail_ = 0;
}

}  // namespace presence
