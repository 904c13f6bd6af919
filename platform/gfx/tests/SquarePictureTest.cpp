// Square pictures: the largest centred square, upright (never mirrored or
// turned), averaged going down and nearest going up, and its JPEG form a
// side × side picture whose quadrants keep their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/gfx/Image.h"
#include "platform/gfx/SquarePicture.h"

namespace {

struct Pixel {
    int r, g, b;
};

// A width × height picture whose colour says where a pixel is: red grows
// to the right, green downwards.
core::Ref<gfx::Image> gradient(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 255 / std::max(width - 1, 1)),
                                     uint8_t(y * 255 / std::max(height - 1, 1)), 0, 255});
    return gfx::Image::imageWithRGBA(rgba.data(), width, height);
}

Pixel at(const std::vector<uint8_t>& rgba, int side, int x, int y) {
    const size_t i = (size_t(y) * side + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST(SquarePicture, TheLargestCentredSquare) {
    struct Case {
        int width, height;
        gfx::Rect square;
    } cases[] = {
        {400, 300, gfx::makeRect(50, 0, 300, 300)}, {300, 400, gfx::makeRect(0, 50, 300, 300)},
        {301, 300, gfx::makeRect(0, 0, 300, 300)},  // the odd pixel stays on the right
        {50, 50, gfx::makeRect(0, 0, 50, 50)},      {0, 10, gfx::makeRect(0, 5, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gfx::centredSquare(c.width, c.height), c.square) << c.width << "x" << c.height;
}

TEST(SquarePicture, GoingDownAveragesTheCoveredPixelsOfTheCentredSquareUpright) {
    // 6 × 2: the centred 2 × 2 square is columns 2 and 3; to 1 × 1 it is their average.
    const uint8_t six[] = {0,   0,  0, 255, 0,   0,  0, 255, 100, 0, 0, 255, 200, 0, 0, 255,
                           0,   0,  0, 255, 0,   0,  0, 255, 0,   0, 0, 255, 0,   0, 0, 255,
                           100, 40, 0, 255, 200, 40, 0, 255, 0,   0, 0, 255, 0,   0, 0, 255};
    const auto wide = gfx::Image::imageWithRGBA(six, 6, 2);
    const std::vector<uint8_t> one = gfx::centredSquarePixels(*wide, 1);
    ASSERT_EQ(one.size(), 4u);
    EXPECT_EQ(one[0], 150) << "the side columns are cut off";
    EXPECT_EQ(one[1], 20);

    // A tall gradient scaled down: the top-left stays dark, red grows to the right, green downwards.
    const std::vector<uint8_t> square = gfx::centredSquarePixels(*gradient(600, 900), 50);
    ASSERT_EQ(square.size(), 50u * 50u * 4u);
    const Pixel topLeft = at(square, 50, 0, 0), topRight = at(square, 50, 49, 0),
                bottomLeft = at(square, 50, 0, 49);
    EXPECT_LT(topLeft.r, 10);
    EXPECT_GT(topRight.r, 245) << "not mirrored";
    // Rows 150 to 161 (mean 155.5 of 899) and 738 to 749 (mean 743.5).
    EXPECT_NEAR(topLeft.g, 44, 2) << "the square starts 150 rows down";
    EXPECT_NEAR(bottomLeft.g, 211, 2) << "and ends 150 rows above the bottom";
    EXPECT_LT(topRight.g, bottomLeft.g) << "not turned";
}

// Every target pixel is the rounded mean of exactly the source pixels it
// covers, whatever the shape: checked against a plain pixel-by-pixel mean
// on a picture of uneven values, for sides that do and do not divide the
// square, going down (also by more than 257 rows a pixel, past what 16-bit
// sums of 255 hold), to one pixel and going up.
TEST(SquarePicture, EveryPixelIsTheRoundedMeanOfTheSourcePixelsItCovers) {
    struct Case {
        int width, height, side;
    } cases[] = {{300, 200, 50}, {200, 300, 50}, {97, 131, 13}, {64, 64, 64}, {5, 3, 1},
                 {7, 9, 11},     {3, 4, 50},     {600, 520, 2}, {300, 260, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 2654435761u) >> 13);
        const auto picture = gfx::Image::imageWithRGBA(rgba.data(), c.width, c.height);
        const std::vector<uint8_t> square = gfx::centredSquarePixels(*picture, c.side);
        ASSERT_EQ(square.size(), size_t(c.side) * c.side * 4) << c.width << "x" << c.height;
        const gfx::Rect box = gfx::centredSquare(c.width, c.height);
        const int left = int(box.origin.x), top = int(box.origin.y), length = int(box.size.width);
        auto span = [&](int i) {
            const int first = int(int64_t(i) * length / c.side), last = int(int64_t(i + 1) * length / c.side);
            return std::pair{first, std::max(last, first + 1)};
        };
        int wrong = 0;
        for (int ty = 0; ty < c.side; ++ty)
            for (int tx = 0; tx < c.side; ++tx) {
                const auto [y0, y1] = span(ty);
                const auto [x0, x1] = span(tx);
                const uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0);
                for (int k = 0; k < 4; ++k) {
                    uint64_t sum = 0;
                    for (int y = top + y0; y < top + y1; ++y)
                        for (int x = left + x0; x < left + x1; ++x)
                            sum += rgba[(size_t(y) * c.width + x) * 4 + k];
                    if (square[(size_t(ty) * c.side + tx) * 4 + k] != uint8_t((sum + count / 2) / count))
                        ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " to " << c.side;
    }
}

TEST(SquarePicture, GoingUpTakesTheNearestPixel) {
    const uint8_t two[] = {10, 0, 0, 255, 200, 0, 0, 255, 10, 90, 0, 255, 200, 90, 0, 255};
    const std::vector<uint8_t> four = gfx::centredSquarePixels(*gfx::Image::imageWithRGBA(two, 2, 2), 4);
    ASSERT_EQ(four.size(), 64u);
    EXPECT_EQ(at(four, 4, 1, 1).r, 10);
    EXPECT_EQ(at(four, 4, 2, 1).r, 200);
    EXPECT_EQ(at(four, 4, 1, 2).g, 90);
}

TEST(SquarePicture, TheJpegIsSideBySideWithItsQuadrantsInPlace) {
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(gfx::encodeCentredSquareJpeg(*gradient(1600, 1200), 50, 0.9f, &jpeg, &error)) << error;
    const auto decoded = gfx::Image::imageWithData(jpeg.data(), jpeg.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 50);
    EXPECT_EQ(decoded->height(), 50);
    // The square is columns 200 to 1399 of 1600; a target pixel covers 24 source pixels.
    EXPECT_NEAR(decoded->pixel(2, 2)[0], 260 * 255 / 1599, 6);
    EXPECT_NEAR(decoded->pixel(47, 2)[0], 1340 * 255 / 1599, 6) << "not mirrored";
    EXPECT_NEAR(decoded->pixel(2, 47)[1], 1140 * 255 / 1199, 6) << "not turned";
    EXPECT_LT(decoded->pixel(47, 2)[1], 30);

    std::vector<uint8_t> none;
    EXPECT_FALSE(gfx::encodeCentredSquareJpeg(*gradient(4, 4), 0, 0.9f, &none, &error));
    EXPECT_EQ(error, "no picture to square");
}

}  // namespace
