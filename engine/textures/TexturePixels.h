#pragma once
// The bytes a texture made from an image uploads, made in one pass over the
// image: the image in the top-left corner of a pixelsWide × pixelsHigh
// buffer, top row first, the padding zero, in the texture's pixel format.
//
// The result is the one a bitmap context of that size gives when it is
// cleared and the image drawn into it 1:1 (then repacked for the 16-bit
// formats), without the context's general drawing:
//   - 32-bit layouts (RGBA8888, RGBA4444, RGB5A1, RGB565 before packing):
//     each colour byte c of a pixel with alpha a becomes div255(c × a)
//     (exact rounding, so colours are premultiplied); the alpha byte stays
//     a, or with skipped alpha becomes 255 unless a is 0 (a pixel with
//     alpha 0 stays all zero).
//   - A8 (a mask image): the coverage byte as it stands.
// Which format and whether the colours are premultiplied is the caller's
// choice (CCTexture2D::initPremultipliedATextureWithImage).
//
// Threads: pure; any thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/textures/CCTexture2D.h"
#include "platform/gfx/Image.h"

class TexturePixels {
public:
    // `pixelsWide` and `pixelsHigh` at least the image's size (asserted);
    // `keepAlpha` false gives the 32-bit layouts skipped alpha. A8 is for
    // mask images (and ignores `keepAlpha`). A format outside the enumeration asserts "Invalid pixel
    // format".
    static TexturePixels fromImage(const gfx::Image& image, CCTexture2DPixelFormat format,
                                   uint32_t pixelsWide, uint32_t pixelsHigh, bool keepAlpha);
    // Rows [firstRow, firstRow + rows) of what fromImage gives, alone: a band
    // of the texture to upload with glTexSubImage2D (rows within the texture,
    // asserted).
    static TexturePixels fromImageRows(const gfx::Image& image, CCTexture2DPixelFormat format,
                                       uint32_t pixelsWide, uint32_t pixelsHigh, uint32_t firstRow,
                                       uint32_t rows, bool keepAlpha);
    // The bytes of one pixel of the format: 4, 2 or 1 (asserts "Invalid pixel
    // format" outside the enumeration).
    static size_t bytesPerPixel(CCTexture2DPixelFormat format);

    const void* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    TexturePixels(size_t size)
        : bytes_(new uint8_t[size]), size_(size) {}  // not zeroed: every byte is written
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_;
};
