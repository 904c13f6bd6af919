#pragma once
// Copies of a few bytes (keys, numbers, short strings) inline: at most two
// overlapping loads and stores, where a call to memcpy would cost more than
// the copy. Reads and writes stay within `count`; every load is done before
// its store, so the source and destination may overlap.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace core {

// Copies `count` bytes, at most 16, from `from` to `to`.
inline void copyShort(void* to, const void* from, size_t count) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    if (count >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + count - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + count - 8, &tail, 8);
    } else if (count >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + count - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + count - 4, &tail, 4);
    } else if (count) {
        const unsigned char first = in[0], middle = in[count / 2], last = in[count - 1];
        out[0] = first;
        out[count / 2] = middle;
        out[count - 1] = last;
    }
}

}  // namespace core
