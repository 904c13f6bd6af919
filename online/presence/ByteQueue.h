#pragma once
// Bytes received but not yet handed to a read: appended at the back, taken
// from the front, scanned with memchr/memmem. Taking from the front moves an
// offset; the live bytes move to the front of the storage only when the
// back lacks room, so serving a burst of frames costs linear time, where
// removing each consumed byte from the front of a plain buffer would be
// quadratic. Reserved room is not cleared.
//
// Not thread-safe: owned by one socket on one run loop.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace presence {

class ByteQueue {
public:
    size_t size() const { return m_tail - m_head; }
    bool empty() const { return m_tail == m_head; }
    std::string_view view() const { return std::string_view(m_data.get() + m_head, m_tail - m_head); }
    void append(std::string_view bytes);
    // Room for `n` bytes at the back: write into the answer, then commit(k).
    char* reserve(size_t n);
    void commit(size_t written);
    // Moves the first `n` bytes (at most size()) to the end of `out`.
    void take(size_t n, std::string& out);
    // Puts `bytes` in front of what is queued.
    void prepend(std::string_view bytes);
    // The index (in view()) just past the first occurrence of `term` that
    // starts at or after `from`; npos when none.
    size_t findEndOf(std::string_view term, size_t from) const;
    void clear();

private:
    // Makes room for `n` more bytes after m_tail.
    void makeRoom(size_t n);
    std::unique_ptr<char[]> m_data;
    size_t m_capacity = 0;
    size_t m_head = 0;  // first live byte
    size_t m_tail = 0;  // one past the last live byte
};

}  // namespace presence
