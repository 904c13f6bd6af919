#include "engine/textures/TexturePixels.h"

#include <algorithm>

#include "platform/core/Exception.h"

namespace {

// v / 255 rounded to nearest, for v in [0, 255 × 255].
inline unsigned div255(unsigned v) {
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

struct Rgba8 {
    uint8_t r, g, b, a;
};

// Writes each image pixel through `pack` (the drawn R, G, B, A bytes to one
// output pixel) into rows of `wide` pixels, then zeroes the padding.
template <class Pixel, class Pack>
void fill(const gfx::Image& image, Pixel* out, uint32_t wide, uint32_t high, bool skipAlpha, Pack pack) {
    const size_t iw = size_t(image.width()), ih = size_t(image.height());
    for (size_t y = 0; y < ih; ++y) {
        const uint8_t* s = image.rgba() + y * iw * 4;
        Pixel* row = out + y * wide;
        for (size_t x = 0; x < iw; ++x, s += 4) {
            const unsigned a = s[3];
            row[x] = pack(uint8_t(div255(s[0] * a)), uint8_t(div255(s[1] * a)), uint8_t(div255(s[2] * a)),
                          uint8_t(skipAlpha && a != 0 ? 255 : a));
        }
        std::fill(row + iw, row + wide, Pixel{});
    }
    std::fill(out + ih * wide, out + size_t(high) * wide, Pixel{});
}

}  // namespace

TexturePixels TexturePixels::fromImage(const gfx::Image& image, CCTexture2DPixelFormat format,
                                       uint32_t pixelsWide, uint32_t pixelsHigh, bool keepAlpha) {
    CORE_ASSERT(uint32_t(image.width()) <= pixelsWide && uint32_t(image.height()) <= pixelsHigh,
                "TexturePixels: the texture is smaller than the image");
    const size_t pixels = size_t(pixelsWide) * pixelsHigh;
    const bool skip = !keepAlpha;
    auto as16 = [&](auto pack) {
        TexturePixels result(pixels * 2);
        fill(image, reinterpret_cast<uint16_t*>(result.bytes_.get()), pixelsWide, pixelsHigh, skip, pack);
        return result;
    };
    switch (format) {
        case CCTexture2DPixelFormat::RGBA8888: {
            TexturePixels result(pixels * 4);
            fill(image, reinterpret_cast<Rgba8*>(result.bytes_.get()), pixelsWide, pixelsHigh, skip,
                 [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Rgba8{r, g, b, a}; });
            return result;
        }
        case CCTexture2DPixelFormat::RGB565:
            return as16([](unsigned r, unsigned g, unsigned b, unsigned) {
                return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            });
        case CCTexture2DPixelFormat::RGBA4444:
            return as16([](unsigned r, unsigned g, unsigned b, unsigned a) {
                return uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
            });
        case CCTexture2DPixelFormat::RGB5A1:
            return as16([](unsigned r, unsigned g, unsigned b, unsigned a) {
                return uint16_t((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >> 7));
            });
        case CCTexture2DPixelFormat::A8: {
            TexturePixels result(pixels);
            fill(image, result.bytes_.get(), pixelsWide, pixelsHigh, false,
                 [](uint8_t, uint8_t, uint8_t, uint8_t a) { return a; });
            return result;
        }
    }
    CORE_ASSERT(false, "Invalid pixel format");
    return TexturePixels(0);
}
