#pragma once
// JPEG encoding of 8-bit RGB(A) pixels (saved render textures). Rows are
// top-down, `stride` bytes apart, of 3 (RGB) or 4 (RGBA: alpha dropped)
// bytes per pixel. Quality 0 to 1. False, with the reason in `error` (when
// given), for bad arguments or an encoder failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

bool encodeJpeg(const uint8_t* pixels, int width, int height, int channels, size_t stride, float quality,
                std::vector<uint8_t>* out, std::string* error = nullptr);

}  // namespace gfx
