/*
 * Keeps received bytes in one growing array, the live ones lying between m_head and m_tail. Taking
 * moves m_head forward and appending moves m_tail. Room is made by shifting or reallocating the
 * storage, so a view() or a pointer from reserve() may be stale after any later call that adds
 * bytes.
 */
#include "online/presence/ByteQueue.h"

#include <algorithm>
#include <cstring>

namespace presence {

void ByteQueue::makeRoom(size_t n) {
    if (m_capacity - m_tail >= n) return;
    const size_t live = size();
    if (m_capacity - live >= n && m_head >= live) {
        // Enough room once the live bytes move to the front (cheap: they are
        // no more than the dead bytes before them).
        std::memmove(m_data.get(), m_data.get() + m_head, live);
    } else {
        // With capacity 8, 6 live bytes and 5 more wanted, this gives max(16, 11) = 16; doubling
        // keeps the total copying linear.
        const size_t capacity = std::max(m_capacity * 2, live + n);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (live) std::memcpy(grown.get(), m_data.get() + m_head, live);
        m_data = std::move(grown);
        m_capacity = capacity;
    }
    m_head = 0;
    m_tail = live;
}

void ByteQueue::append(std::string_view bytes) {
    makeRoom(bytes.size());
    if (!bytes.empty()) std::memcpy(m_data.get() + m_tail, bytes.data(), bytes.size());
    m_tail += bytes.size();
}

char* ByteQueue::reserve(size_t n) {
    makeRoom(n);
    return m_data.get() + m_tail;
}

void ByteQueue::commit(size_t written) {
    m_tail = std::min(m_capacity, m_tail + written);
}

void ByteQueue::take(size_t n, std::string& out) {
    n = std::min(n, size());
    out.append(m_data.get() + m_head, n);
    m_head += n;
    // An emptied queue starts over at the front, so its whole capacity is free again without a
    // move.
    if (m_head == m_tail) m_head = m_tail = 0;
}

void ByteQueue::prepend(std::string_view bytes) {
    if (m_head >= bytes.size()) {
        m_head -= bytes.size();
    } else {
        // The live bytes are copied out first, because append writes over the storage they sit in.
        const std::string live(view());
        clear();
        append(bytes);
        append(live);
        return;
    }
    if (!bytes.empty()) std::memcpy(m_data.get() + m_head, bytes.data(), bytes.size());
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
    m_head = m_tail = 0;
}

}  // namespace presence
