#pragma once
// PNG encoding of 8-bit pixels: screenshots, saved render textures, and
// images re-encoded before they become textures.
//
// Pixels are rows top-down, `stride` bytes apart, of `channels` bytes each:
// 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA (not premultiplied). Bad arguments
// and write failures give false with the reason in `error` (when given);
// a failed file write leaves any existing file at `path` untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

bool encodePng(const uint8_t* pixels, int width, int height, int channels, size_t stride,
               std::vector<uint8_t>* out, std::string* error = nullptr);

bool writePngFile(const std::string& path, const uint8_t* pixels, int width, int height, int channels,
                  size_t stride, std::string* error = nullptr);

}  // namespace gfx
