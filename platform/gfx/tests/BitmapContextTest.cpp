// Bitmap contexts: layouts, clearing, the transform, image and glyph drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gfx/testing/Clips.h"

namespace {

using gfx::AlphaInfo;
using gfx::ColorSpace;

// Rows are packed at w * 4 bytes with no padding. The result is null when the layout is refused,
// which is what the first test checks.
core::Ref<gfx::BitmapContext> rgbaContext(int w, int h, AlphaInfo alpha = AlphaInfo::PremultipliedLast) {
    return gfx::BitmapContext::create(nullptr, w, h, 8, w * 4, ColorSpace::RGB, alpha);
}

// `row` counts rows of memory from the start of the buffer, not user-space y: under the untouched
// transform y grows upwards, so row 0 is the highest y. The pointer is to the pixel's first byte,
// of four in RGB and of one in gray or alpha-only. Nothing checks the range.
const uint8_t* px(gfx::BitmapContext* c, int x, int row) {
    return c->data() + row * c->bytesPerRow() + x * c->bytesPerPixel();
}

TEST(BitmapContext, OnlyTheFourLayoutsAreMade) {
    // The refusals at the end of this test are expected to log this message.
    core::testing::expectLog("BitmapContext: unsupported layout");
    EXPECT_TRUE(rgbaContext(4, 4));
    EXPECT_TRUE(rgbaContext(4, 4, AlphaInfo::NoneSkipLast));
    EXPECT_TRUE(gfx::BitmapContext::create(nullptr, 4, 4, 8, 4, ColorSpace::None, AlphaInfo::Only));
    EXPECT_TRUE(gfx::BitmapContext::create(nullptr, 4, 4, 8, 4, ColorSpace::Gray, AlphaInfo::None));
    // Size, depth and stride match the first accepted layout; only the alpha that is not
    // premultiplied gets it refused.
    EXPECT_FALSE(gfx::BitmapContext::create(nullptr, 4, 4, 8, 4 * 4, ColorSpace::RGB, AlphaInfo::Last));
    EXPECT_FALSE(
        gfx::BitmapContext::create(nullptr, 4, 4, 5, 4 * 4, ColorSpace::RGB, AlphaInfo::NoneSkipLast));
    // An empty width is refused even though a stride of 0 would match it.
    EXPECT_FALSE(gfx::BitmapContext::create(nullptr, 0, 4, 8, 0, ColorSpace::Gray, AlphaInfo::None));
    // Four one-byte pixels don't fit a row of 3 bytes.
    EXPECT_FALSE(gfx::BitmapContext::create(nullptr, 4, 4, 8, 3, ColorSpace::Gray, AlphaInfo::None));
}

TEST(BitmapContext, ImagesLandTopRowFirstAfterTheTranslation) {
    // A 3×2 image into an 8×4 context, translated by (0, H − h): the first
    // rows and columns of memory hold it; premultiplied where translucent.
    const assets::Bytes rgba = assets::pattern(3, 2, [](int x, int y) {
        // Red tells the column and green the row, so a swapped or shifted pixel shows up. Only the
        // last column is translucent, to exercise premultiplying.
        return assets::Rgba{uint8_t(100 + x), uint8_t(y * 50), 7, uint8_t(x == 2 ? 128 : 255)};
    });
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(rgba.data(), 3, 2);
    core::Ref<gfx::BitmapContext> c = rgbaContext(8, 4);
    // Paint everything opaque white first, so that the zeros expected outside the image prove that
    // clearRect wrote them.
    c->setFillColor(gfx::Color{1, 1, 1, 1});
    c->fillRect(gfx::makeRect(0, 0, 8, 4));
    c->clearRect(gfx::makeRect(0, 0, 8, 4));
    // With y up, the image would cover y 0 to 2, the two bottom rows of memory. Moved up by 2 it
    // covers y 2 to 4, which are memory rows 0 and 1.
    c->translateCTM(0, 4 - 2);
    c->drawImage(gfx::makeRect(0, 0, 3, 2), image.get());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(px(c.get(), x, y)[0], 100 + x);
            EXPECT_EQ(px(c.get(), x, y)[1], y * 50);
            EXPECT_EQ(px(c.get(), x, y)[3], 255);
        }
    // The image's bytes are straight: 102 at alpha 128 is stored as (13056 + 127) / 255 = 51.
    EXPECT_EQ(px(c.get(), 2, 0)[0], (102 * 128 + 127) / 255);  // premultiplied
    EXPECT_EQ(px(c.get(), 2, 0)[3], 128);
    EXPECT_EQ(px(c.get(), 3, 0)[3], 0);  // padding stays clear
    EXPECT_EQ(px(c.get(), 0, 2)[3], 0);

    // Scaled by 2 and flipped: the image's top row ends up at the bottom.
    core::Ref<gfx::BitmapContext> s = rgbaContext(6, 4, AlphaInfo::NoneSkipLast);
    s->translateCTM(0, 4);
    s->scaleCTM(1, -1);
    s->drawImage(gfx::makeRect(0, 0, 6, 4), image.get());
    EXPECT_EQ(px(s.get(), 0, 3)[1], 0);  // top image row (y = 0) at the last memory row
    EXPECT_EQ(px(s.get(), 0, 0)[1], 50);
    // Each image pixel covers 2 × 2 here, so column 5 shows image column 2, the translucent one,
    // and still reads 255.
    EXPECT_EQ(px(s.get(), 5, 0)[3], 255);  // no alpha in this layout

    // A mask paints the fill colour through its coverage into alpha-only memory.
    const uint8_t cov[4] = {0, 64, 128, 255};
    // No fill colour is set on the context below, so the bytes equal the coverage only because the
    // initial colour is opaque.
    core::Ref<gfx::Image> mask = gfx::Image::maskWithCoverage(cov, 4, 1);
    core::Ref<gfx::BitmapContext> a =
        gfx::BitmapContext::create(nullptr, 4, 1, 8, 4, ColorSpace::None, AlphaInfo::Only);
    a->drawImage(gfx::makeRect(0, 0, 4, 1), mask.get());
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(a.get(), x, 0)[0], cov[x]);
}

TEST(BitmapContext, StringsDrawIntoTheCurrentContext) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::fontWithName("Helvetica", 20);
    ASSERT_TRUE(font);
    const gfx::Size one = gfx::sizeWithFont("Hello", font.get());
    EXPECT_EQ(one.height, font->lineHeight());
    // Two units more than "Hello" hold one word but not two, so the text wraps into two lines; a
    // height of 1000 doesn't limit it.
    const gfx::Size two = gfx::sizeWithFont("Hello Hello", font.get(), gfx::Size{one.width + 2, 1000});
    EXPECT_EQ(two.height, 2 * font->lineHeight());
    const gfx::Size clipped =
        gfx::sizeWithFont("Hello there", font.get(), gfx::Size{one.width + 2, font->lineHeight()},
                          gfx::LineBreakMode::TailTruncation);
    EXPECT_EQ(clipped.height, font->lineHeight());
    EXPECT_LE(clipped.width, one.width + 2);

    core::Ref<gfx::BitmapContext> c =
        gfx::BitmapContext::create(nullptr, 128, 32, 8, 128, ColorSpace::Gray, AlphaInfo::None);
    // White on memory that starts black: the scan below takes every nonzero byte for ink.
    c->setGrayFillColor(1, 1);
    c->translateCTM(0, 32);
    c->scaleCTM(1, -1);
    // drawInRect takes no context and paints into the pushed one. The pop must match, which the
    // last expectation checks by finding no current context.
    gfx::pushContext(c.get());
    gfx::drawInRect("Hi", gfx::makeRect(0, 0, 128, 32), font.get(), gfx::LineBreakMode::WordWrap,
                    gfx::TextAlignment::Right);
    gfx::popContext();
    // Both start beyond the opposite edge. If nothing is drawn, `right` stays -1 and the check
    // against 120 fails.
    int left = 128, right = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            if (px(c.get(), x, y)[0]) left = std::min(left, x), right = std::max(right, x);
    EXPECT_GT(left, 90);  // right-aligned
    EXPECT_GE(right, 120);
    EXPECT_EQ(gfx::currentContext(), nullptr);
}

TEST(BitmapContext, GlyphsBlendThroughTheClipAndTheAlphaAsTheirCoverageSays) {
    // Text at a fractional place, partly off the canvas's left edge, in
    // several colours, clips, alphas, blends and layouts. Every pixel must be
    // the source-over (or copy) of the colour weighted by the glyphs'
    // coverage (the same text drawn white into a mask) times the clip's
    // (the same clips filled white into a mask) times the alpha, within the
    // blend's roundings.
    core::Ref<gfx::Font> font = gfx::SystemFont::fontForName("Helvetica");
    ASSERT_TRUE(font);
    using gfx::testing::TestClip;
    const struct {
        const char* what;
        gfx::Color colour;
        std::vector<TestClip> clips;  // user space, y up
        float alpha;
        gfx::BlendMode blend;
        AlphaInfo layout;
    } cases[] = {
        {"opaque black", {0, 0, 0, 1}, {}, 1, gfx::BlendMode::Normal, AlphaInfo::PremultipliedLast},
        {"translucent red",
         {0.9f, 0.1f, 0.2f, 0.6f},
         {},
         1,
         gfx::BlendMode::Normal,
         AlphaInfo::PremultipliedLast},
        {"faded blue", {0.1f, 0.2f, 1, 1}, {}, 0.37f, gfx::BlendMode::Normal, AlphaInfo::PremultipliedLast},
        {"through a disc",
         {0, 0.5f, 0.1f, 1},
         {{true, gfx::Rect{{4, -6}, {30, 30}}}},
         1,
         gfx::BlendMode::Normal,
         AlphaInfo::PremultipliedLast},
        {"through a rectangle at half pixels, faded",
         {0.3f, 0.3f, 0.3f, 0.8f},
         {{false, gfx::Rect{{10.5f, 3.5f}, {31, 12}}}},
         0.7f,
         gfx::BlendMode::Normal,
         AlphaInfo::PremultipliedLast},
        {"a disc on an opaque canvas",
         {1, 1, 0, 1},
         {{true, gfx::Rect{{0, 0}, {40, 24}}}},
         0.9f,
         gfx::BlendMode::Normal,
         AlphaInfo::NoneSkipLast},
        {"copied", {0.2f, 0.8f, 0.4f, 0.9f}, {}, 1, gfx::BlendMode::Copy, AlphaInfo::PremultipliedLast},
    };
    const int w = 64, h = 24;
    // The mask and each canvas are drawn through this one lambda, so glyph positions agree to the
    // subpixel and their pixels can be compared one to one.
    auto drawText = [&](gfx::BitmapContext& c) {
        c.setFont(font.get());
        c.setFontSize(17);
        const uint16_t glyphs[] = {font->glyphForCodePoint('H'), font->glyphForCodePoint('i'),
                                   font->glyphForCodePoint('l'), font->glyphForCodePoint('m'),
                                   font->glyphForCodePoint('o')};
        c.showGlyphsAtPoint(-3.4f, 6.6f, glyphs, 5);
    };
    auto glyphs = gfx::BitmapContext::create(nullptr, w, h, 8, w, ColorSpace::None, AlphaInfo::Only);
    drawText(*glyphs);
    int covered = 0;
    for (int i = 0; i < w * h; ++i) covered += glyphs->data()[i] > 0;
    // Without this a font that draws nothing would pass: every weight would be 0 and every canvas
    // unchanged.
    ASSERT_GT(covered, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto clipCoverage =
            gfx::BitmapContext::create(nullptr, w, h, 8, w, ColorSpace::None, AlphaInfo::Only);
        auto canvas = gfx::BitmapContext::create(nullptr, w, h, 8, w * 4, ColorSpace::RGB, c.layout);
        canvas->setFillColor({0.1f, 0.6f, 0.9f, 0.7f});  // what the text blends over
        canvas->fillRect(gfx::makeRect(0, 0, w, h));
        // A copy, since the text is drawn over the same memory. It is taken before the clips are
        // set, so the background fills the whole canvas.
        const std::vector<uint8_t> under(canvas->data(), canvas->data() + w * h * 4);
        // Both contexts get the same clips. Filling the whole mask afterwards leaves in each byte
        // how much the clip lets through, 255 everywhere when there are none.
        gfx::testing::setClips({clipCoverage.get(), canvas.get()}, c.clips);
        clipCoverage->fillRect(gfx::makeRect(0, 0, w, h));
        canvas->setAlpha(c.alpha);
        canvas->setBlendMode(c.blend);
        canvas->setFillColor(c.colour);
        drawText(*canvas);
        for (int row = 0; row < h; ++row) {
            for (int x = 0; x < w; ++x) {
                const size_t at = size_t(row * w + x);
                const uint8_t* got = canvas->data() + at * 4;
                const uint8_t* before = under.data() + at * 4;
                // For example, glyph coverage 200 under clip coverage 128 at alpha 0.7 gives 200 *
                // 128 / 255 * 0.7 = 70.3, rounded to 70. With a colour alpha of 0.8, `a` is 56 and
                // a normal blend keeps 1 - 56 / 255 = 0.78 of what was there.
                const double weight =
                    std::round(glyphs->data()[at] * clipCoverage->data()[at] / 255.0 * c.alpha);  // 0..255
                const double a = c.colour.a * weight;                                             // 0..255
                // A copy replaces what it covers and leaves the rest.
                const double keep = c.blend == gfx::BlendMode::Copy && weight > 0 ? 0 : 1 - a / 255;
                const float rgb[3] = {c.colour.r, c.colour.g, c.colour.b};
                // The stored bytes are premultiplied, so the colour is scaled by `a` while
                // `before` needs only `keep`.
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(got[k], rgb[k] * a + before[k] * keep, 1.5)
                        << "channel " << k << " column " << x << " row " << row;
                // Alpha follows the same formula as a channel of value 1, except in the layout
                // without alpha, where the byte stays 255.
                const double alpha = c.layout == AlphaInfo::NoneSkipLast ? 255 : a + before[3] * keep;
                ASSERT_NEAR(got[3], alpha, 1.5) << "column " << x << " row " << row;
            }
        }
    }
}

TEST(SystemFont, NamesMapToInstalledLookAlikes) {
    struct Case {
        const char* name;
        // Part of the font's path. The closing dot in some stems keeps the regular face apart from
        // its variants: "DejaVuSans." is not found in a path ending in "DejaVuSans-Bold.ttf".
        const char* fileStem;
    } cases[] = {
        {"Marker Felt", "ComicNeue-Regular"},
        {"MarkerFelt-Wide", "ComicNeue-Bold"},
        {"Helvetica", "DejaVuSans."},
        {"Helvetica-Bold", "DejaVuSans-Bold."},
        {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique"},
        {"Courier", "DejaVuSansMono."},
    };
    for (const Case& c : cases) {
        core::Ref<gfx::Font> f = gfx::SystemFont::fontForName(c.name);
        // Stops the test on null, because the next line reads the font's path.
        ASSERT_TRUE(f) << c.name;
        EXPECT_NE(f->path().find(c.fileStem), std::string::npos) << c.name << ": " << f->path();
    }
    // Compares pointers: both names must give the very same font object, not two equal ones.
    EXPECT_EQ(gfx::SystemFont::fontForName("Marker Felt").get(),
              gfx::SystemFont::fontForName("MarkerFelt-Thin").get());
    EXPECT_TRUE(gfx::SystemFont::systemFontOfSize(12));
    EXPECT_TRUE(gfx::SystemFont::fontWithName("Some Unknown Face", 12));  // the closest match
    // A size of 0 gives no font even for a known name, whereas an unknown name still gets one.
    EXPECT_FALSE(gfx::SystemFont::fontWithName("Helvetica", 0));
}

}  // namespace
