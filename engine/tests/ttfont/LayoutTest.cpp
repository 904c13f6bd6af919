// The TrueType text layout: measuring, line breaking, truncation, alignment
// and the ink it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>

#include "engine/tests/ttfont/TextTestSupport.h"
#include "engine/ttfont/TTFontStringDrawing.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/testing/HostileText.h"
#include "platform/gfx/testing/ProseLines.h"
#include "platform/gfx/testing/TextInk.h"

namespace {

using gfx::LineBreakMode;
using gfx::Size;
using gfx::TextAlignment;
using texttest::advanceWidth;
using texttest::ellipsisWidth;
using T = TTFontStringDrawing;

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        font = FontManager::sharedManager()->zFontWithName("DejaVuSans", 16);
        ASSERT_TRUE(font);
        line = font->leading();
    }
    float w(const std::string& s) { return advanceWidth(font.get(), s); }
    Size size(const std::string& s, float width, float height, LineBreakMode mode, uint32_t lines = 0) {
        return T::sizeWithZFont(s, font.get(), Size{width, height}, mode, lines);
    }

    texttest::FontBundle bundle;
    core::Ref<ZFont> font;
    float line = 0;
};

TEST_F(Layout, OneLineIsMeasuredWithTheFontsAdvancesRoundedUp) {
    const std::string text = "Hello, World! A long line that never wraps when measured on its own.";
    EXPECT_EQ(T::sizeWithZFont(text, font.get()), (Size{std::ceil(w(text)), line}));
    EXPECT_EQ(T::sizeWithZFont("", font.get()), (Size{0, 0}));
    // Drawing returns the same size unrounded.
    core::Ref<gfx::BitmapContext> ctx =
        gfx::BitmapContext::create(nullptr, 64, 32, 8, 64, gfx::ColorSpace::None, gfx::AlphaInfo::Only);
    gfx::pushContext(ctx.get());
    const Size drawn = T::drawAtPoint("Hello", gfx::Point{0, 0}, font.get());
    gfx::popContext();
    EXPECT_FLOAT_EQ(drawn.width, w("Hello"));
    EXPECT_EQ(drawn.height, line);
    // The font-file form measures the same.
    EXPECT_EQ(T::sizeWithCGFont("Hello", font->cgFont(), 16), T::sizeWithZFont("Hello", font.get()));
}

TEST_F(Layout, LinesBreakAtBlanksAndWordStarts) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        LineBreakMode mode;
        uint32_t maxLines;
        std::vector<std::string> lines;  // the expected lines, by their widths
    } cases[] = {
        // A blank that does not fit hangs past the line's end.
        {"at the blank",
         "one two three",
         w("one two ") + 1,
         LineBreakMode::WordWrap,
         0,
         {"one two", "three"}},
        {"blank that does not fit",
         "one two three",
         w("one two") + 1,
         LineBreakMode::WordWrap,
         0,
         {"one two", "three"}},
        {"after a hyphen", "foo-bar", w("foo-b"), LineBreakMode::WordWrap, 0, {"foo-", "bar"}},
        {"character wrap", "one two", w("one t") + 0.5f, LineBreakMode::CharacterWrap, 0, {"one t", "wo"}},
        {"a word longer than the line",
         "abcdefgh",
         w("abcd") + 0.5f,
         LineBreakMode::WordWrap,
         0,
         {"abcd", "efgh"}},
        {"line feed", "ab\ncd", 1000, LineBreakMode::WordWrap, 0, {"ab", "cd"}},
        {"CR LF is one break", "ab\r\ncd", 1000, LineBreakMode::WordWrap, 0, {"ab", "cd"}},
        {"CR alone", "ab\rcd", 1000, LineBreakMode::WordWrap, 0, {"ab", "cd"}},
        {"one line: breaks become blanks", "a\nb", 1000, LineBreakMode::WordWrap, 1, {"a b"}},
        {"one line: CR LF becomes one blank", "a\r\nb", 1000, LineBreakMode::WordWrap, 1, {"a b"}},
        {"line limit", "one two three", w("one") + 1, LineBreakMode::WordWrap, 2, {"one", "two"}},
    };
    for (const Case& c : cases) {
        float widest = 0;
        for (const std::string& l : c.lines) widest = std::max(widest, w(l));
        EXPECT_EQ(size(c.text, c.width, FLT_MAX, c.mode, c.maxLines),
                  (Size{std::ceil(widest), line * float(c.lines.size())}))
            << c.name;
    }
}

// Text past ASCII also breaks where Unicode's line breaking allows: between
// the words of a Thai sentence (no blanks), never at a no-break space nor
// before a Japanese full stop.
TEST_F(Layout, LinesBreakWhereUnicodeLineBreakingAllows) {
    const auto laid = [&](const std::string& s) { return T::sizeWithZFont(s, font.get()).width; };
    const float joined = laid("aaaa\u00A0bbbb");
    EXPECT_EQ(size("xx aaaa\u00A0bbbb", joined + 1, FLT_MAX, LineBreakMode::WordWrap),
              (Size{joined, 2 * line}))
        << "\"xx\", then the words the no-break space joins";
    const float word = laid("ชอบ");
    EXPECT_EQ(size("ผมชอบกิน", word + 1, FLT_MAX, LineBreakMode::WordWrap),
              (Size{std::max({laid("ผม"), word, laid("กิน")}), 3 * line}))
        << "a Thai word a line";
    const float four = laid("天気です");
    EXPECT_EQ(size("天気です。", four + 1, FLT_MAX, LineBreakMode::WordWrap),
              (Size{laid("天気で"), 2 * line}))
        << "no line starts with \"。\": \"す\" goes down with it";
}

// Real prose in Khmer, Burmese, Thai, Chinese and Japanese at many widths
// (its letters from the installed faces DejaVu Sans lacks): every
// character on one line in order, a word cut only when wider than a line
// and then between graphemes, no line that could have taken its next
// piece; and a label draws the lines its measure counts.
TEST_F(Layout, ProseFillsItsLinesAndIsDrawnAsMeasured) {
    core::Ref<gfx::BitmapContext> canvas =
        gfx::BitmapContext::create(nullptr, 8, 8, 8, 8, gfx::ColorSpace::None, gfx::AlphaInfo::Only);
    for (const gfx::testing::ProseSample& sample : gfx::testing::kProse) {
        for (float width = 30; width <= 420; width += 6.5f) {
            SCOPED_TRACE(testing::Message() << sample.script << " in " << width << " points");
            const gfx::FilledText filled =
                filledZFontLines(sample.text, font.get(), {width, FLT_MAX}, LineBreakMode::WordWrap);
            std::vector<gfx::testing::FilledLine> lines;
            for (const auto& [begin, end] : filled.lines) lines.push_back({begin, end});
            EXPECT_EQ(gfx::testing::lineFillingFault(filled.text, filled.advances, lines, width), "");
            const Size measured = size(sample.text, width, FLT_MAX, LineBreakMode::WordWrap);
            EXPECT_EQ(std::lround(measured.height / line), long(lines.size()));
            // A label of the measured height draws them all.
            gfx::pushContext(canvas.get());
            const Size drawn =
                drawTextCentredInRect(ZUtf16FromUtf8(sample.text), attributeRunForFont(font.get()),
                                      gfx::Rect{{0, 0}, {width, measured.height}}, 0, LineBreakMode::WordWrap,
                                      TextAlignment::Left, true);
            gfx::popContext();
            EXPECT_EQ(std::ceil(drawn.height), measured.height);
        }
    }
}

// Lines are filled as far as they go, then end at the last break
// opportunity up to the first character that does not fit, as the system
// fonts' labels fill them: each case is laid out by both, each measuring
// with its own face (DejaVu Sans at 16, the face it lacks a letter from).
TEST_F(Layout, LinesFillAsFarAsTheSystemFontsLabelsFillThem) {
    core::Ref<gfx::SystemFont> system = gfx::SystemFont::systemFontOfSize(16);
    ASSERT_TRUE(system);
    struct Path {
        const char* name;
        std::function<float(const std::string&)> oneLine;        // a line's width
        std::function<Size(const std::string&, float)> wrapped;  // the text within a width
        float lineHeight;
    } paths[] = {
        {"TrueType", [&](const std::string& s) { return T::sizeWithZFont(s, font.get()).width; },
         [&](const std::string& s, float width) { return size(s, width, FLT_MAX, LineBreakMode::WordWrap); },
         line},
        {"system font", [&](const std::string& s) { return gfx::sizeWithFont(s, system.get()).width; },
         [&](const std::string& s, float width) {
             return gfx::sizeWithFont(s, system.get(), Size{width, FLT_MAX}, LineBreakMode::WordWrap);
         },
         system->lineHeight()},
    };
    struct Case {
        const char* name;
        std::string text;
        std::string room;  // the width: this text's, and a point more
        std::vector<std::string> lines;
    } cases[] = {
        {"ten letters, five fit", "一二三四五六七八九十", "一二三四五", {"一二三四五", "六七八九十"}},
        {"ten letters, four fit", "一二三四五六七八九十", "一二三四", {"一二三四", "五六七八", "九十"}},
        {"kana", "きょうはいいてんきです", "きょうはいい", {"きょうはいい", "てんきです"}},
        {"no line starts with \"。\"", "天気です。はい", "天気です", {"天気で", "す。はい"}},
        {"a Thai line ends with its last whole word", "ผมชอบกินข้าวผัด", "ผมชอบกิน", {"ผมชอบกิน", "ข้าวผัด"}},
        {"a Thai word cut short goes down", "ผมชอบกินข้าวผัด", "ผมชอบกินข้", {"ผมชอบกิน", "ข้าวผัด"}},
        {"a Thai line of one word", "ผมชอบกินข้าวผัด", "ผมชอ", {"ผม", "ชอบ", "กิน", "ข้าว", "ผัด"}},
        {"Latin: the blank fits", "one two three", "one two ", {"one two", "three"}},
        {"Latin: the blank hangs", "one two three", "one two", {"one two", "three"}},
        {"Latin: a word cut short goes down", "one two three", "one tw", {"one", "two", "three"}},
        {"Latin: a word longer than the line is cut", "abcdefgh", "abcd", {"abcd", "efgh"}},
        {"Latin: no break after a full stop inside a word",
         "see www.zz.test",
         "see www.zz.t",
         {"see", "www.zz.test"}},
        {"Latin then Chinese", "Ann 山田さくら", "Ann 山田", {"Ann 山田", "さくら"}},
    };
    for (const Path& p : paths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << p.name << ": " << c.name);
            float widest = 0;
            for (const std::string& l : c.lines) widest = std::max(widest, p.oneLine(l));
            const Size laid = p.wrapped(c.text, p.oneLine(c.room) + 1);
            EXPECT_EQ(laid.height, p.lineHeight * float(c.lines.size()));
            EXPECT_NEAR(laid.width, widest, 1);
        }
    }
}

TEST_F(Layout, TheLastLineIsClippedOrTruncated) {
    // Clip on the last line cuts inside the word; word wrap goes back to the blank.
    const float width = w("Hello Wo") + 0.5f;
    EXPECT_EQ(size("Hello World", width, line, LineBreakMode::Clip).width, std::ceil(w("Hello Wo")));
    EXPECT_EQ(size("Hello World", width, line, LineBreakMode::WordWrap).width, std::ceil(w("Hello")));
    // Head and middle truncation lay out like word wrap.
    EXPECT_EQ(size("Hello World", width, line, LineBreakMode::HeadTruncation).width, std::ceil(w("Hello")));

    const float e = ellipsisWidth(font.get());
    ASSERT_GT(e, 0);
    // Characters go until the ellipsis fits.
    const float narrow = w("abcd") + 0.5f;
    std::string kept = "abcd";
    while (kept.size() > 1 && w(kept) + e > narrow) kept.pop_back();
    EXPECT_EQ(size("abcdefgh", narrow, line, LineBreakMode::TailTruncation),
              (Size{std::ceil(w(kept) + e), line}));
    // Blanks left before the ellipsis are dropped.
    EXPECT_EQ(size("ab   cdefgh", w("ab   c") + 0.5f, line, LineBreakMode::TailTruncation).width,
              std::ceil(w("ab") + e));
    // Two lines allowed: the second one ends with the ellipsis.
    EXPECT_EQ(size("one two three four", w("one two") + 1, 2 * line, LineBreakMode::TailTruncation, 0).height,
              2 * line);
    // Nothing left over: no ellipsis.
    EXPECT_EQ(size("abc", 1000, line, LineBreakMode::TailTruncation).width, std::ceil(w("abc")));
}

TEST_F(Layout, ANarrowWidthStillPlacesOneCharacterPerLine) {
    EXPECT_EQ(size("abc", 1, FLT_MAX, LineBreakMode::WordWrap),
              (Size{std::ceil(std::max({w("a"), w("b"), w("c")})), 3 * line}));
    EXPECT_EQ(size("abc", 0, FLT_MAX, LineBreakMode::CharacterWrap).height, 3 * line);
    // Blanks hang past the line's end: every letter gets a line of its own.
    EXPECT_EQ(T::sizeWithZFont("a b c d", font.get(), Size{1, FLT_MAX}).height, 4 * line);
}

// A letter under 40,000 pairs of a mark and each kind of invisible
// character lays out as under the 15 pairs its cluster keeps, on one line
// and wrapped (a soft hyphen and a character no face has take room).
TEST_F(Layout, MarksPartedByInvisibleCharactersAreBoundedLikeTheLabels) {
    for (const gfx::testing::PartingCharacter& parting : gfx::testing::kPartingCharacters) {
        const std::string text = gfx::testing::marksPartedBy(parting.utf8, 40000);
        const std::string kept = gfx::testing::marksPartedBy(parting.utf8, gfx::kMaxCombiningMarks / 2);
        EXPECT_EQ(T::sizeWithZFont(text, font.get()), T::sizeWithZFont(kept, font.get())) << parting.name;
        EXPECT_EQ(size(text, 20, FLT_MAX, LineBreakMode::CharacterWrap),
                  size(kept, 20, FLT_MAX, LineBreakMode::CharacterWrap))
            << parting.name;
    }
}

TEST_F(Layout, RunsInOtherFontsRaiseTheLine) {
    core::Ref<ZFont> big = font->fontWithSize(32);
    core::Ref<ZMutableAttributedString> s =
        ZMutableAttributedString::attributedStringWithString("ab", {{ZFontAttributeName, font.get()}});
    s->appendAttributedString(
        ZAttributedString::attributedStringWithString("CD", {{ZFontAttributeName, big.get()}}).get());
    EXPECT_EQ(s->size(), (Size{std::ceil(w("ab") + 2 * w("CD")), big->leading()}));
    // A run without a font uses the 12-point system font.
    core::Ref<ZAttributedString> plain = ZAttributedString::attributedStringWithString("x");
    EXPECT_GT(plain->size().height, 0);
}

TEST_F(Layout, FontsWithEitherCmapFormatMapCharacters) {
    core::Ref<ZFont> light = FontManager::sharedManager()->zFontWithName("DejaVuSans-ExtraLight", 16);
    ASSERT_TRUE(light);
    for (ZFont* f : {font.get(), light.get()}) {
        const std::string text = "Grüße, ÆØÅ ŁŃ ĳ — ΑΒΓ АБВ";
        float expected = 0;
        for (char16_t c : ZUtf16FromUtf8(text)) {
            const uint16_t g = f->cgFont()->glyphForCodePoint(c);
            ASSERT_NE(g, 0) << int(c);
            int adv = 0;
            f->cgFont()->glyphAdvances(&g, 1, &adv);
            expected += float(adv) * f->ratio();
        }
        EXPECT_EQ(T::sizeWithZFont(text, f).width, std::ceil(expected)) << f->postScriptName();
    }
}

// A character the font lacks comes from the first installed face that has
// it, measured in that face's units; what the font has keeps its glyph.
TEST_F(Layout, CharactersTheFontLacksComeFromAnInstalledFaceThatHasThem) {
    const std::string name = "Ann Ёжикова 山田さくら 王小明 김민준";
    EXPECT_EQ(
        gfx::testing::charactersDrawnAsBoxes(name,
                                             [&](gfx::BitmapContext& canvas, const std::string& one) {
                                                 gfx::pushContext(&canvas);
                                                 T::drawAtPoint(one, gfx::Point{4, 2}, font->cgFont(), 20);
                                                 gfx::popContext();
                                             }),
        U"");
    // Each CJK letter is a full em of the face that draws it, not the box's advance.
    EXPECT_EQ(T::sizeWithZFont("山田さくら", font.get()).width, 5 * 16);
    EXPECT_EQ(T::sizeWithZFont("Ann 山", font.get()).width, std::ceil(w("Ann ") + 16));
}

// Coverage drawn into an alpha-only context flipped to top-down coordinates.
struct Canvas {
    Canvas(int width, int height)
        : ctx(gfx::BitmapContext::create(nullptr, width, height, 8, width, gfx::ColorSpace::None,
                                         gfx::AlphaInfo::Only)) {
        ctx->translateCTM(0, float(height));
        ctx->scaleCTM(1, -1);
        gfx::pushContext(ctx.get());
    }
    ~Canvas() { gfx::popContext(); }
    // Bounding box of the ink: x0, y0, x1, y1 (exclusive); all -1 when none.
    std::array<int, 4> ink() const {
        std::array<int, 4> box{-1, -1, -1, -1};
        for (int y = 0; y < ctx->height(); ++y)
            for (int x = 0; x < ctx->width(); ++x)
                if (ctx->data()[y * ctx->bytesPerRow() + x] > 0) {
                    if (box[0] < 0 || x < box[0]) box[0] = x;
                    if (box[1] < 0) box[1] = y;
                    box[2] = std::max(box[2], x + 1);
                    box[3] = y + 1;
                }
        return box;
    }
    core::Ref<gfx::BitmapContext> ctx;
};

TEST_F(Layout, DrawnTextHasInkOnlyInsideItsLinesAndAlignment) {
    for (TextAlignment a : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        Canvas canvas(200, 64);
        const Size drawn =
            T::drawInRect("Hello", gfx::makeRect(10, 5, 180, 40), font.get(), LineBreakMode::WordWrap, a);
        const auto box = canvas.ink();
        ASSERT_GE(box[0], 0);
        const float left = 10 + (a == TextAlignment::Left     ? 0
                                 : a == TextAlignment::Center ? (180 - drawn.width) / 2
                                                              : 180 - drawn.width);
        EXPECT_GE(box[0], int(left) - 1) << int(a);
        EXPECT_LE(box[2], int(std::ceil(left + drawn.width)) + 1) << int(a);
        EXPECT_GE(box[1], 5);              // below the rectangle's top
        EXPECT_LE(box[3], 5 + int(line));  // within the one line
        EXPECT_GT(box[3] - box[1], 8);     // capital letters: most of the ascent
    }
    // Two lines: ink in both, none beyond.
    Canvas canvas(200, 64);
    T::drawInRect("Hello World", gfx::makeRect(0, 0, w("Hello W"), 64), font.get());
    const auto box = canvas.ink();
    EXPECT_GT(box[3], int(line));
    EXPECT_LE(box[3], int(2 * line) + 1);
    EXPECT_LE(box[2], int(std::ceil(w("World"))) + 1);
}

TEST_F(Layout, AttributedRunsDrawTheirColoursAndUnderline) {
    core::Ref<gfx::BitmapContext> ctx = gfx::BitmapContext::create(
        nullptr, 100, 40, 8, 400, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
    ctx->translateCTM(0, 40);
    ctx->scaleCTM(1, -1);
    gfx::pushContext(ctx.get());
    core::Ref<ZMutableAttributedString> s = ZMutableAttributedString::attributedStringWithString(
        "____", {{ZFontAttributeName, font.get()},
                 {ZForegroundColorAttributeName, gfx::Color{1, 0, 0, 1}},
                 {ZBackgroundColorAttributeName, gfx::Color{0, 0, 1, 1}}});
    s->addAttribute(ZUnderlineStyleAttributeName, 1, ZRange{0, 4});
    s->drawInRect(gfx::makeRect(0, 0, 100, 40));
    gfx::popContext();
    auto px = [&](int x, int y) { return ctx->data() + y * ctx->bytesPerRow() + x * 4; };
    // The background fills the line box; red ink (glyphs and the underline) at the baseline.
    EXPECT_EQ(px(2, 1)[2], 255);
    const int baseline = int(font->ascender());
    bool red = false;
    for (int y = baseline - 1; y <= baseline + 3; ++y) red |= px(5, y)[0] > 200 && px(5, y)[2] < 60;
    EXPECT_TRUE(red);
    EXPECT_EQ(px(90, 30)[3], 0);  // nothing below the line
}

}  // namespace
