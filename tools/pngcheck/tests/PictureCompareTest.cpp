/*
 * Checks the picture comparison on synthetic 320 x 480 RGBA pictures held in memory, then through
 * the pngcheck program on PNG files. Grey pictures with painted rectangles give differences whose
 * counts and bounds are known beforehand, while pictures with drawn text stand in for a digit
 * going wrong. Most tests hand a reference and a changed copy to one helper and look at the
 * verdict, the summary text and the diff picture. The last one goes through files, a shell command
 * and the exit status instead.
 */
#include "tools/pngcheck/PictureCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/testing/ProgramBeside.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/testing/TextInk.h"

namespace {

// A scene's size.
constexpr int kWidth = 320;
constexpr int kHeight = 480;

using Pixels = std::vector<uint8_t>;

Pixels grey() {
    // Fills all four channels with 128, alpha included. The mid value leaves room to move a
    // channel up or down by one without wrapping round.
    return Pixels(size_t(kWidth) * kHeight * 4, 128);
}

// Sets the rectangle opaque, so alpha changes from grey's 128 to 255 along with the colour.
// Nothing is clipped: the rectangle must lie inside the picture, or the writes leave the buffer.
void paint(Pixels& rgba, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // Rows follow each other without padding, four bytes a pixel: (5, 7) starts at byte (7
            // * 320 + 5) * 4 = 8980.
            uint8_t* p = rgba.data() + (size_t(y) * kWidth + x) * 4;
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
}

// A white picture with `text` drawn in black at (100, 200) in the platform's
// font, as a score or rank row draws it.
Pixels textPicture(const std::string& text, const gfx::SystemFont* font) {
    const std::vector<uint8_t> ink = gfx::testing::inkOf(kWidth, kHeight, [&](gfx::BitmapContext& canvas) {
        // drawAtPoint takes no canvas and draws into the context pushed last, so the push must
        // come before it and the pop must balance it.
        gfx::pushContext(&canvas);
        gfx::drawAtPoint(text, gfx::Point{100, 200}, font);
        gfx::popContext();
    });
    Pixels rgba(size_t(kWidth) * kHeight * 4, 255);
    // Ink holds one value a pixel and is inverted into the three colour channels: 255 becomes
    // black, 0 stays white, and 100 on a glyph's soft edge becomes 155. Alpha keeps its 255.
    for (size_t i = 0; i < ink.size(); ++i)
        for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = uint8_t(255 - ink[i]);
    return rgba;
}

pngcheck::Comparison compare(const Pixels& reference, const Pixels& shot) {
    // Both pictures get the same size here, so only their pixels can decide the result. The
    // buffers are passed as bare pointers and must hold kWidth * kHeight * 4 bytes.
    return pngcheck::comparePictures({kWidth, kHeight, reference.data()}, {kWidth, kHeight, shot.data()});
}

// Only the same pixels match: no share of pixels, however small, may differ.
TEST(PictureCompare, OnlyTheSamePixelsMatch) {
    const Pixels reference = grey();
    struct Case {
        const char* what;
        std::function<void(Pixels&)> change;
        bool matches;
    } cases[] = {
        {"the same pixels", [](Pixels&) {}, true},
        {"one channel of one pixel off by one", [](Pixels& p) { p[(50 * kWidth + 60) * 4 + 2] += 1; }, false},
        {"a 16 x 22 black box", [](Pixels& p) { paint(p, 100, 200, 16, 22, 0, 0, 0); }, false},
        {"a missing 40 x 20 label", [](Pixels& p) { paint(p, 100, 200, 40, 20, 255, 255, 255); }, false},
        {"the whole picture a shade darker",
         [](Pixels& p) {
             // Takes one off each byte, alpha too, so the largest gap is only 1 while the whole
             // picture differs.
             for (uint8_t& c : p) --c;
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy, so no case sees the change of the one before.
        Pixels shot = reference;
        c.change(shot);
        const pngcheck::Comparison result = compare(reference, shot);
        EXPECT_EQ(result.matches, c.matches) << c.what << ": " << result.summary;
        // The diff has the reference's size in bytes whether or not the pictures match.
        EXPECT_EQ(result.diff.size(), reference.size()) << c.what;
    }
}

// A digit drawn as another changes a few dozen of a scene's 153,600 pixels:
// the comparison fails and names where, at the sizes rows draw numbers in.
// The same text drawn again matches (drawing is deterministic).
TEST(PictureCompare, ADigitDrawnAsAnotherFails) {
    const struct {
        const char* reference;
        // The two texts of a pair have the same length and differ in a single digit, so the
        // difference stays local to that digit.
        const char* shot;
    } changes[] = {{"32700", "22700"}, {"31.", "11."}, {"1,024 km", "1,074 km"}};
    for (float size : {10.0f, 14.0f}) {
        core::Ref<gfx::SystemFont> font = gfx::SystemFont::boldSystemFontOfSize(size);
        // Stops the test here, because the font is used for each picture below.
        ASSERT_TRUE(font);
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.reference) + " as " + change.shot + " at " +
                         std::to_string(int(size)) + " pt");
            const Pixels reference = textPicture(change.reference, font.get());
            EXPECT_TRUE(compare(reference, textPicture(change.reference, font.get())).matches);
            const pngcheck::Comparison result = compare(reference, textPicture(change.shot, font.get()));
            EXPECT_FALSE(result.matches);
            EXPECT_GT(result.differingPixels, 0u);
            // Only the wording is checked, not the bounds, since those depend on the shapes of the
            // font's digits.
            EXPECT_NE(result.summary.find("pixels differ, within x "), std::string::npos) << result.summary;
        }
    }
}

TEST(PictureCompare, ASizeOtherThanTheReferencesNeverMatches) {
    const Pixels pixels = grey();
    // One buffer serves both sizes: 320 x 480 and 480 x 320 both need 153,600 pixels. The bytes
    // are therefore identical and only the dimensions can cause the failure.
    const pngcheck::Comparison result =
        pngcheck::comparePictures({kWidth, kHeight, pixels.data()}, {kHeight, kWidth, pixels.data()});
    EXPECT_FALSE(result.matches);
    EXPECT_NE(result.summary.find("480 x 320 instead of the reference's 320 x 480"), std::string::npos)
        << result.summary;
}

TEST(PictureCompare, TheDiffMarksExactlyTheDifferingPixelsInRed) {
    const Pixels reference = grey();
    Pixels shot = reference;
    // Three columns from x 5 and two rows from y 7 cover x 5-7 and y 7-8, which is 6 pixels.
    // Colour falls from 128 to 0, a gap of 128, while alpha rises by only 127, so the largest gap
    // is 128 either way.
    paint(shot, 5, 7, 3, 2, 0, 0, 0);
    const pngcheck::Comparison result = compare(reference, shot);
    EXPECT_EQ(result.differingPixels, 6u);
    EXPECT_EQ(result.largestGap, 128);
    EXPECT_NE(result.summary.find("6 of 153600 pixels differ, within x 5-7, y 7-8"), std::string::npos)
        << result.summary;
    size_t red = 0;
    // Steps a pixel at a time and counts those with full red and no green. Grey has equal
    // channels, so an unmarked grey pixel can't be counted.
    for (size_t i = 0; i < result.diff.size(); i += 4)
        if (result.diff[i] == 255 && result.diff[i + 1] == 0) ++red;
    EXPECT_EQ(red, 6u);
}

// CI's scene check itself (scripts/ci/scenes.sh runs `pngcheck --compare`
// on each scene's shot): a reference whose score shows "32700" and a shot
// showing "22700" fail it with status 1; the same picture passes.
TEST(PictureCompare, TheScenesCheckFailsAShotWithOneDigitChanged) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::boldSystemFontOfSize(14);
    ASSERT_TRUE(font);
    core::testing::TempDir dir;
    auto write = [&](const std::string& name, const Pixels& rgba) {
        const std::string path = dir.file(name);
        // The last argument is the length of a row in bytes, 320 * 4 = 1280.
        EXPECT_TRUE(gfx::writePngFile(path, rgba.data(), kWidth, kHeight, 4, size_t(kWidth) * 4)) << path;
        return path;
    };
    const std::string reference = write("reference.png", textPicture("32700", font.get()));
    const struct {
        const char* what;
        std::string shot;
        int status;
        const char* says;
    } cases[] = {
        {"the same score", write("same.png", textPicture("32700", font.get())), 0,
         "pixels are the reference's"},
        {"one digit changed", write("digit.png", textPicture("22700", font.get())), 1,
         "pixels differ, within"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = dir.file("output.txt");
        // The quotes keep a path with spaces as one argument. The error stream is sent after
        // standard output, so both land in the file; each run overwrites that file, and a case
        // reads only its own output.
        const std::string command = "'" + core::testing::programBesideThisOne("pngcheck") + "' --compare '" +
                                    reference + "' '" + c.shot + "' --diff '" + dir.file("diff.png") +
                                    "' >'" + output + "' 2>&1";
        const int status = std::system(command.c_str());
        // The exit status means something only when the program ended normally, so a run killed by
        // a signal stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::stringstream text;
        text << std::ifstream(output).rdbuf();
        EXPECT_NE(text.str().find(c.says), std::string::npos) << text.str();
    }
}

}  // namespace
