#include "online/presence/ByteQueue.h"

#include <cstring>

namespace presence {

char* ByteQueue::reserve(size_t n) {
    compact();
    const size_t live = data_.size();
    data_.resize(live + n);
    reserved_ = n;
    return data_.data() + live;
}

void ByteQueue::commit(size_t written) {
    if (written > reserved_) written = reserved_;
    data_.resize(data_.size() - reserved_ + written);
    reserved_ = 0;
}

void ByteQueue::take(size_t n, std::string& out) {
    if (n > size()) n = size();
    out.append(data_, head_, n);
    head_ += n;
    if (head_ == data_.size()) clear();
}

void ByteQueue::prepend(std::string_view bytes) {
    data_.erase(0, head_);
    head_ = 0;
    data_.insert(0, bytes);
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
    data_.clear();
    head_ = 0;
}

void ByteQueue::compact() {
    if (head_ > 0 && head_ >= data_.size() - head_) {
        data_.erase(0, head_);
        head_ = 0;
    }
}

}  // namespace presence
