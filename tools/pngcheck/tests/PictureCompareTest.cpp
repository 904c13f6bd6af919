#include "tools/pngcheck/PictureCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;

std::vector<uint8_t> grey() {
    return std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 128);
}

void paint(std::vector<uint8_t>& rgba, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* p = rgba.data() + (size_t(y) * kWidth + x) * 4;
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
}

TEST(PictureCompare, RoundingNoiseMatchesAndADifferentPictureDoesNot) {
    const std::vector<uint8_t> reference = grey();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        bool matches;
    } cases[] = {
        {"the same pixels", [](std::vector<uint8_t>&) {}, true},
        {"every channel off by the tolerance",
         [](std::vector<uint8_t>& p) {
             for (uint8_t& c : p) c = uint8_t(c + pngcheck::kChannelTolerance);
         },
         true},
        {"a few anti-aliased edge pixels far off",
         [](std::vector<uint8_t>& p) { paint(p, 10, 10, 10, 10, 0, 0, 0); }, true},
        {"a missing 40 x 20 label",
         [](std::vector<uint8_t>& p) { paint(p, 100, 200, 40, 20, 255, 255, 255); }, false},
        {"the whole picture a shade darker",
         [](std::vector<uint8_t>& p) {
             for (uint8_t& c : p) c = uint8_t(c - pngcheck::kChannelTolerance - 1);
         },
         false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> shot = reference;
        c.change(shot);
        const pngcheck::Comparison result =
            pngcheck::comparePictures({kWidth, kHeight, reference.data()}, {kWidth, kHeight, shot.data()});
        EXPECT_EQ(result.matches, c.matches) << c.what << ": " << result.summary;
        EXPECT_EQ(result.diff.size(), reference.size()) << c.what;
    }
}

TEST(PictureCompare, ASizeOtherThanTheReferencesNeverMatches) {
    const std::vector<uint8_t> pixels = grey();
    const pngcheck::Comparison result =
        pngcheck::comparePictures({kWidth, kHeight, pixels.data()}, {kHeight, kWidth, pixels.data()});
    EXPECT_FALSE(result.matches);
    EXPECT_NE(result.summary.find("480 x 320 instead of the reference's 320 x 480"), std::string::npos)
        << result.summary;
}

TEST(PictureCompare, TheDiffMarksExactlyTheDifferingPixelsInRed) {
    const std::vector<uint8_t> reference = grey();
    std::vector<uint8_t> shot = reference;
    paint(shot, 5, 7, 3, 2, 0, 0, 0);
    const pngcheck::Comparison result =
        pngcheck::comparePictures({kWidth, kHeight, reference.data()}, {kWidth, kHeight, shot.data()});
    EXPECT_EQ(result.differingPixels, 6u);
    size_t red = 0;
    for (size_t i = 0; i < result.diff.size(); i += 4)
        if (result.diff[i] == 255 && result.diff[i + 1] == 0) ++red;
    EXPECT_EQ(red, 6u);
}

}  // namespace
