// PVR containers and the PVRTC software decoder.
#include <gtest/gtest.h>

#include <string>

#include "engine/support/PVRTC.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

using assets::Rgba;

// Builds a full mipmap chain whose bytes hold their level's index, so a test can tell which level
// a byte came from.
std::vector<assets::Bytes> chain(uint32_t width, uint32_t height, uint32_t bpp) {
    std::vector<assets::Bytes> levels;
    // There is no loop condition because the 1x1 level must be pushed before the break. Each side
    // stops at 1 by itself, so a chain that is not square still ends at 1x1.
    for (uint32_t w = width, h = height;; w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) {
        levels.push_back(assets::Bytes(pvrtcLevelSize(w, h, bpp), uint8_t(levels.size())));
        if (w == 1 && h == 1) break;
    }
    return levels;
}

TEST(Pvr, SplitsEveryLevel) {
    // Pixel type 25 is read back below as 4 bits per pixel and 24 as 2; the second option, 1 here
    // and 0 later, decides hasAlpha.
    const assets::Bytes file = assets::encodePvr(256, 256, chain(256, 256, 4), {25, 0x1, "PVR!", -1});
    PVRContents c;
    std::string error;
    ASSERT_TRUE(pvrUnpack(file.data(), file.size(), &c, &error)) << error;
    std::vector<size_t> sizes;
    for (const auto& l : c.levels) sizes.push_back(l.size());
    // 256 * 256 * 4 / 8 = 32768, then a quarter each time down to 32 bytes at 8x8. The 4x4, 2x2
    // and 1x1 levels stay at 32, the size of the smallest 2x2 blocks of 8 bytes.
    EXPECT_EQ(sizes, (std::vector<size_t>{32768, 8192, 2048, 512, 128, 32, 32, 32, 32}));
    // Level 3 starts after 32768 + 8192 + 2048 bytes; a wrong offset would show another level's
    // index.
    EXPECT_EQ(c.levels[3][0], 3);  // each level's own bytes
    EXPECT_EQ(c.width, 256u);
    EXPECT_EQ(c.bpp, 4u);
    EXPECT_EQ(c.internalFormat, kGLCompressedRGBAPVRTC4);
    EXPECT_TRUE(c.hasAlpha);

    EXPECT_EQ(pvrtcLevelSize(16, 16, 2), 64u);  // 2×4 blocks
    EXPECT_EQ(pvrtcLevelSize(8, 8, 2), 32u);    // clamped to 2×2
    const assets::Bytes two = assets::encodePvr(16, 16, chain(16, 16, 2), {24, 0, "PVR!", -1});
    // The same contents object is filled again, so 5 levels and no alpha also prove that nothing
    // of the first file remains.
    ASSERT_TRUE(pvrUnpack(two.data(), two.size(), &c, &error)) << error;
    EXPECT_EQ(c.levels.size(), 5u);
    EXPECT_EQ(c.internalFormat, kGLCompressedRGBAPVRTC2);
    EXPECT_FALSE(c.hasAlpha);
}

TEST(Pvr, MalformedContainersAreRejected) {
    const std::vector<assets::Bytes> levels = chain(16, 16, 4);
    const assets::Bytes good = assets::encodePvr(16, 16, levels);
    // Each file breaks one rule. In "level cut short" the 8x8 level has 5 bytes instead of 32. In
    // "huge size" the product of the sides is 2 to the 60, which would wrap to 0 in 32 bits and
    // seem to fit.
    struct Case {
        const char* name;
        assets::Bytes file;
    } cases[] = {
        {"empty", {}},
        {"shorter than the header", assets::Bytes(good.begin(), good.begin() + 51)},
        {"fourth tag byte", assets::encodePvr(16, 16, levels, {25, 0, "PVR?", -1})},
        {"pixel type 16", assets::encodePvr(16, 16, levels, {16, 0, "PVR!", -1})},
        {"zero width", assets::encodePvr(0, 16, levels)},
        {"zero height", assets::encodePvr(16, 0, levels)},
        {"no data", assets::encodePvr(16, 16, {})},
        {"data length beyond the file", assets::encodePvr(16, 16, levels, {25, 0, "PVR!", 1 << 30})},
        {"truncated file", assets::Bytes(good.begin(), good.end() - 1)},
        {"level cut short", assets::encodePvr(16, 16, {levels[0], assets::Bytes(5)})},
        {"huge size", assets::encodePvr(0x40000000, 0x40000000, levels)},
        {"data beyond the 1x1 level",
         [&] {
             auto more = levels;
             // 32 bytes would be a whole further level, but the chain has already ended at 1x1.
             more.push_back(assets::Bytes(32));
             return assets::encodePvr(16, 16, more);
         }()},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an error text from an earlier one cannot satisfy the check.
        PVRContents out;
        std::string error;
        EXPECT_FALSE(pvrUnpack(c.file.data(), c.file.size(), &out, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Decodes a level whose every block has the same colours and modulation.
std::vector<uint8_t> decodeUniform(uint32_t size, uint32_t bpp, uint32_t modulation, uint32_t colorWord) {
    // Colours are blended between neighbouring blocks; with identical blocks the blend changes
    // nothing, and one expected colour fits the whole image.
    const assets::Bytes level = assets::pvrtcLevel(size, size, bpp, modulation, colorWord);
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(pvrtcDecode(level.data(), level.size(), size, size, bpp, rgba.data()));
    return rgba;
}

void expectEveryPixel(const std::vector<uint8_t>& rgba, Rgba c, const char* what) {
    // ASSERT leaves this function at the first wrong pixel, which keeps a bad decode from printing
    // a failure for each one.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i], c.r) << what << " pixel " << i / 4;
        ASSERT_EQ(rgba[i + 1], c.g) << what;
        ASSERT_EQ(rgba[i + 2], c.b) << what;
        ASSERT_EQ(rgba[i + 3], c.a) << what;
    }
}

TEST(Pvrtc, BlocksOfKnownColoursDecodeToThem) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    for (uint32_t bpp : {4u, 2u}) {
        // At 2 bpp a block is 8 pixels wide, so size 8 also covers a level padded to the minimum
        // of 2x2 blocks.
        for (uint32_t size : {8u, 16u, 32u}) {
            // Modulation 0 everywhere: colour A; all ones: colour B.
            expectEveryPixel(decodeUniform(size, bpp, 0x00000000, assets::pvrtcColorWord(red, blue)), red,
                             "A");
            expectEveryPixel(decodeUniform(size, bpp, 0xFFFFFFFF, assets::pvrtcColorWord(red, blue)), blue,
                             "B");
            // Mixed modulation bits: with A equal to B, no weight can change the colour.
            expectEveryPixel(decodeUniform(size, bpp, 0x5A5A5A5A, assets::pvrtcColorWord(green, green)),
                             green, "A = B");
        }
    }
    // 4 bpp: modulation value 1 of 3 is 3/8 of the way from A to B; in the
    // punch-through mode value 2 is halfway and transparent.
    expectEveryPixel(decodeUniform(8, 4, 0x55555555, assets::pvrtcColorWord(red, blue)),
                     Rgba{159, 0, 96, 255}, "3/8");
    // 0xA is binary 1010, two modulation values of 2. Half of 255 is 127.5, expected as 128, and
    // alpha drops to 0.
    expectEveryPixel(decodeUniform(8, 4, 0xAAAAAAAA, assets::pvrtcColorWord(red, blue, true)),
                     Rgba{128, 0, 128, 0}, "punch-through");
}

TEST(Pvrtc, RefusesBadSizesAndShortData) {
    // Room for the full 8x8 image, so a call that wrongly decoded would fail the test without
    // writing past the buffer.
    std::vector<uint8_t> rgba(64 * 4);
    const assets::Bytes level = assets::pvrtcLevel(8, 8, 4, 0, 0);
    // Each call spoils one argument of a valid 8x8, 4 bpp decode: one byte missing, then width 6,
    // 3 bpp and width 0.
    EXPECT_FALSE(pvrtcDecode(level.data(), level.size() - 1, 8, 8, 4, rgba.data()));
    EXPECT_FALSE(pvrtcDecode(level.data(), level.size(), 6, 8, 4, rgba.data()));
    EXPECT_FALSE(pvrtcDecode(level.data(), level.size(), 8, 8, 3, rgba.data()));
    EXPECT_FALSE(pvrtcDecode(level.data(), level.size(), 0, 8, 4, rgba.data()));
}

}  // namespace
