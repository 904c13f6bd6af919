// Shaping and ordering: a line of names in five scripts is laid out in the
// order FriBidi gives its characters, each run with the glyphs and
// positions HarfBuzz gives it in the face that draws it, Arabic letters
// joined and no replacement box; text that needs neither keeps its
// character-by-character drawing.
#include <fribidi.h>
#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/HostileText.h"
#include "platform/gfx/testing/TextInk.h"

namespace {

using gfx::TextDirection;

constexpr const char* kNames = "Ann سارة שרה สมชาย 山田";
constexpr float kSize = 20;

// The words of `text` (split at blanks) as ranges of characters.
struct Word {
    size_t begin, end;
};
std::vector<Word> wordsOf(const std::u32string& text) {
    std::vector<Word> words;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        words.push_back({i, end});
        i = end;
    }
    return words;
}

// FriBidi's own order: the words of `text` from left to right on the line
// (by the leftmost place any of their characters takes).
std::vector<std::u32string> friBidiWordOrder(const std::u32string& text, TextDirection base) {
    const auto n = FriBidiStrIndex(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    std::vector<FriBidiStrIndex> map(text.size());
    for (FriBidiStrIndex i = 0; i < n; ++i) map[size_t(i)] = i;
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType dir = base == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    EXPECT_NE(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &dir, levels.data()), 0);
    EXPECT_NE(fribidi_reorder_line(0, types.data(), n, 0, dir, levels.data(), nullptr, map.data()), 0);
    std::vector<size_t> place(text.size());  // logical index → visual place
    for (size_t v = 0; v < text.size(); ++v) place[size_t(map[v])] = v;
    std::vector<std::pair<size_t, std::u32string>> words;
    for (const Word& w : wordsOf(text))
        words.emplace_back(*std::min_element(place.begin() + long(w.begin), place.begin() + long(w.end)),
                           text.substr(w.begin, w.end - w.begin));
    std::sort(words.begin(), words.end());
    std::vector<std::u32string> out;
    for (auto& [at, word] : words) out.push_back(word);
    return out;
}

// Our order: the words by the place of their first glyph in the shaped line.
std::vector<std::u32string> shapedWordOrder(const std::u32string& text, const gfx::ShapedLine& line) {
    std::vector<std::pair<size_t, std::u32string>> words;
    for (const Word& w : wordsOf(text)) {
        size_t first = line.clusters.size();
        for (size_t g = 0; g < line.clusters.size(); ++g)
            if (line.clusters[g] >= w.begin && line.clusters[g] < w.end) first = std::min(first, g);
        words.emplace_back(first, text.substr(w.begin, w.end - w.begin));
    }
    std::sort(words.begin(), words.end());
    std::vector<std::u32string> out;
    for (auto& [at, word] : words) out.push_back(word);
    return out;
}

// HarfBuzz's own shaping of one word with a face opened afresh from its
// file, its direction and script guessed from the text: glyphs in visual
// order and their places in font units.
struct ReferenceGlyph {
    uint32_t glyph;
    int x, y;
};
std::vector<ReferenceGlyph> harfBuzzShapes(const gfx::Font& face, const std::u32string& word) {
    hb_blob_t* blob = hb_blob_create_from_file(face.path().c_str());
    hb_face_t* hbFace = hb_face_create(blob, unsigned(face.faceIndex()));
    hb_font_t* font = hb_font_create(hbFace);
    hb_font_set_scale(font, int(hb_face_get_upem(hbFace)), int(hb_face_get_upem(hbFace)));
    hb_buffer_t* buffer = hb_buffer_create();
    const std::vector<uint32_t> chars(word.begin(), word.end());
    hb_buffer_add_utf32(buffer, chars.data(), int(chars.size()), 0, int(chars.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    std::vector<ReferenceGlyph> out;
    int pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        out.push_back({info[i].codepoint, pen + pos[i].x_offset, pos[i].y_offset});
        pen += pos[i].x_advance;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    return out;
}

TEST(TextShaping, OnlyTextThatShapingChangesIsShaped) {
    struct Case {
        const char* text;
        bool shaped;
    };
    const Case cases[] = {
        {"Ann Marta, 2310 pts", false},
        {"Ёжикова Ελένη Ærøskøbing", false},
        {"山田さくら 王小明 김민준", false},
        {"Ann \u200Fx", true},        // a right-to-left mark
        {"Ann \u2067x\u2069", true},  // a right-to-left isolate
        {"שרה", true},
        {"سارة", true},
        {"สมชาย", true},
        {"देवी", true},
        {"ﻻ", true},  // an Arabic presentation form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gfx::needsShaping(gfx::decodeUtf8(c.text)), c.shaped);
    }
}

// Each case's words come in FriBidi's order (and the order a reader
// expects), each word with HarfBuzz's glyphs and places in its face.
TEST(TextShaping, EachRunInFriBidisOrderWithHarfBuzzsGlyphs) {
    struct Case {
        const char* text;
        TextDirection paragraph;
        std::vector<const char*> leftToRight;
    };
    const Case cases[] = {
        {kNames, TextDirection::LeftToRight, {"Ann", "שרה", "سارة", "สมชาย", "山田"}},
        {"שרה and Ann", TextDirection::RightToLeft, {"and", "Ann", "שרה"}},
        {"سارة 2026", TextDirection::RightToLeft, {"2026", "سارة"}},
        {"سارة (Ann)", TextDirection::RightToLeft, {"(Ann)", "سارة"}},
    };
    core::Ref<gfx::Font> font = gfx::SystemFont::fontForName(".SystemFont");
    ASSERT_TRUE(font);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::u32string text = gfx::decodeUtf8(c.text);
        ASSERT_EQ(gfx::paragraphDirection(text), c.paragraph);
        const gfx::ShapedLine line = gfx::shapeLine(*font, text, kSize, c.paragraph);
        ASSERT_EQ(line.glyphs.size(), line.positions.size());
        ASSERT_EQ(line.glyphs.size(), line.clusters.size());

        std::vector<std::u32string> expected;
        for (const char* w : c.leftToRight) expected.push_back(gfx::decodeUtf8(w));
        EXPECT_EQ(friBidiWordOrder(text, c.paragraph), expected) << "the case's own order";
        EXPECT_EQ(shapedWordOrder(text, line), expected);

        for (size_t g = 0; g < line.glyphs.size(); ++g) {
            EXPECT_NE(line.glyphs[g].glyph, 0) << "a box at glyph " << g;
            if (g > 0) {
                EXPECT_GE(line.positions[g].x + 1, line.positions[g - 1].x) << "left to right";
            }
        }
        for (const Word& w : wordsOf(text)) {
            const std::u32string word = text.substr(w.begin, w.end - w.begin);
            std::vector<size_t> mine;  // the word's glyphs, in the line's order
            for (size_t g = 0; g < line.glyphs.size(); ++g)
                if (line.clusters[g] >= w.begin && line.clusters[g] < w.end) mine.push_back(g);
            ASSERT_FALSE(mine.empty());
            EXPECT_EQ(mine.back() - mine.front() + 1, mine.size()) << "a word's glyphs stay together";
            gfx::Font* face = line.glyphs[mine.front()].font;
            for (size_t g : mine) {
                EXPECT_EQ(line.glyphs[g].font, face) << "one face for the word";
                EXPECT_NE(face->glyphForCodePoint(text[line.clusters[g]]), 0) << "the face has the character";
            }
            const std::vector<ReferenceGlyph> reference = harfBuzzShapes(*face, word);
            ASSERT_EQ(reference.size(), mine.size());
            const float unit = kSize / float(face->unitsPerEm());
            const gfx::Point origin = line.positions[mine.front()];
            for (size_t k = 0; k < mine.size(); ++k) {
                const gfx::Point p = line.positions[mine[k]];
                EXPECT_EQ(line.glyphs[mine[k]].glyph, reference[k].glyph);
                EXPECT_NEAR((p.x - origin.x) / unit, float(reference[k].x - reference[0].x), 0.05f);
                EXPECT_NEAR(-p.y / unit, float(reference[k].y), 0.05f);
            }
        }
    }
}

// A right-to-left name composed into a line ("NAME | ", "NAME is ONLINE")
// is isolated: the line stays left to right, the name's letters read right
// to left within it, and what follows the name stays on its right. Latin
// names come back as they are.
TEST(TextShaping, AnIsolatedNameKeepsTheRestOfItsLineInPlace) {
    EXPECT_EQ(gfx::isolated("Ann"), "Ann");
    EXPECT_EQ(gfx::isolated(""), "");
    EXPECT_EQ(gfx::isolated("سارة"), "\u2068سارة\u2069");
    core::Ref<gfx::Font> font = gfx::SystemFont::fontForName(".SystemFont");
    ASSERT_TRUE(font);
    for (const char* tail : {" | ", " is ONLINE"}) {
        SCOPED_TRACE(tail);
        const std::u32string bare = gfx::decodeUtf8(std::string("سارة حداد") + tail);
        const std::u32string line = gfx::decodeUtf8(gfx::isolated("سارة حداد") + tail);
        EXPECT_EQ(gfx::paragraphDirection(bare), TextDirection::RightToLeft) << "the fault isolation mends";
        ASSERT_EQ(gfx::paragraphDirection(line), TextDirection::LeftToRight);
        const gfx::ShapedLine shaped = gfx::shapeLine(*font, line, kSize, TextDirection::LeftToRight);
        const size_t tailStart = line.size() - gfx::decodeUtf8(tail).size();
        float nameRight = 0, tailLeft = 1e9f;
        for (size_t g = 0; g < shaped.glyphs.size(); ++g) {
            if (shaped.clusters[g] < tailStart)
                nameRight = std::max(nameRight, shaped.positions[g].x);
            else if (line[shaped.clusters[g]] != U' ')
                tailLeft = std::min(tailLeft, shaped.positions[g].x);
        }
        EXPECT_LT(nameRight, tailLeft) << "the name stands before what follows it";
        // The name's words read right to left: حداد (characters 6-9, after
        // the isolate and سارة) stands left of سارة (1-4).
        auto leftmost = [&](size_t from, size_t to) {
            float x = 1e9f;
            for (size_t g = 0; g < shaped.glyphs.size(); ++g)
                if (shaped.clusters[g] >= from && shaped.clusters[g] < to)
                    x = std::min(x, shaped.positions[g].x);
            return x;
        };
        EXPECT_LT(leftmost(6, 10), leftmost(1, 5)) << "the name's words read right to left";
    }
}

// In سارة the seen joins the alef (initial and final forms); the reh and
// the teh marbuta follow letters that never join forward, so they stand
// alone. Hebrew letters have no joined forms.
TEST(TextShaping, ArabicLettersJoinAndHebrewOnesStandAlone) {
    core::Ref<gfx::Font> font = gfx::SystemFont::fontForName(".SystemFont");
    ASSERT_TRUE(font);
    const std::u32string text = gfx::decodeUtf8(kNames);
    const gfx::ShapedLine line = gfx::shapeLine(*font, text, kSize, TextDirection::LeftToRight);
    struct Letter {
        char32_t c;
        bool joined;
    };
    for (const Letter& l : {Letter{U'\u0633', true}, Letter{U'\u0627', true}, Letter{U'\u0631', false},
                            Letter{U'\u0629', false}, Letter{U'\u05E9', false}, Letter{U'\u05E8', false}}) {
        SCOPED_TRACE(uint32_t(l.c));
        const size_t at = text.find(l.c);
        ASSERT_NE(at, std::u32string::npos);
        const auto g = std::find(line.clusters.begin(), line.clusters.end(), uint32_t(at));
        ASSERT_NE(g, line.clusters.end());
        const gfx::FaceGlyph drawn = line.glyphs[size_t(g - line.clusters.begin())];
        const uint16_t isolated = drawn.font->glyphForCodePoint(l.c);
        EXPECT_NE(isolated, 0);
        EXPECT_EQ(drawn.glyph != isolated, l.joined);
    }
}

// The labels' drawing lays shaped text out as shapeLine does, measures it
// with the same advances, and draws no box; text that needs no shaping
// draws as its characters' glyphs side by side, as before shaping came.
TEST(TextShaping, LabelsDrawShapedTextAsShapedAndOtherTextCharacterByCharacter) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(kSize);
    ASSERT_TRUE(font);
    const gfx::Point at{4, 2};
    auto glyphsAt = [&](gfx::BitmapContext& canvas, const std::vector<gfx::FaceGlyph>& glyphs,
                        std::vector<gfx::Point> positions) {
        canvas.setTextMatrix(gfx::AffineTransform{1, 0, 0, -1, 0, 0});
        canvas.setFont(font->font());
        canvas.setFontSize(kSize);
        for (gfx::Point& p : positions) p = gfx::Point{at.x + p.x, at.y + font->ascender() + p.y};
        canvas.showGlyphsAtPositions(glyphs.data(), positions.data(), glyphs.size());
    };
    auto drawn = [&](const char* text) {
        return gfx::testing::inkOf(400, 40, [&](gfx::BitmapContext& canvas) {
            gfx::pushContext(&canvas);
            gfx::drawAtPoint(text, at, font.get());
            gfx::popContext();
        });
    };

    const std::u32string names = gfx::decodeUtf8(kNames);
    const gfx::ShapedLine line = gfx::shapeLine(*font->font(), names, kSize, TextDirection::LeftToRight);
    EXPECT_EQ(drawn(kNames), gfx::testing::inkOf(400, 40, [&](gfx::BitmapContext& canvas) {
                  glyphsAt(canvas, line.glyphs, line.positions);
              }));
    EXPECT_NEAR(gfx::sizeWithFont(kNames, font.get()).width, std::ceil(line.width), 1);

    const char* latin = "Ann Marta AVAWAY";
    std::vector<gfx::FaceGlyph> glyphs;
    std::vector<float> advances;
    gfx::glyphsWithFallback(*font->font(), gfx::decodeUtf8(latin), kSize, &glyphs, &advances);
    std::vector<gfx::Point> pens;
    float pen = 0;
    for (float a : advances) pens.push_back({pen, 0}), pen += a;
    EXPECT_EQ(drawn(latin), gfx::testing::inkOf(
                                400, 40, [&](gfx::BitmapContext& canvas) { glyphsAt(canvas, glyphs, pens); }))
        << "not kerned: the drawing of before";
}

// Wrapped and truncated right-to-left text: every line is shaped on its
// own in its paragraph's direction, the ellipsis among its characters.
TEST(TextShaping, WrappedAndTruncatedRightToLeftTextKeepsItsLinesInTheBox) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(14);
    ASSERT_TRUE(font);
    const char* text = "سارة حداد تسابق على طريق الساحل كل مساء";
    const gfx::Size one = gfx::sizeWithFont(text, font.get());
    const gfx::Size wrapped = gfx::sizeWithFont(text, font.get(), gfx::Size{120, 1000});
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GE(wrapped.height, 2 * font->lineHeight());
    EXPECT_GT(one.width, 120);
    for (gfx::LineBreakMode mode :
         {gfx::LineBreakMode::WordWrap, gfx::LineBreakMode::TailTruncation,
          gfx::LineBreakMode::HeadTruncation, gfx::LineBreakMode::MiddleTruncation}) {
        SCOPED_TRACE(int(mode));
        const std::vector<uint8_t> ink = gfx::testing::inkOf(200, 40, [&](gfx::BitmapContext& canvas) {
            gfx::pushContext(&canvas);
            gfx::drawInRect(text, gfx::Rect{{10, 0}, {120, font->lineHeight() * 2}}, font.get(), mode);
            gfx::popContext();
        });
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (x < 9 || x > 131) {
                    ASSERT_EQ(ink[size_t(y) * 200 + size_t(x)], 0) << x << "," << y;
                }
        EXPECT_TRUE(gfx::testing::hasInk(ink));
    }
}

// Odd input never upsets the layout: overrides nested past the deepest
// level, isolates never closed, a mark or a joiner with no letter, control
// characters, paragraphs of both directions. Every mode measures and draws
// inside its box (a mark with no letter before it reaches a few pixels
// back over the box's left edge, where its letter would stand, as it did
// before shaping).
TEST(TextShaping, OddTextLaysOutInsideItsBox) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(14);
    ASSERT_TRUE(font);
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += i % 2 ? "\u202E" : "\u202A";
    const std::string cases[] = {
        deep + "abc שרה",
        "\u2067سارة \u2066Ann",
        "\u0651\u200Dسارة\u200C",
        "\u0E31\u0E48 สมชาย\t\x01",
        "שרה\nAnn Marta\r\nسارة حداد تسابق\u2029สมชาย",
        "\u200F",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        for (gfx::LineBreakMode mode :
             {gfx::LineBreakMode::WordWrap, gfx::LineBreakMode::CharacterWrap, gfx::LineBreakMode::Clip,
              gfx::LineBreakMode::HeadTruncation, gfx::LineBreakMode::TailTruncation,
              gfx::LineBreakMode::MiddleTruncation}) {
            const gfx::Size size =
                gfx::sizeWithFont(text, font.get(), gfx::Size{60, 3 * font->lineHeight()}, mode);
            EXPECT_LE(size.height, 3 * font->lineHeight());
            const std::vector<uint8_t> ink = gfx::testing::inkOf(100, 60, [&](gfx::BitmapContext& canvas) {
                gfx::pushContext(&canvas);
                gfx::drawInRect(text, gfx::Rect{{20, 0}, {60, 3 * font->lineHeight()}}, font.get(), mode);
                gfx::popContext();
            });
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x)
                    if (x < 10 || x > 84) {
                        ASSERT_EQ(ink[size_t(y) * 100 + size_t(x)], 0)
                            << int(mode) << " at " << x << "," << y;
                    }
        }
        EXPECT_GE(gfx::lastLineWidth(text, font.get(), 60), 0);
        EXPECT_LE(gfx::widthBefore(text, text.size(), font.get()), gfx::sizeWithFont(text, font.get()).width);
    }
}

}  // namespace

namespace {

// One shaping call takes a bounded run whatever reaches the shaper: a line
// of 3,000 Arabic letters with no blank is cut into runs of at most
// kMaxShapingRun and keeps every letter's glyph, joined (as wide as its
// letters joined in a short word); 10,000 pairs of a mark and an invisible character
// that no path bounded are split off in clusters and never reach the
// shaper in one call.
TEST(TextShaping, OneShapingCallTakesABoundedRunWhateverTheText) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(kSize);
    const std::u32string word(3000, U'\u0628');
    gfx::shapingWorkOnThisThread() = {};
    const gfx::ShapedLine line = gfx::shapeLine(*font->font(), word, kSize, TextDirection::RightToLeft);
    EXPECT_EQ(line.glyphs.size(), word.size());
    EXPECT_LE(gfx::shapingWorkOnThisThread().longestCall, gfx::kMaxShapingRun);
    const auto widthOf = [&](size_t letters) {
        return gfx::shapeLine(*font->font(), word.substr(0, letters), kSize, TextDirection::RightToLeft)
            .width;
    };
    const float middleLetter = (widthOf(60) - widthOf(30)) / 30;
    EXPECT_NEAR(line.width, widthOf(30) + middleLetter * 2970, middleLetter);

    for (const gfx::testing::PartingCharacter& parting : gfx::testing::kPartingCharacters) {
        const std::u32string text = gfx::decodeUtf8(gfx::testing::marksPartedBy(parting.utf8, 10000));
        gfx::shapingWorkOnThisThread() = {};
        std::vector<float> advances;
        gfx::shapedAdvances(*font->font(), text, kSize, &advances);
        EXPECT_EQ(advances.size(), text.size()) << parting.name;
        EXPECT_LE(gfx::shapingWorkOnThisThread().longestCall, gfx::testing::kLongestCluster) << parting.name;
    }
}

}  // namespace
