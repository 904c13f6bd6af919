// PNG encoding (platform/gfx/PngWriter.h), which screenshots use: every
// channel layout survives a round trip through a PNG reader, rows honour the
// stride, and bad arguments or failed writes give a clear error and keep any
// file that was there.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "platform/core/testing/TempDir.h"
#include "platform/gfx/PngWriter.h"

namespace {

// True when a temporary of the atomic writer ("NAME.partial…") is left in `dir`.
bool hasPartialFile(const std::filesystem::path& dir, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(name + ".partial", 0) == 0) return true;
    return false;
}

// Decodes `data` into 8-bit RGBA.
std::vector<uint8_t> decode(const std::vector<uint8_t>& data, png_uint_32* width, png_uint_32* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    *width = image.width;
    *height = image.height;
    return rgba;
}

}  // namespace

TEST(PngWriter, EachChannelLayoutRoundTrips) {
    struct Case {
        int channels;
        uint8_t first[4];   // the top-left pixel as given
        uint8_t expect[4];  // as RGBA after decoding
    };
    const Case cases[] = {
        {1, {200}, {200, 200, 200, 255}},
        {2, {90, 128}, {90, 90, 90, 128}},
        {3, {10, 20, 30}, {10, 20, 30, 255}},
        {4, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // 3 × 2 pixels with 5 bytes of padding per row: only the first
        // pixel is set, the rest stay 0 (the padding is 0xEE).
        const int width = 3, height = 2;
        const size_t stride = width * c.channels + 5;
        std::vector<uint8_t> pixels(stride * height, 0xEE);
        for (int y = 0; y < height; ++y) std::fill_n(&pixels[y * stride], width * c.channels, 0);
        std::copy_n(c.first, c.channels, pixels.begin());

        std::vector<uint8_t> data;
        std::string error;
        ASSERT_TRUE(gfx::encodePng(pixels.data(), width, height, c.channels, stride, &data, &error)) << error;
        png_uint_32 w = 0, h = 0;
        std::vector<uint8_t> rgba = decode(data, &w, &h);
        ASSERT_EQ(w, 3u);
        ASSERT_EQ(h, 2u);
        EXPECT_TRUE(std::equal(c.expect, c.expect + 4, rgba.begin()));
        // The last pixel is 0 in every channel given (alpha 255 without alpha).
        uint8_t lastAlpha = c.channels == 2 || c.channels == 4 ? 0 : 255;
        EXPECT_EQ(rgba[rgba.size() - 4], 0);
        EXPECT_EQ(rgba.back(), lastAlpha);
    }
}

TEST(PngWriter, BadArgumentsAreRefusedWithAReason) {
    const uint8_t pixels[64] = {};
    std::vector<uint8_t> out{1, 2, 3};
    struct Case {
        const char* name;
        const uint8_t* pixels;
        int width, height, channels;
        size_t stride;
        std::vector<uint8_t>* out;
    };
    const Case cases[] = {
        {"no pixels", nullptr, 2, 2, 4, 8, &out},   {"no output", pixels, 2, 2, 4, 8, nullptr},
        {"zero width", pixels, 0, 2, 4, 8, &out},   {"negative height", pixels, 2, -1, 4, 8, &out},
        {"no channels", pixels, 2, 2, 0, 8, &out},  {"five channels", pixels, 2, 2, 5, 10, &out},
        {"short stride", pixels, 2, 2, 4, 7, &out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(gfx::encodePng(c.pixels, c.width, c.height, c.channels, c.stride, c.out, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(PngWriter, FailedWritesKeepWhatWasThere) {
    const core::testing::TempDir scratch;  // the test's own, removed at its end
    const std::filesystem::path dir = scratch.path();
    const uint8_t pixels[4] = {1, 2, 3, 4};
    std::string error;

    // Replacing an existing file works and leaves no partial file behind.
    auto file = dir / "image.png";
    std::ofstream(file) << "old";
    ASSERT_TRUE(gfx::writePngFile(file.string(), pixels, 1, 1, 4, 4, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 3u);
    EXPECT_FALSE(hasPartialFile(dir, "image.png"));

    // A bad argument does not touch the file.
    auto before = std::filesystem::file_size(file);
    EXPECT_FALSE(gfx::writePngFile(file.string(), pixels, 1, 1, 9, 4, &error));
    EXPECT_EQ(std::filesystem::file_size(file), before);

    // A folder in the way: refused, the folder and its content stay.
    auto folder = dir / "folder.png";
    std::filesystem::create_directories(folder / "inside");
    EXPECT_FALSE(gfx::writePngFile(folder.string(), pixels, 1, 1, 4, 4, &error));
    EXPECT_NE(error.find(folder.string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
    EXPECT_FALSE(hasPartialFile(dir, "folder.png"));

    EXPECT_FALSE(gfx::writePngFile("", pixels, 1, 1, 4, 4, &error));
    EXPECT_FALSE(error.empty());
}
