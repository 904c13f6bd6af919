#pragma once
// PVR texture files (version 2 container) and PVRTC image data.
//
// The container: a 52-byte little-endian header (height at byte 4, width at
// 8, flags at 16 whose low byte is the pixel type, data length at 20, alpha
// mask at 40, the tag "PVR!" at 44), then every mipmap level's blocks, level
// 0 first. PVRTC packs 4×4 (4 bits per pixel) or 8×4 (2 bits per pixel)
// pixels into one 8-byte block; a level has at least 2×2 blocks, in Z order.
//
// The decoder turns a level into 8-bit RGBA (straight alpha, rows top first)
// for GL implementations without PVRTC support. Pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kPVRHeaderSize = 52;
inline constexpr uint32_t kPVRPixelTypePVRTC2 = 24;
inline constexpr uint32_t kPVRPixelTypePVRTC4 = 25;
// GL's compressed formats (the image-technology extension's values).
inline constexpr uint32_t kGLCompressedRGBPVRTC4 = 0x8C00;
inline constexpr uint32_t kGLCompressedRGBPVRTC2 = 0x8C01;
inline constexpr uint32_t kGLCompressedRGBAPVRTC4 = 0x8C02;
inline constexpr uint32_t kGLCompressedRGBAPVRTC2 = 0x8C03;

struct PVRContents {
    uint32_t width = 0;  // level 0
    uint32_t height = 0;
    uint32_t bpp = 0;  // 2 or 4
    uint32_t internalFormat = 0;
    bool hasAlpha = false;
    std::vector<std::vector<uint8_t>> levels;  // level 0 first
};

// The byte size of a PVRTC level of w × h pixels (at least 2×2 blocks).
// The largest PVR file the engine reads (a 4096x4096 texture with mipmaps at 4
// bits per pixel takes about 11 MiB).
inline constexpr size_t kMaxPVRFileBytes = size_t(64) << 20;

uint64_t pvrtcLevelSize(uint32_t width, uint32_t height, uint32_t bpp);

// Splits a PVR file into its levels. False, with the reason in *error, for a
// file shorter than its header, a wrong tag, a pixel type other than PVRTC 2
// or 4 bpp, a zero size, a data length beyond the file, a level that does not
// fit in the data, or data beyond the last (1×1) level.
bool pvrUnpack(const uint8_t* data, size_t length, PVRContents* out, std::string* error);

// Decodes one level of w × h pixels (powers of two) from `length` bytes into
// `rgba` (w × h × 4 bytes). False when the sizes are not powers of two or the
// data is shorter than pvrtcLevelSize.
bool pvrtcDecode(const uint8_t* data, size_t length, uint32_t width, uint32_t height, uint32_t bpp,
                 uint8_t* rgba);
