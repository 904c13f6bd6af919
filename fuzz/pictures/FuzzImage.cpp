// PNG, JPEG and GIF decoding, then conversion into a bitmap context as the
// texture code does it (without GL).
#include <cstddef>
#include <cstdint>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::Ref<gfx::Image> image = gfx::Image::imageWithData(data, size);
    if (!image || image->width() > 1024 || image->height() > 1024) return 0;
    core::Ref<gfx::BitmapContext> ctx =
        gfx::BitmapContext::create(nullptr, image->width(), image->height(), 8, image->width() * 4,
                                   gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
    ctx->drawImage(gfx::makeRect(0, 0, float(image->width()), float(image->height())), image.get());
    return 0;
}
