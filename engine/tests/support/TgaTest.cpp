// TGA loading: the accepted kinds, row order, and malformed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/support/TGAlib.h"
#include "engine/testing/HostileTileMaps.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

using assets::Rgba;

// A 3×2 picture whose pixels are all different; rows top first.
const assets::Bytes kPicture = assets::pattern(3, 2, [](int x, int y) {
    // Red changes only with x and green only with y, so mirrored columns, swapped rows and
    // exchanged channels all show. Pixel (2,1) is 90, 120, 179, 250.
    return Rgba{uint8_t(10 + x * 40), uint8_t(20 + y * 100), uint8_t(200 - x * 10 - y),
                uint8_t(255 - x - y * 3)};
});

// Owns the loaded image and releases it on every way out of a scope, including the return made by
// a failed ASSERT. It must not be copied, or both copies would pass the same pointer to
// tgaDestroy.
struct Loaded {
    explicit Loaded(const std::string& path) : tga(tgaLoad(path.c_str())) {}
    ~Loaded() { tgaDestroy(tga); }
    sImageTGA* tga;
};

// The pixel at (x, y) counted from the top, as loaded (rows bottom first).
const unsigned char* at(const sImageTGA* t, int x, int y) {
    // In the picture of height 2, the top row y = 0 is stored row 1. At 24 bits pixel (2,0) then
    // starts at byte (1 * 3 + 2) * 3 = 15.
    const int row = t->height - 1 - y;
    return t->imageData + (size_t(row) * t->width + x) * (t->pixelDepth / 8);
}

TEST(Tga, LoadsEachKindBottomRowFirstInRgbOrder) {
    core::testing::TempDir dir;
    struct Case {
        const char* name;
        // In order: image type, bits per pixel, whether the top row comes first in the file, and
        // the image ID.
        assets::TgaOptions options;
    } cases[] = {
        {"type 2, 24 bits", {2, 24, false, ""}},
        {"type 2, 32 bits", {2, 32, false, ""}},
        {"type 2, 24 bits, top row first", {2, 24, true, ""}},
        {"type 3, grey", {3, 8, false, ""}},
        {"type 10, 24 bits", {10, 24, false, ""}},
        {"type 10, 32 bits, top row first", {10, 32, true, ""}},
        {"with an image ID", {2, 32, false, "made by the test"}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("a.tga");
        assets::writeFile(path, assets::encodeTga(kPicture, 3, 2, c.options));
        Loaded l(path);
        // Stops here on null, since the checks below read through the pointer.
        ASSERT_NE(l.tga, nullptr);
        ASSERT_EQ(l.tga->status, TGA_OK) << c.name;
        EXPECT_EQ(l.tga->type, c.options.type) << c.name;
        EXPECT_EQ(l.tga->pixelDepth, c.options.depth) << c.name;
        EXPECT_EQ(l.tga->width, 3);
        EXPECT_EQ(l.tga->height, 2);
        // Zero for files stored top row first as well: the loader has already put the rows in
        // bottom-first order, and the caller has nothing left to turn.
        EXPECT_EQ(l.tga->flipped, 0) << c.name;
        // Only the channels the file holds are compared: red alone for grey, and no alpha at 24
        // bits.
        const int bytes = c.options.depth / 8;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int k = 0; k < bytes; ++k)
                    EXPECT_EQ(at(l.tga, x, y)[k], kPicture[(size_t(y) * 3 + x) * 4 + size_t(k)])
                        << c.name << " pixel " << x << "," << y << " byte " << k;
    }
}

TEST(Tga, RunLengthPacketsRepeatPixels) {
    core::testing::TempDir dir;
    const assets::Bytes flat = assets::solid(200, 3, Rgba{1, 2, 3, 4});  // runs longer than one packet
    const std::string path = dir.file("rle.tga");
    const assets::Bytes file = assets::encodeTga(flat, 200, 3, {10, 32, false, ""});
    // Unpacked, the 600 pixels would take 2400 bytes, so a file under 100 proves that it really
    // holds runs. A packet covers at most 128 pixels, so a row of 200 needs more than one.
    ASSERT_LT(file.size(), 100u);
    assets::writeFile(path, file);
    Loaded l(path);
    ASSERT_EQ(l.tga->status, TGA_OK);
    // Byte 2 is blue in RGB order; data left in the file's BGR order would give 1 here.
    for (int i = 0; i < 600; ++i) EXPECT_EQ(l.tga->imageData[i * 4 + 2], 3) << i;
}

TEST(Tga, MalformedFilesGiveAStatusAndNoOverrun) {
    core::testing::TempDir dir;
    const assets::Bytes good = assets::encodeTga(kPicture, 3, 2, {2, 24, false, ""});
    auto header = [](int type, int width, int height, int depth) {
        assets::Bytes h = assets::tgaHeader(width, height, {type, depth, false, ""});
        // 64 filler bytes are more than the 12 that a 2x2 image of 24 bits needs, so these headers
        // are refused for their fields and not for missing pixels.
        h.resize(h.size() + 64, 0x11);
        return h;
    };
    // A 2×2 RLE image whose first packet claims 128 repeats, then garbage.
    assets::Bytes longRun = assets::tgaHeader(2, 2, {10, 24, false, ""});
    // 0xFF has the top bit set, which marks a run, and its low seven bits give 127 + 1 = 128
    // repeats of the pixel 9, 8, 7. The image has room for 4.
    for (uint8_t b : {uint8_t(0xFF), uint8_t(9), uint8_t(8), uint8_t(7)}) longRun.push_back(b);
    // A raw packet of 128 pixels for the same 4-pixel image.
    assets::Bytes longRaw = assets::tgaHeader(2, 2, {10, 24, false, ""});
    // With the top bit clear the packet is raw: 127 + 1 = 128 pixels follow.
    longRaw.push_back(0x7F);
    // All 128 pixels are present, so the file is not short; the loader must stop at the image's 4
    // pixels and still report TGA_OK.
    longRaw.resize(longRaw.size() + 128 * 3, 0x22);
    struct Case {
        const char* name;
        assets::Bytes file;
        int status;
    } cases[] = {
        {"empty file", {}, TGA_ERROR_READING_FILE},
        {"short header", assets::Bytes(good.begin(), good.begin() + 10), TGA_ERROR_READING_FILE},
        {"truncated pixels", assets::Bytes(good.begin(), good.end() - 1), TGA_ERROR_READING_FILE},
        {"truncated run-length data",
         [&] {
             assets::Bytes f = assets::encodeTga(kPicture, 3, 2, {10, 24, false, ""});
             // Two bytes fewer leave the last 3-byte pixel incomplete in the middle of a packet.
             f.erase(f.end() - 2, f.end());
             return f;
         }(),
         TGA_ERROR_READING_FILE},
        {"colour-mapped", header(1, 2, 2, 8), TGA_ERROR_INDEXED_COLOR},
        {"run-length grey", header(11, 2, 2, 8), TGA_ERROR_UNSUPPORTED},
        {"zero width", header(2, 0, 2, 24), TGA_ERROR_UNSUPPORTED},
        {"negative height", header(2, 2, 0x8000, 24), TGA_ERROR_UNSUPPORTED},
        {"depth 7", header(2, 2, 2, 7), TGA_ERROR_UNSUPPORTED},
        {"depth 0", header(2, 2, 2, 0), TGA_ERROR_UNSUPPORTED},
        {"grey of 24 bits", header(3, 2, 2, 24), TGA_ERROR_UNSUPPORTED},
        {"ID longer than the file",
         [] {
             assets::Bytes f = assets::tgaHeader(2, 2, {2, 24, false, ""});
             // Byte 0 is the length of the image ID. The file ends right after the header, so
             // skipping 200 bytes runs out of data.
             f[0] = 200;
             return f;
         }(),
         TGA_ERROR_READING_FILE},
        {"run past the end (clamped)", longRun, TGA_OK},
        {"raw packet past the end (clamped)", longRaw, TGA_OK},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("bad.tga");
        assets::writeFile(path, c.file);
        Loaded l(path);
        // A failed load still returns an object, which carries the status and has to be destroyed
        // like a good one.
        ASSERT_NE(l.tga, nullptr) << c.name;
        EXPECT_EQ(l.tga->status, c.status) << c.name;
    }
    // A file that cannot be opened is reported the same way, through the status and not by a null
    // pointer.
    Loaded missing(dir.file("missing.tga"));
    EXPECT_EQ(missing.tga->status, TGA_ERROR_FILE_OPEN);
    // Destroying null must be harmless.
    tgaDestroy(nullptr);
}

// Every case in a child process that may map little more private memory
// than reading the file takes (and the image, when it is valid): a header
// claiming a size the file does not hold must be refused before memory is
// reserved for it, even memory that would never be touched.
TEST(Tga, HostileFilesAreRefusedWithinLimits) {
    core::testing::TempDir dir;
    for (const enginetest::HostileTga& c : enginetest::hostileTgaFiles()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("hostile.tga");
        assets::writeFile(path, assets::Bytes(c.bytes.begin(), c.bytes.end()));
        // Three times the file size plus 32 MiB, and 64 MiB more when the image is valid. For a
        // refused file of 18 bytes that is 54 bytes above 32 MiB, far below what a large claimed
        // size would reserve.
        const uint64_t allowance = 3 * uint64_t(c.bytes.size()) + (uint64_t(32) << 20) +
                                   (c.status == TGA_OK ? uint64_t(64) << 20 : 0);
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            // The limit has to be in place before the load. Failing to set it counts as a failure,
            // as the case would otherwise pass without having been tested.
            if (!enginetest::limitDataGrowth(allowance)) throw std::runtime_error("no data limit");
            Loaded l(path);
            // Returning normally is success. A failed EXPECT in the child would be recorded only
            // there, so a mismatch is printed to stderr and thrown instead.
            if (l.tga && l.tga->status == c.status) return;
            std::fprintf(stderr, "%s: status %d, expected %d\n", c.name.c_str(), l.tga ? l.tga->status : -1,
                         c.status);
            throw std::runtime_error("unexpected status");
        }));
    }
}

}  // namespace
