// Decoding PNG and JPEG files into images with the properties the texture
// code reads, and refusing malformed files.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

using assets::Rgba;
using gfx::AlphaInfo;
using gfx::ColorSpace;

// 4×2: opaque colours on the left, half-transparent ones on the right.
const assets::Bytes kPicture = assets::pattern(4, 2, [](int x, int y) {
    return Rgba{uint8_t(x * 80), uint8_t(255 - y * 100), uint8_t(x * 10 + y), uint8_t(x < 2 ? 255 : 128)};
});

TEST(Image, PngColourTypesMapToSpaceAlphaAndDepth) {
    struct Case {
        const char* name;
        assets::PngOptions options;
        ColorSpace space;
        AlphaInfo alpha;
        int bitsPerComponent;
        bool exactColours;  // the colours survive the file's layout
    } cases[] = {
        {"RGBA 8", {PNG_COLOR_TYPE_RGBA, 8}, ColorSpace::RGB, AlphaInfo::Last, 8, true},
        {"RGBA 16", {PNG_COLOR_TYPE_RGBA, 16}, ColorSpace::RGB, AlphaInfo::Last, 8, true},
        {"RGB 8", {PNG_COLOR_TYPE_RGB, 8}, ColorSpace::RGB, AlphaInfo::None, 8, false},
        {"RGB 8 with a transparent colour",
         {PNG_COLOR_TYPE_RGB, 8, true},
         ColorSpace::RGB,
         AlphaInfo::Last,
         8,
         false},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8}, ColorSpace::RGB, AlphaInfo::Last, 8, true},
        {"grey 8", {PNG_COLOR_TYPE_GRAY, 8}, ColorSpace::Gray, AlphaInfo::None, 8, false},
        {"grey 16", {PNG_COLOR_TYPE_GRAY, 16}, ColorSpace::Gray, AlphaInfo::None, 8, false},
        {"grey 4", {PNG_COLOR_TYPE_GRAY, 4}, ColorSpace::Gray, AlphaInfo::None, 4, false},
        {"grey 1", {PNG_COLOR_TYPE_GRAY, 1}, ColorSpace::Gray, AlphaInfo::None, 1, false},
        {"grey and alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, ColorSpace::Gray, AlphaInfo::Last, 8, false},
        {"interlaced", {PNG_COLOR_TYPE_RGBA, 8, false, true}, ColorSpace::RGB, AlphaInfo::Last, 8, true},
    };
    for (const Case& c : cases) {
        const assets::Bytes file = assets::encodePng(kPicture, 4, 2, c.options);
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(file.data(), file.size());
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), 4) << c.name;
        EXPECT_EQ(image->height(), 2) << c.name;
        EXPECT_EQ(image->colorSpace(), c.space) << c.name;
        EXPECT_EQ(image->alphaInfo(), c.alpha) << c.name;
        EXPECT_EQ(image->bitsPerComponent(), c.bitsPerComponent) << c.name;
        if (c.exactColours) {
            for (int i = 0; i < 8; ++i)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(image->rgba()[i * 4 + k], kPicture[size_t(i) * 4 + k]) << c.name;
        }
        if (c.space == ColorSpace::Gray) {
            EXPECT_EQ(image->pixel(3, 1)[0], image->pixel(3, 1)[2]) << c.name;
        }
    }
}

TEST(Image, JpegIsOpaqueWithEightBits) {
    const assets::Bytes flat = assets::solid(16, 8, Rgba{200, 40, 90, 255});
    for (bool gray : {false, true}) {
        const assets::Bytes file = assets::encodeJpeg(flat, 16, 8, gray);
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(file.data(), file.size());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->colorSpace(), gray ? ColorSpace::Gray : ColorSpace::RGB);
        EXPECT_EQ(image->alphaInfo(), AlphaInfo::None);
        EXPECT_EQ(image->bitsPerComponent(), 8);
        EXPECT_EQ(image->pixel(5, 5)[3], 255);
        if (!gray) {
            EXPECT_NEAR(image->pixel(5, 5)[0], 200, 4);
        }
    }
}

TEST(Image, MalformedFilesAreRefusedWithAMessage) {
    const assets::Bytes png = assets::encodePng(kPicture, 4, 2);
    const assets::Bytes jpeg = assets::encodeJpeg(assets::solid(16, 16, Rgba{1, 2, 3, 255}), 16, 16);
    assets::Bytes badCrc = png;
    badCrc[30] ^= 0xFF;  // inside the IHDR chunk
    assets::Bytes huge = png;
    huge[16] = 0x7F;  // width 2^31 - ...
    struct Case {
        const char* name;
        assets::Bytes data;
    } cases[] = {
        {"empty", {}},
        {"not an image", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"PNG signature only", assets::Bytes(png.begin(), png.begin() + 8)},
        {"truncated PNG", assets::Bytes(png.begin(), png.end() - 20)},
        {"corrupted PNG header", badCrc},
        {"PNG too large", huge},
        {"truncated JPEG", assets::Bytes(jpeg.begin(), jpeg.begin() + 40)},
        {"JPEG marker only", {0xFF, 0xD8, 0xFF}},
    };
    for (const Case& c : cases) {
        core::LogCapture log;
        EXPECT_FALSE(gfx::Image::imageWithData(c.data.data(), c.data.size())) << c.name;
        EXPECT_TRUE(log.contains("Image: cannot decode image data")) << c.name;
    }
    EXPECT_FALSE(gfx::Image::imageWithContentsOfFile("/nonexistent/file.png"));
    EXPECT_FALSE(gfx::Image::imageWithRGBA(nullptr, 1, 1));
    EXPECT_FALSE(gfx::Image::maskWithCoverage(kPicture.data(), 0, 1));
}

}  // namespace
