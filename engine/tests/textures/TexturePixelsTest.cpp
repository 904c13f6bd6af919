// The bytes a texture made from an image uploads, against the same image
// drawn 1:1 into a cleared bitmap context of the texture's size and repacked
// for the 16-bit formats: the one-pass conversion must give every byte,
// padding included, that the drawing gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/textures/TexturePixels.h"
#include "platform/core/Format.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

using Format = CCTexture2DPixelFormat;

// The drawing the conversion stands for: a cleared context of W × H, the
// image drawn with its top row at the top, 16-bit formats repacked from the
// drawn bytes.
std::vector<uint8_t> drawn(const gfx::Image& image, Format format, uint32_t W, uint32_t H, bool keepAlpha) {
    const bool mask = format == Format::A8;
    std::vector<uint8_t> pixels(size_t(W) * H * (mask ? 1 : 4), 0xCD);  // not zero: the clear must show
    const gfx::AlphaInfo alpha = mask        ? gfx::AlphaInfo::Only
                                 : keepAlpha ? gfx::AlphaInfo::PremultipliedLast
                                             : gfx::AlphaInfo::NoneSkipLast;
    core::Ref<gfx::BitmapContext> ctx =
        gfx::BitmapContext::create(pixels.data(), int(W), int(H), 8, int(mask ? W : W * 4),
                                   mask ? gfx::ColorSpace::None : gfx::ColorSpace::RGB, alpha);
    ctx->clearRect(gfx::makeRect(0, 0, float(W), float(H)));
    ctx->translateCTM(0, float(H) - float(image.height()));
    ctx->drawImage(gfx::makeRect(0, 0, float(image.width()), float(image.height())), &image);
    auto repack = [&](auto pack) {
        std::vector<uint8_t> out(size_t(W) * H * 2);
        for (size_t i = 0; i < size_t(W) * H; ++i) {
            const uint8_t* p = &pixels[i * 4];
            const uint16_t v = pack(p[0], p[1], p[2], p[3]);
            std::memcpy(&out[i * 2], &v, 2);
        }
        return out;
    };
    switch (format) {
        case Format::RGB565:
            return repack([](unsigned r, unsigned g, unsigned b, unsigned) {
                return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            });
        case Format::RGBA4444:
            return repack([](unsigned r, unsigned g, unsigned b, unsigned a) {
                return uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
            });
        case Format::RGB5A1:
            return repack([](unsigned r, unsigned g, unsigned b, unsigned a) {
                return uint16_t((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >> 7));
            });
        default:
            return pixels;
    }
}

// Every alpha value from 0 to 255 with colours that vary independently, so
// each rounding case of the premultiplication shows up.
assets::Bytes everyAlpha(int w, int h) {
    return assets::pattern(w, h, [w](int x, int y) {
        const int i = y * w + x;
        return assets::Rgba{uint8_t(i * 37 + 11), uint8_t(255 - i * 13), uint8_t(i * 101 + y), uint8_t(i)};
    });
}

TEST(TexturePixels, EqualsTheImageDrawnIntoAClearedContext) {
    struct Kind {
        const char* name;
        gfx::ColorSpace space;
        gfx::AlphaInfo alpha;
    } kinds[] = {
        {"straight alpha", gfx::ColorSpace::RGB, gfx::AlphaInfo::Last},
        // Alpha bytes below 255 in an image that declares none: skipped
        // alpha writes 255, except where the alpha byte is 0.
        {"no alpha declared", gfx::ColorSpace::RGB, gfx::AlphaInfo::None},
        {"grey", gfx::ColorSpace::Gray, gfx::AlphaInfo::Last},
    };
    struct Size {
        int w, h;
        uint32_t W, H;
    } sizes[] = {
        {1, 1, 1, 1},      // nothing to pad
        {16, 16, 16, 16},  // every alpha value, no padding
        {23, 17, 32, 32},  // padding right and below
        {32, 9, 32, 16},   // padding below only
        {5, 64, 8, 64},    // padding right only
        {3, 2, 64, 4},     // mostly padding
    };
    const Format formats[] = {Format::RGBA8888, Format::RGB565, Format::RGBA4444, Format::RGB5A1};
    for (const Kind& kind : kinds)
        for (const Size& s : sizes) {
            const assets::Bytes rgba = everyAlpha(s.w, s.h);
            const core::Ref<gfx::Image> image =
                gfx::Image::imageWithRGBA(rgba.data(), s.w, s.h, kind.space, kind.alpha);
            ASSERT_TRUE(image);
            for (Format format : formats)
                for (bool keepAlpha : {true, false}) {
                    const std::string what =
                        core::format("%s %dx%d in %ux%u, format %d, %s alpha", kind.name, s.w, s.h, s.W, s.H,
                                     int(format), keepAlpha ? "kept" : "skipped");
                    const std::vector<uint8_t> expected = drawn(*image, format, s.W, s.H, keepAlpha);
                    const TexturePixels got = TexturePixels::fromImage(*image, format, s.W, s.H, keepAlpha);
                    ASSERT_EQ(got.size(), expected.size()) << what;
                    const auto* bytes = static_cast<const uint8_t*>(got.data());
                    for (size_t i = 0; i < expected.size(); ++i)
                        ASSERT_EQ(int(bytes[i]), int(expected[i])) << what << ", byte " << i;
                }
        }
}

TEST(TexturePixels, MaskCoverageBecomesTheAlphaBytes) {
    const int w = 19, h = 14;
    std::vector<uint8_t> coverage(size_t(w) * h);
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t(i * 3);
    const core::Ref<gfx::Image> mask = gfx::Image::maskWithCoverage(coverage.data(), w, h);
    for (const auto& [W, H] : {std::pair{32u, 16u}, std::pair{19u, 14u}}) {
        const std::vector<uint8_t> expected = drawn(*mask, Format::A8, W, H, false);
        const TexturePixels got = TexturePixels::fromImage(*mask, Format::A8, W, H, false);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), expected.size()), 0) << W << "x" << H;
    }
}

}  // namespace
