#pragma once
// Reading integers out of byte buffers: big-endian (font tables, PNG and
// JPEG headers) and little-endian (GIF files).
// The caller guarantees the bytes are there. Pure functions; any thread.
#include <cstdint>

namespace core {

inline uint16_t loadBigEndian16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

inline uint32_t loadBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline uint16_t loadLittleEndian16(const uint8_t* p) {
    return uint16_t(p[1] << 8 | p[0]);
}

}  // namespace core
