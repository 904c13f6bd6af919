// The font label view: measuring, shrinking a single line to fit with its
// baseline adjusted, alignment, vertical centring, colours of the
// highlighted state, and the plain-label fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tests/ttfont/TextTestSupport.h"
#include "engine/ttfont/TTFontLabel.h"
#include "engine/ttfont/TTFontStringDrawing.h"
#include "platform/gfx/BitmapContext.h"

namespace texttest {
namespace {

using T = TTFontStringDrawing;

// An RGBA context flipped to top-down coordinates, current while it lives.
struct Canvas {
    Canvas(int width, int height)
        : ctx(gfx::BitmapContext::create(nullptr, width, height, 8, width * 4, gfx::ColorSpace::RGB,
                                         gfx::AlphaInfo::PremultipliedLast)) {
        // The translation has to come before the flip: user y then lands at height - y, so (0, 0)
        // is the top left corner. In the other order the content would fall outside the bitmap.
        ctx->translateCTM(0, float(height));
        ctx->scaleCTM(1, -1);
        // Drawing calls such as drawRect take no context argument and go to the current one, so a
        // canvas must exist before the label under test draws.
        gfx::pushContext(ctx.get());
    }
    // Pops whatever context is on top, so canvases must end in the reverse order of their
    // creation, as locals in one scope do.
    ~Canvas() { gfx::popContext(); }
    std::vector<uint8_t> pixels() const {
        return std::vector<uint8_t>(ctx->data(), ctx->data() + ctx->bytesPerRow() * ctx->height());
    }
    // Whether any pixel is inked, and whether every inked pixel is (r, g, b)
    // up to its coverage.
    bool inkedOnlyIn(uint8_t r, uint8_t g, uint8_t b) const {
        // Stays false on a blank canvas, so a label that drew nothing fails the colour checks
        // instead of passing them.
        bool any = false;
        for (int i = 0; i < ctx->width() * ctx->height(); ++i) {
            // Indexing by pixel number needs rows without padding, which holds because the
            // constructor asks for width * 4 bytes per row.
            const uint8_t* p = ctx->data() + i * 4;
            if (p[3] == 0) continue;
            any = true;
            // The stored channels are premultiplied, so the wanted colour is scaled by the pixel's
            // alpha first: for r = 255 and alpha 128, about 128 is expected in p[0]. The margin of
            // 2 absorbs rounding.
            if (std::abs(p[0] - r * p[3] / 255) > 2 || std::abs(p[1] - g * p[3] / 255) > 2 ||
                std::abs(p[2] - b * p[3] / 255) > 2)
                return false;
        }
        return any;
    }
    core::Ref<gfx::BitmapContext> ctx;
};

// Gives each test a fresh font bundle and a 20 point font loaded from it. The tests mostly compare
// what the label lays out or draws with direct measurements and drawing in that font.
class TTFontLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        font20 = FontManager::sharedManager()->zFontWithName("DejaVuSans", 20);
        // A fatal failure here keeps the test body from running, so the tests can dereference
        // font20 without checking it.
        ASSERT_TRUE(font20);
    }
    // A single-line label as wide as the text at 20 points divided by `factor`.
    core::Ref<TTFontLabel> shrinkingLabel(float factor, float minimum) {
        // With factor 2 the label is half as wide as the text, so the line needs 10 points; a
        // factor below 1 leaves room to spare.
        const float textWidth = T::sizeWithZFont(text, font20.get()).width;
        core::Ref<TTFontLabel> label =
            TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, textWidth / factor, 40), font20.get());
        label->setText(text);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(minimum);
        return label;
    }

    // Declared before font20, so the font files are in place before the lookup in SetUp and are
    // removed only after font20 has let go of its font.
    FontBundle bundle;
    core::Ref<ZFont> font20;
    const std::string text = "Shrink me to fit";
};

// The expected size is 20 / factor, held at the minimum and never under 1. Factor 2 gives 10,
// above the minimum of 8; factor 10 would give 2 and stops at 8; factor 100 with minimum 0 would
// give 0.2 and stops at 1.
TEST_F(TTFontLabelTest, ASingleLineShrinksToFitNeverBelowTheMinimumOrOnePoint) {
    const struct {
        float factor, minimum;
        bool adjusts;
        float expected;
    } cases[] = {
        {2, 8, true, 10},    {10, 8, true, 8}, {100, 0, true, 1}, {2, 8, false, 20},  // shrinking off
        {2, 20, true, 20},    // the minimum is not below the font size
        {0.5f, 8, true, 20},  // the text fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.factor << " " << c.minimum << " " << c.adjusts);
        core::Ref<TTFontLabel> label = shrinkingLabel(c.factor, c.minimum);
        label->setAdjustsFontSizeToFitWidth(c.adjusts);
        const TTFontLabel::SingleLine line = label->singleLineLayout(label->bounds());
        EXPECT_FLOAT_EQ(line.font->pointSize(), c.expected);
        // Holds even where the text is still too wide at the smallest allowed size, as with factor
        // 10 stopped at 8 points.
        EXPECT_LE(line.width, label->bounds().size.width);
    }
}

TEST_F(TTFontLabelTest, AShrunkLineKeepsItsBaselineCentreOrTop) {
    const float leading = font20->leading();
    // The line is placed by the leading of the full-size font, not the shrunk one, and rounded to
    // a whole point: a leading of 24 in the 40 point high label would give 8.
    const float top = std::round((40 - leading) / 2);
    // shrinkingLabel(2, 8) below ends up at 10 points, so this is the font its line is laid out
    // in.
    core::Ref<ZFont> font10 = font20->fontWithSize(10);
    const float height10 = T::sizeWithZFont(text, font10.get()).height;
    // AlignBaselines moves the smaller text down by the difference of the ascenders, so its
    // baseline stays where the 20 point one was. AlignCenters moves it by half the height it lost,
    // rounded, and None leaves it at the top.
    const struct {
        ui::BaselineAdjustment adjustment;
        float y;
    } cases[] = {
        {ui::BaselineAdjustment::AlignBaselines, top + font20->ascender() - font10->ascender()},
        {ui::BaselineAdjustment::AlignCenters, top + std::round((leading - height10) / 2)},
        {ui::BaselineAdjustment::None, top},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.adjustment));
        core::Ref<TTFontLabel> label = shrinkingLabel(2, 8);
        label->setBaselineAdjustment(c.adjustment);
        EXPECT_FLOAT_EQ(label->singleLineLayout(label->bounds()).point.y, c.y);
    }
}

TEST_F(TTFontLabelTest, ASingleLineIsAlignedWithinTheLabel) {
    core::Ref<TTFontLabel> label = TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 300, 40), font20.get());
    label->setText("Hi");
    const float width = T::sizeWithZFont("Hi", font20.get()).width;
    const struct {
        gfx::TextAlignment alignment;
        float x;
    } cases[] = {{gfx::TextAlignment::Left, 5},
                 {gfx::TextAlignment::Center, 5 + (300 - width) / 2},
                 {gfx::TextAlignment::Right, 5 + 300 - width}};
    for (const auto& c : cases) {
        label->setTextAlignment(c.alignment);
        // The rectangle starts at x = 5 while the label's bounds start at 0, so a layout that
        // ignored its argument's origin would fail. For a text 20 wide, the three positions would
        // be 5, 145 and 285.
        const TTFontLabel::SingleLine line = label->singleLineLayout(gfx::makeRect(5, 0, 300, 40));
        EXPECT_FLOAT_EQ(line.point.x, c.x);
        EXPECT_FLOAT_EQ(line.width, width);
    }
}

TEST_F(TTFontLabelTest, SeveralLinesAreCentredVerticallyOnWholePoints) {
    core::Ref<TTFontLabel> label = TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 120, 100), font20.get());
    label->setText("two lines of text");
    label->setNumberOfLines(2);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    const gfx::Size size =
        T::sizeWithZFont(label->text(), font20.get(), gfx::Size{120, 100}, gfx::LineBreakMode::WordWrap, 2);
    // Guards the premise: if the text fitted on one line, the comparison below would say nothing
    // about several lines.
    ASSERT_GT(size.height, font20->leading());  // two lines
    const float top = std::round((100 - size.height) / 2);

    Canvas drawn(120, 100);
    label->drawRect(label->bounds());
    // From here on drawing goes to this canvas, so the label has to be finished with the first
    // one.
    Canvas expected(120, 100);
    T::drawInRect(label->text(), gfx::makeRect(0, top, 120, size.height), font20.get(),
                  gfx::LineBreakMode::WordWrap, gfx::TextAlignment::Left, 2);
    EXPECT_EQ(drawn.pixels(), expected.pixels());
    EXPECT_TRUE(drawn.inkedOnlyIn(0, 0, 0));  // black without a text colour
}

TEST_F(TTFontLabelTest, TextRectsComeFromThePlainTextAndTheLineLimit) {
    core::Ref<TTFontLabel> label = TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 60, 300), font20.get());
    label->setText("many words that wrap onto several lines");
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    const gfx::Rect bounds = gfx::makeRect(3, 4, 60, 300);
    const gfx::Size one = T::sizeWithZFont(label->text(), font20.get());
    // The result keeps the origin and full width of the bounds; only the height follows the text,
    // capped at the height of the bounds.
    EXPECT_EQ(label->textRectForBounds(bounds, 1), gfx::makeRect(3, 4, 60, std::min(one.height, 300.0f)));
    const gfx::Rect two = label->textRectForBounds(bounds, 2);
    EXPECT_LE(two.size.height, 2 * font20->leading() + 1);
    // A line limit of 0 means no limit, so the wrapped text grows taller than its two-line form.
    EXPECT_GT(label->textRectForBounds(bounds, 0).size.height, two.size.height);
}

TEST_F(TTFontLabelTest, HighlightedTextDrawsInTheHighlightColourOrWhite) {
    for (bool withColour : {false, true}) {
        core::Ref<TTFontLabel> label =
            TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 100, 30), font20.get());
        label->setText("Hey");
        // Red is set in both rounds so that falling back to the normal text colour while
        // highlighted would show up.
        label->setTextColor(gfx::Color{1, 0, 0, 1});
        if (withColour) label->setHighlightedTextColor(gfx::Color{0, 0, 1, 1});
        label->setHighlighted(true);
        Canvas canvas(100, 30);
        label->drawRect(label->bounds());
        EXPECT_TRUE(withColour ? canvas.inkedOnlyIn(0, 0, 255) : canvas.inkedOnlyIn(255, 255, 255));
    }
}

TEST_F(TTFontLabelTest, HighlightedAttributedTextWhitensOnlyRunsWithoutTheirOwnColour) {
    core::Ref<ZMutableAttributedString> s = ZMutableAttributedString::attributedStringWithString(
        "redplain", {{ZFontAttributeName, font20.get()}});
    s->addAttribute(ZForegroundColorAttributeName, gfx::Color{1, 0, 0, 1}, ZRange{0, 3});
    core::Ref<TTFontLabel> label = TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 200, 30), font20.get());
    label->setZAttributedText(s.get());
    // Compares pointers: without a highlight the label hands out its own string and makes no copy.
    EXPECT_EQ(label->attributedTextForDrawing().get(), label->zAttributedText());  // not highlighted
    label->setHighlighted(true);
    core::Ref<ZAttributedString> drawn = label->attributedTextForDrawing();
    ZRange range;
    // Index 0 lies in the red run of characters 0 to 2, while index 5 below lies in the part that
    // has no colour of its own.
    const ZAttributeValue* own = drawn->attribute(ZForegroundColorAttributeName, 0, &range);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(*own->color(), (gfx::Color{1, 0, 0, 1}));
    const ZAttributeValue* added = drawn->attribute(ZForegroundColorAttributeName, 5, &range);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(*added->color(), gfx::Color::white());
    // The label's own copy is untouched.
    EXPECT_EQ(label->zAttributedText()->attribute(ZForegroundColorAttributeName, 5, &range), nullptr);
}

TEST_F(TTFontLabelTest, AttributedTextIsCopiedAndRedisplays) {
    core::Ref<ZMutableAttributedString> s =
        ZMutableAttributedString::attributedStringWithString("abc", {{ZFontAttributeName, font20.get()}});
    core::Ref<TTFontLabel> label = TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 200, 30), font20.get());
    // Drawing clears the needs-display flag, so the checks that follow see only what the setters
    // do.
    label->drawRect(label->bounds());
    label->setZFont(font20->fontWithSize(12).get());
    EXPECT_FALSE(label->needsDisplay());  // a new font does not redisplay
    label->setZAttributedText(s.get());
    EXPECT_TRUE(label->needsDisplay());
    // Changes the caller's string after it was set; the label must still hold "abc".
    s->replaceCharactersInRange(ZRange{0, 3}, "changed");
    EXPECT_EQ(label->zAttributedText()->utf8String(), "abc");
    label->drawRect(label->bounds());
    ZAttributedString* kept = label->zAttributedText();
    label->setZAttributedText(kept);  // the same object: nothing
    EXPECT_EQ(label->zAttributedText(), kept);
    EXPECT_FALSE(label->needsDisplay());
}

TEST_F(TTFontLabelTest, ABackingStoreIsKeptWhileThereIsPlainOrAttributedTextToDraw) {
    core::Ref<ZMutableAttributedString> some =
        ZMutableAttributedString::attributedStringWithString("abc", {{ZFontAttributeName, font20.get()}});
    core::Ref<ZMutableAttributedString> none =
        ZMutableAttributedString::attributedStringWithString("", {{ZFontAttributeName, font20.get()}});
    struct Case {
        const char* what;
        std::string text;
        // Not owned: the strings are kept alive by the references above, which outlast the table.
        ZAttributedString* attributed;
        bool draws;
    };
    const Case cases[] = {
        {"nothing", "", nullptr, false},
        {"plain text", "abc", nullptr, true},
        {"attributed text", "", some.get(), true},
        {"empty attributed text", "", none.get(), false},
        {"plain text beside empty attributed text", "abc", none.get(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<TTFontLabel> label =
            TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 200, 30), font20.get());
        label->setText(c.text);
        label->setZAttributedText(c.attributed);
        // Emptiness counts, not presence: an empty attributed string gives nothing to draw, yet
        // does not hide plain text set beside it.
        EXPECT_EQ(label->drawsContent(), c.draws);
        // Taken away again: nothing to draw.
        label->setText("");
        label->setZAttributedText(nullptr);
        EXPECT_FALSE(label->drawsContent());
    }
}

TEST_F(TTFontLabelTest, PointSizeAndFontReplaceTheZFont) {
    core::Ref<TTFontLabel> label =
        TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 100, 30), font20->cgFont(), 20);
    ASSERT_TRUE(label->zFont());
    EXPECT_EQ(label->cgFont(), font20->cgFont());
    // Changing the size keeps the face, and changing the face below keeps the size.
    label->setPointSize(14);
    EXPECT_EQ(label->zFont()->pointSize(), 14);
    EXPECT_EQ(label->cgFont(), font20->cgFont());
    // Loaded at 9 points so that a label wrongly taking over this font's size would not report 14.
    core::Ref<ZFont> light = FontManager::sharedManager()->zFontWithName("DejaVuSans-ExtraLight", 9);
    ASSERT_TRUE(light);
    label->setCGFont(light->cgFont());
    EXPECT_EQ(label->cgFont(), light->cgFont());
    EXPECT_EQ(label->pointSize(), 14);
}

TEST_F(TTFontLabelTest, AnUnknownFontNameLeavesAPlainLabel) {
    core::Ref<TTFontLabel> label =
        TTFontLabel::labelWithFrame(gfx::makeRect(0, 0, 120, 30), "NoSuchFont", 20);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->zFont(), nullptr);
    label->setText("Plain");
    label->setTextColor(gfx::Color{0, 1, 0, 1});
    const gfx::Rect rect = label->textRectForBounds(label->bounds(), 1);
    // Without a ZFont the rectangle has the plain font's measured size, not the full width of the
    // bounds as in the ZFont case.
    EXPECT_EQ(rect.size, gfx::sizeWithFont("Plain", label->font()));
    Canvas canvas(120, 30);
    label->drawRect(label->bounds());
    EXPECT_TRUE(canvas.inkedOnlyIn(0, 255, 0));
}

}  // namespace
}  // namespace texttest
