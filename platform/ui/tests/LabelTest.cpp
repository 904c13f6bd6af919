// Labels drawn into a bitmap as the compositor's backing store does (points,
// y down): alignment, line count, truncation, shrinking, the shadow, and ink
// that stays inside the text rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FontShaping.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextView.h"

namespace {

using gfx::makeRect;

struct Ink {
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;  // pixels, inclusive; maxX < 0: none
    bool any() const { return maxX >= 0; }
    int width() const { return any() ? maxX - minX + 1 : 0; }
    int height() const { return any() ? maxY - minY + 1 : 0; }
};

// The label drawn into a store of its bounds; the ink of pixels whose
// colour passes `select` (by default any non-zero alpha).
Ink drawLabel(ui::Label* label, bool (*select)(const uint8_t*) = nullptr) {
    const int w = int(label->bounds().size.width), h = int(label->bounds().size.height);
    auto c = gfx::BitmapContext::create(nullptr, w, h, 8, w * 4, gfx::ColorSpace::RGB,
                                        gfx::AlphaInfo::PremultipliedLast);
    c->translateCTM(0, float(h));
    c->scaleCTM(1, -1);
    gfx::pushContext(c.get());
    label->drawRect(label->bounds());
    gfx::popContext();
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = c->data() + size_t(y) * c->bytesPerRow() + size_t(x) * 4;
            if (p[3] == 0 || (select && !select(p))) continue;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

core::Ref<ui::Label> label(const std::string& text, float w, float h, float size = 17) {
    core::Ref<ui::Label> l = ui::Label::labelWithFrame(makeRect(0, 0, w, h));
    l->setText(text);
    l->setFont(gfx::SystemFont::systemFontOfSize(size).get());
    return l;
}

TEST(LabelDrawing, AlignmentLinesAndTruncationPlaceTheInk) {
    const std::string longText = "The quick brown fox jumps over the lazy dog again and again";
    struct Case {
        const char* what;
        std::string text;
        gfx::TextAlignment alignment;
        int lines;
        gfx::LineBreakMode mode;
        bool (*check)(const Ink& ink, const ui::Label& l);
    };
    const Case cases[] = {
        {"left", "Hi", gfx::TextAlignment::Left, 1, gfx::LineBreakMode::TailTruncation,
         [](const Ink& ink, const ui::Label&) { return ink.minX <= 3 && ink.maxX < 40; }},
        {"right", "Hi", gfx::TextAlignment::Right, 1, gfx::LineBreakMode::TailTruncation,
         [](const Ink& ink, const ui::Label&) { return ink.maxX >= 196 && ink.minX > 160; }},
        {"centre", "Hi", gfx::TextAlignment::Center, 1, gfx::LineBreakMode::TailTruncation,
         [](const Ink& ink, const ui::Label&) { return std::abs((ink.minX + ink.maxX) / 2 - 100) <= 3; }},
        {"one line truncated at the tail", longText, gfx::TextAlignment::Left, 1,
         gfx::LineBreakMode::TailTruncation,
         [](const Ink& ink, const ui::Label& l) {
             return ink.height() <= int(l.font()->lineHeight()) && ink.maxX < 200 && ink.maxX > 170;
         }},
        {"wrapped over as many lines as needed", longText, gfx::TextAlignment::Left, 0,
         gfx::LineBreakMode::WordWrap,
         [](const Ink& ink, const ui::Label& l) {
             return ink.height() > 2 * int(l.font()->lineHeight()) && ink.maxX < 200;
         }},
        {"two lines at most", longText, gfx::TextAlignment::Left, 2, gfx::LineBreakMode::TailTruncation,
         [](const Ink& ink, const ui::Label& l) {
             return ink.height() > int(l.font()->lineHeight()) &&
                    ink.height() <= 2 * int(l.font()->lineHeight());
         }},
    };
    for (const Case& k : cases) {
        core::Ref<ui::Label> l = label(k.text, 200, 100);
        l->setTextAlignment(k.alignment);
        l->setNumberOfLines(k.lines);
        l->setLineBreakMode(k.mode);
        const Ink ink = drawLabel(l.get());
        ASSERT_TRUE(ink.any()) << k.what;
        EXPECT_TRUE(k.check(ink, *l))
            << k.what << ": ink x " << ink.minX << ".." << ink.maxX << ", y " << ink.minY << ".." << ink.maxY;
        // The ink stays inside the text rectangle, centred vertically in the bounds.
        const gfx::Rect text = l->textRectForBounds(l->bounds(), l->numberOfLines());
        const float top = std::round((100 - text.size.height) / 2);
        EXPECT_GE(ink.minY, int(top) - 1) << k.what;
        EXPECT_LE(ink.maxY, int(top + text.size.height) + 1) << k.what;
    }
}

TEST(LabelDrawing, ShrinkingToFitStopsAtTheMinimumAndNeverBelowOnePoint) {
    // Text that is twice as wide as the label at 20 points.
    core::Ref<ui::Label> probe = label("Shrink me", 1000, 40, 20);
    const float full = gfx::sizeWithFont("Shrink me", probe->font()).width;
    struct Case {
        float width, minimum;
        bool adjusts;
        float expectedAtMost, expectedAtLeast;
    };
    const Case cases[] = {
        {full / 2, 0, true, 10.5f, 9},  // 20 → about 10
        {full / 2, 8, true, 10.5f, 9},  // the minimum is not reached
        {full / 4, 8, true, 8, 8},      // 20 → 5 wanted, the minimum 8 holds
        {full / 100, 0, true, 1, 1},    // never below 1 point
        {full / 2, 0, false, 20, 20},   // not asked to shrink
        {full * 2, 0, true, 20, 20},    // fits already
    };
    for (const Case& k : cases) {
        core::Ref<ui::Label> l = label("Shrink me", k.width, 40, 20);
        l->setAdjustsFontSizeToFitWidth(k.adjusts);
        l->setMinimumFontSize(k.minimum);
        const float size = l->fontFittingWidth(k.width)->pointSize();
        EXPECT_LE(size, k.expectedAtMost) << k.width << " min " << k.minimum;
        EXPECT_GE(size, k.expectedAtLeast) << k.width << " min " << k.minimum;
        if (k.adjusts && size > k.minimum && size > 1) {
            const Ink ink = drawLabel(l.get());
            EXPECT_LE(ink.maxX, int(k.width)) << "the shrunk line fits: " << k.width;
        }
    }
}

TEST(LabelDrawing, ShadowIsDrawnFirstAtItsOffset) {
    core::Ref<ui::Label> l = label("Shadow", 120, 40, 20);
    l->setTextColor(gfx::Color{1, 1, 1, 1});
    l->setShadowColor(gfx::Color{1, 0, 0, 1});
    l->setShadowOffset({3, 2});
    const Ink white = drawLabel(l.get(), [](const uint8_t* p) { return p[0] > 200 && p[1] > 200; });
    const Ink red = drawLabel(l.get(), [](const uint8_t* p) { return p[0] > 200 && p[1] < 50; });
    ASSERT_TRUE(white.any());
    ASSERT_TRUE(red.any());
    // The text is drawn over its shadow: the shadow shows only right of and below it.
    EXPECT_EQ(red.maxX - white.maxX, 3);
    EXPECT_EQ(red.maxY - white.maxY, 2);

    l->setShadowColor(std::nullopt);
    EXPECT_FALSE(drawLabel(l.get(), [](const uint8_t* p) { return p[0] > 200 && p[1] < 50; }).any());
}

TEST(LabelDrawing, SizeThatFitsTextCoversTheTextOnOneOrManyLines) {
    core::Ref<ui::Label> l = label("A few words to wrap", 500, 40);
    const gfx::Size one = l->sizeThatFitsText({0, 0});
    EXPECT_EQ(one, gfx::sizeWithFont("A few words to wrap", l->font()));
    l->setNumberOfLines(0);
    const gfx::Size wrapped = l->sizeThatFitsText({60, 0});
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GE(wrapped.height, 2 * l->font()->lineHeight());
    l->setText("");
    EXPECT_EQ(l->sizeThatFitsText({60, 0}), (gfx::Size{0, 0}));
}

}  // namespace

namespace {

// The label's text shaped in one redraw, and in a second with nothing changed.
std::pair<size_t, size_t> textsShapedByTwoRedraws(ui::Label* label) {
    const size_t start = gfx::shapingWorkOnThisThread().texts;
    drawLabel(label);
    const size_t first = gfx::shapingWorkOnThisThread().texts;
    drawLabel(label);
    return {first - start, gfx::shapingWorkOnThisThread().texts - first};
}

}  // namespace

// A label's redraw measures and draws (its shadow too) from one layout of
// its text: a line of Arabic is shaped once (six times before), a wrapped
// paragraph once and each wrapped line once more as it is drawn; a second
// redraw shapes nothing, and a new text is laid out anew.
TEST(LabelDrawing, ARedrawShapesItsTextOnceAndEachWrappedLineOnce) {
    const std::string name = "\u0633\u0627\u0631\u0629 \u062D\u062F\u0627\u062F";  // سارة حداد
    core::Ref<ui::Label> line = label(name, 200, 30);
    line->setShadowColor(gfx::Color{1, 0, 0, 1});
    EXPECT_EQ(textsShapedByTwoRedraws(line.get()), std::make_pair(size_t(1), size_t(0)));

    line->setText(name + " \u0645");
    EXPECT_EQ(textsShapedByTwoRedraws(line.get()), std::make_pair(size_t(1), size_t(0)));

    core::Ref<ui::Label> paragraph = label(name + " " + name + " " + name, 100, 200);
    paragraph->setNumberOfLines(0);
    paragraph->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    const auto shaped = textsShapedByTwoRedraws(paragraph.get());
    const float lines = paragraph->sizeThatFitsText({100, 0}).height / paragraph->font()->lineHeight();
    ASSERT_GE(lines, 2.0f);
    EXPECT_EQ(shaped, std::make_pair(size_t(1 + lines), size_t(0)));
}

namespace {

// The characters handed to the shaper by `work`.
template <class Work>
size_t charactersShapedBy(Work&& work) {
    const size_t before = gfx::shapingWorkOnThisThread().characters;
    work();
    return gfx::shapingWorkOnThisThread().characters - before;
}

// A key typed into a text view of many paragraphs costs the paragraph it
// changes: the view's caret lines, its label's measure and its drawn lines
// come from one layout of the text, which takes the unchanged paragraphs
// from the layout before. Thai text is shaped, so the shaper sees what
// each layout lays out anew.
TEST(TextViewDrawing, AKeyLaysOutItsParagraphNotTheWholeText) {
    const std::string paragraph =
        "\u0E40\u0E01\u0E21\u0E19\u0E35\u0E49\u0E40\u0E1B\u0E47\u0E19\u0E40\u0E01\u0E21\u0E02\u0E31\u0E1A"
        "\u0E23\u0E16\u0E1A\u0E19\u0E16\u0E19\u0E19\u0E22\u0E32\u0E27 ";  // a Thai sentence
    const size_t characters = gfx::decodeUtf8(paragraph).size() * 4 + 3;  // a paragraph of four
    std::string text;
    for (int i = 10; i < 50; ++i)
        text += std::to_string(i) + " " + paragraph + paragraph + paragraph + paragraph + "\n";
    core::Ref<ui::TextView> view = ui::TextView::textViewWithFrame(makeRect(0, 0, 200, 300));
    ui::Label* content = nullptr;
    for (const auto& subview : view->subviews())
        if (auto* l = dynamic_cast<ui::Label*>(subview.get())) content = l;
    ASSERT_NE(content, nullptr);
    const size_t whole = charactersShapedBy([&] {
        view->setText(text);
        drawLabel(content);
    });
    // Each paragraph shaped, and each of its lines again as it is drawn
    // (but the blanks where they wrap).
    EXPECT_GT(whole, 3 * 40 * characters / 2);
    EXPECT_LE(whole, 2 * 40 * characters);
    view->setSelection(3 + paragraph.size(), 3 + paragraph.size());  // in the first paragraph
    const size_t key = charactersShapedBy([&] {
        view->insertText("\u0E01");
        drawLabel(content);
    });
    // The paragraph shaped, and its lines drawn shaped again.
    EXPECT_GT(key, 0u);
    EXPECT_LE(key, 2 * (characters + 1)) << "of " << 40 * characters << " characters";
}

}  // namespace
