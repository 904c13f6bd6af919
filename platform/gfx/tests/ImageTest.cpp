// Decoding PNG and JPEG files into images with the properties the texture
// code reads, and refusing malformed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/ReaderUnderFailingAllocations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gfx/testing/HostileImages.h"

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

// A picture of four flat quadrants: red, green / blue, white.
assets::Bytes quadrants(int width, int height) {
    return assets::pattern(width, height, [=](int x, int y) {
        const bool right = x >= width / 2, bottom = y >= height / 2;
        if (!bottom) return right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
        return right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255};
    });
}

// Asked for a shorter side of at least N, a JPEG comes at the smallest
// eighth of its size that keeps N (whole when none does); a PNG comes whole.
// The reduced picture is the same picture: each quadrant keeps its colour.
TEST(Image, ALargeJpegIsDecodedReducedAsFarAsItsShorterSideAllows) {
    const assets::Bytes pixels = quadrants(1600, 1200);
    const assets::Bytes jpeg = assets::encodeJpeg(pixels, 1600, 1200);
    struct Case {
        int minimumSide;
        int width, height;
    } cases[] = {
        {0, 1600, 1200},     // not asked: whole
        {100, 200, 150},     // 1/8 keeps 150
        {150, 200, 150},     // exactly the shorter side at 1/8
        {151, 400, 300},     // 1/8 is too small: 2/8
        {500, 800, 600},     // 4/8
        {1100, 1600, 1200},  // only 8/8 keeps 1100
        {5000, 1600, 1200},  // smaller than asked: whole
    };
    for (const Case& c : cases) {
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(jpeg.data(), jpeg.size(), c.minimumSide);
        ASSERT_TRUE(image) << c.minimumSide;
        EXPECT_EQ(image->width(), c.width) << c.minimumSide;
        EXPECT_EQ(image->height(), c.height) << c.minimumSide;
        const int w = image->width(), h = image->height();
        const struct {
            int x, y;
            Rgba colour;
        } samples[] = {{w / 4, h / 4, {255, 0, 0, 255}},
                       {3 * w / 4, h / 4, {0, 255, 0, 255}},
                       {w / 4, 3 * h / 4, {0, 0, 255, 255}},
                       {3 * w / 4, 3 * h / 4, {255, 255, 255, 255}}};
        for (const auto& sample : samples) {
            const uint8_t* p = image->pixel(sample.x, sample.y);
            EXPECT_NEAR(p[0], sample.colour.r, 8) << c.minimumSide << " at " << sample.x << "," << sample.y;
            EXPECT_NEAR(p[1], sample.colour.g, 8) << c.minimumSide << " at " << sample.x << "," << sample.y;
            EXPECT_NEAR(p[2], sample.colour.b, 8) << c.minimumSide << " at " << sample.x << "," << sample.y;
        }
    }
    const assets::Bytes png = assets::encodePng(quadrants(400, 300), 400, 300);
    core::Ref<gfx::Image> whole = gfx::Image::imageWithData(png.data(), png.size(), 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width(), 400);
}

// The header alone gives the size, so a caller can refuse a picture before
// decoding it; a decode asked to cover a drawn size comes at the size the
// header's arithmetic promised (JPEG by eighths, a PNG while it is read),
// and it is still the same picture.
TEST(Image, HeadersGiveTheSizeAndADecodeToCoverComesAtThePromisedSize) {
    const assets::Bytes pixels = quadrants(400, 300);
    const assets::Bytes png = assets::encodePng(pixels, 400, 300);
    const assets::Bytes interlaced =
        assets::encodePng(pixels, 400, 300, {PNG_COLOR_TYPE_RGBA, 8, false, true});
    const assets::Bytes jpeg = assets::encodeJpeg(pixels, 400, 300);
    const assets::Bytes progressive = assets::encodeJpeg(pixels, 400, 300, false, 90, true);
    assets::GifFrame frame;
    frame.width = 400, frame.height = 300;
    frame.indices.assign(size_t(400) * 300, 1);
    const assets::Bytes gif = assets::encodeGif(400, 300, {{0, 0, 0, 255}, {255, 0, 0, 255}}, {frame});
    struct Case {
        const char* name;
        const assets::Bytes* file;
        gfx::PixelSize cover;
        gfx::PixelSize decoded;
    } cases[] = {
        {"PNG reduced", &png, {100, 75}, {100, 75}},
        {"PNG to an odd size", &png, {133, 41}, {133, 41}},
        {"PNG asked larger", &png, {800, 600}, {400, 300}},
        {"PNG asked nothing", &png, {0, 0}, {400, 300}},
        {"interlaced PNG", &interlaced, {100, 75}, {400, 300}},
        {"JPEG by an eighth", &jpeg, {50, 30}, {50, 38}},
        {"JPEG: both sides reach the cover", &jpeg, {51, 30}, {100, 75}},
        {"progressive JPEG", &progressive, {150, 150}, {200, 150}},
        {"GIF", &gif, {40, 30}, {400, 300}},
    };
    for (const Case& c : cases) {
        const std::optional<gfx::ImageHeader> header = gfx::readImageHeader(c.file->data(), c.file->size());
        ASSERT_TRUE(header) << c.name;
        EXPECT_EQ(header->size, (gfx::PixelSize{400, 300})) << c.name;
        EXPECT_EQ(gfx::decodedSizeToCover(*header, c.cover), c.decoded) << c.name;
        core::Ref<gfx::Image> image =
            gfx::Image::imageWithDataToCover(c.file->data(), c.file->size(), c.cover);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->pixelSize(), c.decoded) << c.name;
        if (c.file == &gif) continue;
        const int w = image->width(), h = image->height();
        const uint8_t* topRight = image->pixel(3 * w / 4, h / 4);
        const uint8_t* bottomLeft = image->pixel(w / 4, 3 * h / 4);
        EXPECT_NEAR(topRight[1], 255, 8) << c.name;
        EXPECT_NEAR(topRight[0], 0, 8) << c.name;
        EXPECT_NEAR(bottomLeft[2], 255, 8) << c.name;
        EXPECT_NEAR(bottomLeft[1], 0, 8) << c.name;
    }
    // A file whose pixels are spoilt fails while it is reduced, leaving
    // nothing behind (the sanitizer build sees leaks).
    assets::Bytes spoilt = png;
    std::fill(spoilt.begin() + std::ptrdiff_t(spoilt.size() / 2), spoilt.end() - 12, uint8_t('x'));
    core::testing::expectLog("Image: cannot decode image data: IDAT: incorrect data check");
    EXPECT_FALSE(gfx::Image::imageWithDataToCover(spoilt.data(), spoilt.size(), {100, 75}));
    // Not a picture, or a header cut short: no size.
    const std::string text = "<html>not a picture</html>";
    EXPECT_FALSE(gfx::readImageHeader(text.data(), text.size()));
    EXPECT_FALSE(gfx::readImageHeader(png.data(), 20));
    EXPECT_FALSE(gfx::readImageHeader(jpeg.data(), 12));
    EXPECT_FALSE(gfx::readImageHeader(gif.data(), 8));
}

// A reduced PNG weighs colour by coverage: half-transparent red over
// transparent blue averages to red, not purple.
TEST(Image, AReducedPngWeighsColourByItsAlpha) {
    const assets::Bytes pixels = assets::pattern(4, 4, [](int x, int) {
        return x % 2 ? Rgba{0, 0, 255, 0} : Rgba{255, 0, 0, 128};
    });
    const assets::Bytes png = assets::encodePng(pixels, 4, 4);
    core::Ref<gfx::Image> image = gfx::Image::imageWithDataToCover(png.data(), png.size(), {2, 2});
    ASSERT_TRUE(image);
    const uint8_t* p = image->pixel(1, 1);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 64);
}

// The first frame of a GIF: its palette's colours in place, its transparent
// index and what it leaves of its screen transparent, interlaced rows in
// order, later frames left out.
TEST(Image, GifGivesItsFirstFrame) {
    const std::vector<Rgba> palette = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    auto frame = [](int left, int top, int width, int height, auto indexAt) {
        assets::GifFrame f;
        f.left = left, f.top = top, f.width = width, f.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) f.indices.push_back(uint8_t(indexAt(x, y)));
        return f;
    };
    auto decoded = [](const assets::Bytes& gif) { return gfx::Image::imageWithData(gif.data(), gif.size()); };
    auto rgbaAt = [](const gfx::Image& image, int x, int y) {
        const uint8_t* p = image.pixel(x, y);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };

    // 4 × 2, one colour a column; a second frame of white over it is not shown.
    auto whole = frame(0, 0, 4, 2, [](int x, int) { return x; });
    auto white = frame(0, 0, 4, 2, [](int, int) { return 3; });
    core::Ref<gfx::Image> plain = decoded(assets::encodeGif(4, 2, palette, {whole, white}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width(), 4);
    EXPECT_EQ(plain->height(), 2);
    EXPECT_EQ(plain->alphaInfo(), gfx::AlphaInfo::None);
    EXPECT_EQ(plain->colorSpace(), gfx::ColorSpace::RGB);
    EXPECT_EQ(rgbaAt(*plain, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(rgbaAt(*plain, 1, 1), 0x00FF00FFu);
    EXPECT_EQ(rgbaAt(*plain, 2, 0), 0x0000FFFFu);
    EXPECT_EQ(rgbaAt(*plain, 3, 1), 0xFFFFFFFFu);

    // Index 2 transparent.
    auto holed = whole;
    holed.transparent = 2;
    core::Ref<gfx::Image> transparent = decoded(assets::encodeGif(4, 2, palette, {holed}));
    ASSERT_TRUE(transparent);
    EXPECT_EQ(transparent->alphaInfo(), gfx::AlphaInfo::Last);
    EXPECT_EQ(rgbaAt(*transparent, 2, 1) & 0xFF, 0u);
    EXPECT_EQ(rgbaAt(*transparent, 1, 1), 0x00FF00FFu);

    // A 2 × 2 frame at 3, 1 on a 6 × 4 screen.
    core::Ref<gfx::Image> placed =
        decoded(assets::encodeGif(6, 4, palette, {frame(3, 1, 2, 2, [](int, int) { return 1; })}));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->width(), 6);
    EXPECT_EQ(placed->alphaInfo(), gfx::AlphaInfo::Last);
    EXPECT_EQ(rgbaAt(*placed, 3, 1), 0x00FF00FFu);
    EXPECT_EQ(rgbaAt(*placed, 4, 2), 0x00FF00FFu);
    EXPECT_EQ(rgbaAt(*placed, 2, 1), 0u);
    EXPECT_EQ(rgbaAt(*placed, 3, 3), 0u);

    // Interlaced: each row the colour of its number.
    auto rows = frame(0, 0, 2, 11, [](int, int y) { return y % 4; });
    rows.interlaced = true;
    core::Ref<gfx::Image> interlaced = decoded(assets::encodeGif(2, 11, palette, {rows}));
    ASSERT_TRUE(interlaced);
    for (int y = 0; y < 11; ++y) {
        const Rgba c = palette[size_t(y % 4)];
        EXPECT_EQ(rgbaAt(*interlaced, 1, y),
                  uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | 0xFF)
            << "row " << y;
    }
}

// A GIF cut short inside its first frame shows the rows that arrived, in
// the order the file gives them (an interlaced frame's passes), the rest
// transparent, at the header's size, with a line saying how far it came.
// The frame is of noise, which compresses badly, so that half its file
// holds many data blocks.
TEST(Image, AGifCutShortShowsTheRowsThatArrived) {
    const std::vector<Rgba> palette = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "row by row");
        assets::GifFrame frame;
        frame.width = 64, frame.height = 64, frame.interlaced = interlaced;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) frame.indices.push_back(assets::noiseIndex(x, y, 4));
        const assets::Bytes whole = assets::encodeGif(64, 64, palette, {frame});
        const assets::Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
        core::LogCapture log{"Image: GIF: the file is cut short after"};
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(cut.data(), cut.size());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelSize(), (gfx::PixelSize{64, 64}));
        EXPECT_EQ(image->alphaInfo(), gfx::AlphaInfo::Last);
        // The rows in the order the file holds them.
        std::vector<int> order;
        for (auto [start, step] : interlaced
                                      ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                      : std::vector<std::pair<int, int>>{{0, 1}})
            for (int y = start; y < 64; y += step) order.push_back(y);
        size_t arrived = 0;
        while (arrived < order.size() && image->pixel(0, order[arrived])[3] == 255) ++arrived;
        EXPECT_GT(arrived, 8u);
        EXPECT_LT(arrived, 64u);
        for (size_t i = 0; i < order.size(); ++i) {
            const int y = order[i];
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = image->pixel(x, y);
                if (i < arrived) {
                    const Rgba& c = palette[assets::noiseIndex(x, y, 4)];
                    ASSERT_EQ(p[0], c.r) << x << ", " << y;
                    ASSERT_EQ(p[1], c.g) << x << ", " << y;
                    ASSERT_EQ(p[3], 255) << x << ", " << y;
                } else {
                    ASSERT_EQ(p[3], 0) << x << ", " << y << " did not arrive";
                }
            }
        }
        EXPECT_TRUE(log.contains("Image: GIF: the file is cut short after " + std::to_string(arrived) +
                                 " of the first frame's 64 rows"))
            << (log.lines().empty() ? "" : log.lines().front());
    }
}

// The codes of a frame cut short are decoded as far as the bytes go, inside
// a data block too: a small picture whose data is one block keeps the rows
// that arrived, and every 96 more bytes of a large one bring rows (a decoder
// that takes only whole 255-byte blocks shows none for most cuts).
TEST(Image, AGifCutInsideADataBlockKeepsTheRowsWhoseCodesArrived) {
    const std::vector<Rgba> palette = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    auto noise = [](int width, int height) {
        assets::GifFrame frame;
        frame.width = width, frame.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) frame.indices.push_back(assets::noiseIndex(x, y, 4));
        return frame;
    };
    auto rowsShown = [](const assets::Bytes& file, size_t length) {
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(file.data(), length);
        if (!image) return 0;
        int rows = 0;
        while (rows < image->height() && image->pixel(0, rows)[3] == 255) ++rows;
        return rows;
    };
    core::testing::expectLog("GIF: the file is cut short");

    // 16 × 8: its data is one block of well under 255 bytes.
    const assets::Bytes small = assets::encodeGif(16, 8, palette, {noise(16, 8)});
    const size_t smallData = small.size() - 3;  // before the block ends and the trailer
    EXPECT_GE(rowsShown(small, smallData - 2), 4) << "cut two bytes before its data ends";

    const assets::Bytes large = assets::encodeGif(64, 64, palette, {noise(64, 64)});
    const size_t firstData = large.size() / 16;  // past the screen, table and descriptor
    int before = rowsShown(large, firstData);
    for (size_t cut = firstData + 1; cut < large.size() - 2; ++cut) {
        const int rows = rowsShown(large, cut);
        ASSERT_GE(rows, before) << "cut at " << cut << " shows fewer rows than a byte less";
        before = rows;
        if (rows < 64 && cut + 96 < large.size() - 2) {
            ASSERT_GT(rowsShown(large, cut + 96), rows) << "96 bytes past " << cut << " bring no row";
        }
    }
    EXPECT_EQ(rowsShown(large, large.size() - 2), 64) << "every code but the end arrived";
}

// A frame whose minimum code size is larger than its colour table needs,
// up to the format's 11 bits, decodes whole: its codes start at 12 bits and
// stay there once the code table is full. Larger sizes are refused.
TEST(Image, GifCodesReachingTheTwelveBitLimitDecode) {
    std::vector<Rgba> palette;
    for (int i = 0; i < 256; ++i) palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255});
    assets::Bytes indices;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) indices.push_back(assets::noiseIndex(x, y, 256));
    for (const int codeSize : {2, 8, 9, 11}) {
        SCOPED_TRACE(codeSize);
        const std::vector<Rgba> colours(palette.begin(), palette.begin() + (codeSize < 8 ? 4 : 256));
        assets::Bytes frame = indices;
        for (uint8_t& index : frame) index = uint8_t(index % colours.size());
        const assets::Bytes file = assets::encodeGifOfLiteralCodes(64, 64, colours, frame, codeSize);
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(file.data(), file.size());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->alphaInfo(), gfx::AlphaInfo::None);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgba& c = colours[frame[size_t(y * 64 + x)]];
                const uint8_t* p = image->pixel(x, y);
                ASSERT_TRUE(p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == 255) << x << ", " << y;
            }
    }
    core::testing::expectLog("GIF: a minimum code size of 12 bits (at most 11)");
    const assets::Bytes tooWide =
        assets::encodeGifOfLiteralCodes(4, 4, {palette[0], palette[1]}, assets::Bytes(16, 1), 11);
    assets::Bytes twelve = tooWide;
    twelve[6 + 7 + 6 + 10] = 12;  // the minimum code size after the 2-colour table and the descriptor
    EXPECT_FALSE(gfx::Image::imageWithData(twelve.data(), twelve.size()));
}

// A GIF's first frame descriptor, found past the colour table and the
// extensions before it without decoding anything, and the rule the decoders
// hold it to: within its screen.
TEST(Image, AGifsFirstFrameIsReadFromItsDescriptorAndMustLieWithinItsScreen) {
    assets::GifFrame frame;
    frame.left = 3, frame.top = 2, frame.width = 5, frame.height = 4, frame.transparent = 1;
    frame.indices.assign(20, 0);
    const assets::Bytes withExtension = assets::encodeGif(10, 8, {{0, 0, 0, 255}, {9, 9, 9, 255}}, {frame});
    const std::string bare = gfx::testing::gifWithFrame(1, 1, 0, 0, 4096, 4096);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<gfx::GifFrameRect> frame;
        const char* refusal;  // gfx::imageHeaderRefusal's, "" for none
    } cases[] = {
        {"a control extension before the frame", std::string(withExtension.begin(), withExtension.end()),
         gfx::GifFrameRect{3, 2, 5, 4}, ""},
        {"a frame past its 1 x 1 screen", bare, gfx::GifFrameRect{0, 0, 4096, 4096},
         "GIF: the first frame (4096 x 4096 pixels at 0, 0) reaches past its screen of 1 x 1 pixels"},
        {"cut inside the descriptor", bare.substr(0, 25), std::nullopt, ""},
        {"the trailer before any frame", std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00;", 14), std::nullopt,
         ""},
        {"a screen too large", gfx::testing::gifWithFrame(16384, 16384, 0, 0, 4, 4),
         gfx::GifFrameRect{0, 0, 4, 4}, "16384 x 16384 pixels is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<gfx::GifFrameRect> got = gfx::readGifFirstFrame(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(got.has_value(), c.frame.has_value());
        if (got) {
            EXPECT_EQ(got->left, c.frame->left);
            EXPECT_EQ(got->top, c.frame->top);
            EXPECT_EQ(got->width, c.frame->width);
            EXPECT_EQ(got->height, c.frame->height);
        }
        const std::optional<gfx::ImageHeader> header = gfx::readImageHeader(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(header);
        const std::string refusal = gfx::imageHeaderRefusal(*header, c.bytes.data(), c.bytes.size());
        if (*c.refusal == 0) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
    const struct {
        gfx::GifFrameRect frame;
        bool fits;
    } rules[] = {
        {{0, 0, 10, 8}, true},  {{9, 7, 1, 1}, true},  {{9, 7, 2, 1}, false},
        {{0, 0, 10, 9}, false}, {{0, 0, 0, 8}, false}, {{70000, 0, 1, 1}, false},
    };
    for (const auto& r : rules)
        EXPECT_EQ(gfx::gifFrameRefusal({10, 8}, r.frame).empty(), r.fits)
            << r.frame.left << ", " << r.frame.top << ": " << r.frame.width << " x " << r.frame.height;
}

// Memory running out at each allocation of a decode in turn, for each
// decoder and way of decoding: the picture is refused (logged) or
// std::bad_alloc is let out, never a picture in part, and the decoders'
// own structures are freed (the sanitizer build checks).
TEST(Image, RunningOutOfMemoryAnywhereInADecodeIsReported) {
    const assets::Bytes pixels = quadrants(64, 48);
    assets::GifFrame frame;
    frame.width = 64, frame.height = 48, frame.transparent = 3;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) frame.indices.push_back(assets::noiseIndex(x, y, 4));
    const assets::Bytes gif = assets::encodeGif(
        64, 48, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}}, {frame});
    struct Case {
        const char* name;
        assets::Bytes file;
        gfx::PixelSize cover;  // {}: whole
        int minimumSide;
    } cases[] = {
        {"PNG", assets::encodePng(pixels, 64, 48), {}, 0},
        {"PNG reduced while read", assets::encodePng(pixels, 64, 48), {20, 15}, 0},
        {"interlaced PNG", assets::encodePng(pixels, 64, 48, {PNG_COLOR_TYPE_RGBA, 8, false, true}), {}, 0},
        {"JPEG", assets::encodeJpeg(pixels, 64, 48), {}, 0},
        {"JPEG by eighths", assets::encodeJpeg(pixels, 64, 48), {}, 16},
        {"progressive JPEG", assets::encodeJpeg(pixels, 64, 48, false, 90, true), {}, 0},
        {"GIF", gif, {}, 0},
        {"GIF cut short", assets::Bytes(gif.begin(), gif.begin() + std::ptrdiff_t(gif.size() / 2)), {}, 0},
    };
    // What the decoders say of what they refused.
    core::testing::expectLog("Image: cannot decode image data: out of memory");
    core::testing::expectLog("Image: GIF: the file is cut short after");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decode = [&] {
            return c.cover.count() ? gfx::Image::imageWithDataToCover(c.file.data(), c.file.size(), c.cover)
                                   : gfx::Image::imageWithData(c.file.data(), c.file.size(), c.minimumSide);
        };
        const core::Ref<gfx::Image> whole = decode();
        ASSERT_TRUE(whole);
        EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
            const core::Ref<gfx::Image> image = decode();
            if (!image) return core::testing::ReadOutcome::Refused;
            const size_t bytes = image->pixelSize().count() * 4;
            return image->pixelSize() == whole->pixelSize() && image->alphaInfo() == whole->alphaInfo() &&
                           std::equal(image->rgba(), image->rgba() + bytes, whole->rgba())
                       ? core::testing::ReadOutcome::Whole
                       : core::testing::ReadOutcome::Wrong;
        }));
    }
}

TEST(Image, MalformedFilesAreRefusedWithAMessage) {
    const assets::Bytes png = assets::encodePng(kPicture, 4, 2);
    const assets::Bytes jpeg = assets::encodeJpeg(assets::solid(16, 16, Rgba{1, 2, 3, 255}), 16, 16);
    assets::Bytes badCrc = png;
    badCrc.at(30) ^= 0xFF;  // inside the IHDR chunk
    assets::Bytes huge = png;
    huge[16] = 0x7F;  // width 2^31 - ...
    struct Case {
        const char* name;
        assets::Bytes data;
    } cases[] = {
        {"empty", {}},
        {"not an image", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"GIF header only", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"PNG signature only", assets::Bytes(png.begin(), png.begin() + 8)},
        {"truncated PNG", assets::Bytes(png.begin(), png.end() - 20)},
        {"corrupted PNG header", badCrc},
        {"PNG too large", huge},
        {"truncated JPEG", assets::Bytes(jpeg.begin(), jpeg.begin() + 40)},
        {"JPEG marker only", {0xFF, 0xD8, 0xFF}},
    };
    for (const Case& c : cases) {
        core::LogCapture log{"Image: cannot decode image data"};
        EXPECT_FALSE(gfx::Image::imageWithData(c.data.data(), c.data.size())) << c.name;
        EXPECT_TRUE(log.contains("Image: cannot decode image data")) << c.name;
    }
    EXPECT_FALSE(gfx::Image::imageWithContentsOfFile("/nonexistent/file.png"));
    EXPECT_FALSE(gfx::Image::imageWithRGBA(nullptr, 1, 1));
    EXPECT_FALSE(gfx::Image::maskWithCoverage(kPicture.data(), 0, 1));
}

// A file's declared size, read from its header alone: PNG, JPEG (baseline,
// progressive, with a marker segment larger than a read buffer before its
// frame), GIF, sizes the decoders refuse, and files that are no picture or
// whose header is cut short.
TEST(Image, AFileSizeIsReadFromItsHeaderAlone) {
    const assets::Bytes png = assets::encodePng(kPicture, 4, 2);
    const assets::Bytes jpegBytes = assets::encodeJpeg(assets::solid(24, 16, Rgba{1, 2, 3, 255}), 24, 16);
    const std::string jpeg(jpegBytes.begin(), jpegBytes.end());
    // An APP1 segment of 60,000 bytes between the start marker and the rest.
    const std::string bigMarker =
        jpeg.substr(0, 2) + "\xFF\xE1\xEA\x62" + std::string(60000, 'x') + jpeg.substr(2);
    struct Case {
        const char* name;
        std::string bytes;
        unsigned long width, height;  // 0 × 0: no size, `error` says why
        const char* error;
    } cases[] = {
        {"PNG", std::string(png.begin(), png.end()), 4, 2, nullptr},
        {"JPEG", jpeg, 24, 16, nullptr},
        {"JPEG with a large marker first", bigMarker, 24, 16, nullptr},
        {"progressive JPEG", gfx::testing::encodeProgressiveJpeg(40, 30), 40, 30, nullptr},
        {"PNG over the limits", gfx::testing::pngClaiming(20000, 3, std::string(1, '\0')), 20000, 3, nullptr},
        {"JPEG over the limits", gfx::testing::progressiveJpegClaiming(5000, 4000), 5000, 4000, nullptr},
        {"PNG signature only", std::string(png.begin(), png.begin() + 8), 0, 0, "cut short"},
        {"JPEG cut before its frame", jpeg.substr(0, 40), 0, 0, "Premature end of JPEG file"},
        {"GIF", std::string("GIF89a\x2C\x01\xC8\x00\x80\x00\x00", 13), 300, 200, nullptr},
        {"GIF cut in its screen", "GIF87a\x2C\x01", 0, 0, "cut short"},
        {"text", "BEGIN:VCARD", 0, 0, "not a PNG, JPEG or GIF image"},
        {"empty", "", 0, 0, "not a PNG, JPEG or GIF image"},
    };
    core::testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("picture");
        assets::writeFile(path, assets::Bytes(c.bytes.begin(), c.bytes.end()));
        std::string error;
        const std::optional<gfx::PixelSize> size = gfx::imageFileSize(path, &error);
        if (c.error) {
            EXPECT_FALSE(size);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(size) << error;
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
    }
    std::string error;
    EXPECT_FALSE(gfx::imageFileSize(dir.file("missing.png"), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // What the decoders take, by size.
    EXPECT_EQ(gfx::imageSizeRefusal(4096, 4096), "");
    EXPECT_EQ(gfx::imageSizeRefusal(16384, 1024), "");
    EXPECT_NE(gfx::imageSizeRefusal(20000, 3).find("is too large"), std::string::npos);
    EXPECT_NE(gfx::imageSizeRefusal(5000, 4000).find("is too large"), std::string::npos);
    EXPECT_NE(gfx::imageSizeRefusal(0, 4).find("is empty"), std::string::npos);
}

// Each hostile file, in a child process: refused with the reason in the log,
// without a crash, a hang or a large reservation.
const std::map<std::string, std::string>& hostileImages() {
    static const auto inputs = [] {
        std::map<std::string, std::string> byName;
        for (auto& input : gfx::testing::hostileImages()) byName.insert(std::move(input));
        return byName;
    }();
    return inputs;
}

std::vector<std::string> hostileImageNames() {
    std::vector<std::string> names;
    for (const auto& input : hostileImages()) names.push_back(input.first);
    return names;
}

// Part of the log line each file must give.
const std::map<std::string, std::string> kHostileImageReasons = {
    {"PngHugeCanvas", "16384 x 16384 pixels is too large"},
    {"PngRowsMissing", "Not enough image data"},
    {"PngCutInImageData", "truncated PNG data"},
    {"JpegProgressiveHugeCanvas", "16384 x 16384 pixels is too large"},
    {"JpegProgressiveScansTooShort", "premature end of data segment"},
    {"JpegProgressiveCut", "premature end of data segment"},
    {"JpegCutInHalf", "Premature end of JPEG file"},
    {"JpegCutInHalfThenEnded", "premature end of data segment"},
    {"GifHugeScreen", "16384 x 16384 pixels is too large"},
    {"GifFrameFarOutside", "(1000 x 2 pixels at 16000, 0) reaches past its screen of 10 x 10 pixels"},
    {"GifFrameOutgrowsItsScreen", "(4096 x 4096 pixels at 0, 0) reaches past its screen of 1 x 1 pixels"},
    {"GifFrameOnePixelTooWide", "(65 x 64 pixels at 0, 0) reaches past its screen of 64 x 64 pixels"},
    {"GifCutBeforeItsFirstRow", "GIF: the file is cut short"},
    {"GifWithoutPicture", "GIF: no picture in the file"},
};

class HostileImage : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileImage, IsRefusedWithinLimits) {
    const std::string& name = GetParam();
    const std::string& bytes = hostileImages().at(name);
    ASSERT_TRUE(kHostileImageReasons.count(name)) << "no expected reason for " << name;
    const std::string& reason = kHostileImageReasons.at(name);
    EXPECT_TRUE(core::testing::runsWithinLimits([&] {
        core::LogCapture log{"Image: cannot decode image data", reason};
        const bool refused = !gfx::Image::imageWithData(bytes.data(), bytes.size());
        if (!refused || !log.contains("Image: cannot decode image data") || !log.contains(reason)) {
            std::fprintf(stderr, "%s: refused %d, log lacks \"%s\":\n", name.c_str(), refused,
                         reason.c_str());
            for (const std::string& line : log.lines()) std::fprintf(stderr, "  %s\n", line.c_str());
            throw std::runtime_error("not refused as expected");
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileImage, ::testing::ValuesIn(hostileImageNames()),
                         [](const auto& info) { return info.param; });

// The largest pictures the limits allow still load: the whole canvas, a
// strip of the longest side, a progressive JPEG of the largest texture.
TEST(Image, PicturesAtTheLimitsStillLoad) {
    ASSERT_EQ(gfx::kMaxImagePixels, size_t(4096) * 4096);
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"PNG 4096 x 4096", gfx::testing::pngClaiming(4096, 4096, std::string(4096 * (1 + 4096 * 4), '\0')),
         4096, 4096},
        {"PNG 16384 x 1024",
         gfx::testing::pngClaiming(16384, 1024, std::string(1024 * (1 + 16384 * 4), '\0')), 16384, 1024},
        {"progressive JPEG 4096 x 4096", gfx::testing::encodeProgressiveJpeg(4096, 4096), 4096, 4096},
    };
    for (const Case& c : cases) {
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), c.width) << c.name;
        EXPECT_EQ(image->height(), c.height) << c.name;
    }
    // One row more than the canvas allows.
    const std::string tooMany = gfx::testing::pngClaiming(4096, 4097, std::string(1, '\0'));
    core::LogCapture log{"4096 x 4097 pixels is too large"};
    EXPECT_FALSE(gfx::Image::imageWithData(tooMany.data(), tooMany.size()));
    EXPECT_TRUE(log.contains("4096 x 4097 pixels is too large"));
}

}  // namespace
