#include "engine/textures/TexturePixels.h"

#include <bit>
#include <cstring>

#include "platform/core/Exception.h"

namespace {

static_assert(std::endian::native == std::endian::little,
              "pixels are read as R | G << 8 | B << 16 | A << 24");

// One pixel, its bytes R, G, B, A as drawn over a cleared context: each
// colour byte c becomes div255(c × a) with div255(v) = (t + (t >> 8)) >> 8,
// t = v + 128 (exact rounding), computed for R and B side by side in the
// 16-bit halves of one word (no half overflows: t + (t >> 8) < 65536).
inline uint32_t drawnPixel(uint32_t p, bool skipAlpha) {
    const uint32_t a = p >> 24;
    uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t g = ((p >> 8) & 0xFFu) * a + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    const uint32_t alpha = skipAlpha && a != 0 ? 255u : a;
    return rb | g << 8 | alpha << 24;
}

// Writes rows [firstRow, firstRow + rows) of the texture through `pack` (a
// drawn pixel to one output pixel) into rows of `wide` pixels: the image's
// pixels drawn, the padding to the right of them and the rows below the
// image zero.
template <class Pixel, class Pack>
void fill(const gfx::Image& image, Pixel* out, uint32_t wide, uint32_t firstRow, uint32_t rows,
          bool skipAlpha, Pack pack) {
    const size_t iw = size_t(image.width()), ih = size_t(image.height());
    for (size_t y = firstRow; y < size_t(firstRow) + rows; ++y) {
        Pixel* row = out + (y - firstRow) * wide;
        if (y >= ih) {
            std::memset(row, 0, wide * sizeof(Pixel));
            continue;
        }
        const uint8_t* s = image.rgba() + y * iw * 4;
        for (size_t x = 0; x < iw; ++x) {
            uint32_t p;
            std::memcpy(&p, s + x * 4, 4);
            row[x] = pack(drawnPixel(p, skipAlpha));
        }
        std::memset(row + iw, 0, (wide - iw) * sizeof(Pixel));
    }
}

}  // namespace

TexturePixels TexturePixels::fromImage(const gfx::Image& image, CCTexture2DPixelFormat format,
                                       uint32_t pixelsWide, uint32_t pixelsHigh, bool keepAlpha) {
    return fromImageRows(image, format, pixelsWide, pixelsHigh, 0, pixelsHigh, keepAlpha);
}

size_t TexturePixels::bytesPerPixel(CCTexture2DPixelFormat format) {
    switch (format) {
        case CCTexture2DPixelFormat::RGBA8888:
            return 4;
        case CCTexture2DPixelFormat::RGB565:
        case CCTexture2DPixelFormat::RGBA4444:
        case CCTexture2DPixelFormat::RGB5A1:
            return 2;
        case CCTexture2DPixelFormat::A8:
            return 1;
    }
    CORE_ASSERT(false, "Invalid pixel format");
    return 0;
}

TexturePixels TexturePixels::fromImageRows(const gfx::Image& image, CCTexture2DPixelFormat format,
                                           uint32_t pixelsWide, uint32_t pixelsHigh, uint32_t firstRow,
                                           uint32_t rows, bool keepAlpha) {
    CORE_ASSERT(uint32_t(image.width()) <= pixelsWide && uint32_t(image.height()) <= pixelsHigh,
                "TexturePixels: the texture is smaller than the image");
    CORE_ASSERT(firstRow <= pixelsHigh && rows <= pixelsHigh - firstRow,
                "TexturePixels: rows past the texture");
    const size_t pixels = size_t(pixelsWide) * rows;
    const bool skip = !keepAlpha && format != CCTexture2DPixelFormat::A8;  // a mask keeps its coverage
    auto make = [&](auto pixel, auto pack) {
        TexturePixels result(pixels * sizeof(pixel));
        fill(image, reinterpret_cast<decltype(pixel)*>(result.bytes_.get()), pixelsWide, firstRow, rows, skip,
             pack);
        return result;
    };
    // A drawn pixel's bytes, each shifted down to `bits`, at bit `at`.
    auto bits = [](uint32_t p, int byte, int bits, int at) {
        return uint32_t((p >> (byte * 8 + 8 - bits)) & ((1u << bits) - 1)) << at;
    };
    switch (format) {
        case CCTexture2DPixelFormat::RGBA8888:
            return make(uint32_t{}, [](uint32_t p) { return p; });
        case CCTexture2DPixelFormat::RGB565:
            return make(uint16_t{}, [&](uint32_t p) {
                return uint16_t(bits(p, 0, 5, 11) | bits(p, 1, 6, 5) | bits(p, 2, 5, 0));
            });
        case CCTexture2DPixelFormat::RGBA4444:
            return make(uint16_t{}, [&](uint32_t p) {
                return uint16_t(bits(p, 0, 4, 12) | bits(p, 1, 4, 8) | bits(p, 2, 4, 4) | bits(p, 3, 4, 0));
            });
        case CCTexture2DPixelFormat::RGB5A1:
            return make(uint16_t{}, [&](uint32_t p) {
                return uint16_t(bits(p, 0, 5, 11) | bits(p, 1, 5, 6) | bits(p, 2, 5, 1) | bits(p, 3, 1, 0));
            });
        case CCTexture2DPixelFormat::A8:
            return make(uint8_t{}, [](uint32_t p) { return uint8_t(p >> 24); });
    }
    CORE_ASSERT(false, "Invalid pixel format");
    return TexturePixels(0);
}
