#pragma once
// Bytes received but not yet handed to a read: appended at the back, taken
// from the front, scanned with memchr/memmem. Taking from the front moves an
// offset (the storage is compacted only when the dead front outgrows the
// live bytes), so serving a burst of frames costs linear time, where removing
// each consumed byte from the front of a plain buffer would be quadratic.
//
// Not thread-safe: owned by one socket on one run loop.
#include <cstddef>
#include <string>
#include <string_view>

namespace presence {

class ByteQueue {
public:
    size_t size() const { return data_.size() - head_; }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return std::string_view(data_).substr(head_); }
    void append(std::string_view bytes) { data_.append(bytes); }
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
    void compact();
    std::string data_;
    size_t head_ = 0;
    size_t reserved_ = 0;  // bytes of data_ past the live ones made by reserve()
};

}  // namespace presence
