// Line break opportunities as Unicode's line breaking algorithm gives them
// (Thai words from the dictionary, Chinese and Japanese letters, no break
// at a no-break space), the ASCII fast path agreeing with ICU, and drawn
// text wrapping at them; the bound on combining marks.
#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/LineBreaking.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/HostileText.h"

namespace {

// `text` cut at its break opportunities, as UTF-8 pieces.
std::vector<std::string> pieces(const std::string& text) {
    const std::u32string chars = gfx::decodeUtf8(text);
    const std::vector<uint8_t> breaks = gfx::lineBreakOpportunities(chars);
    std::vector<std::string> out(1);
    for (size_t i = 0; i < chars.size(); ++i) {
        if (breaks[i]) out.emplace_back();
        core::appendUtf8(chars[i], out.back());
    }
    return out;
}

struct BreakCase {
    const char* name;
    const char* text;
    std::vector<std::string> pieces;
};

TEST(LineBreaking, LinesBreakWhereTheAlgorithmSays) {
    const BreakCase cases[] = {
        {"no-break space", "xx aaaa\u00A0bbbb", {"xx ", "aaaa\u00A0bbbb"}},
        {"Thai words", "ผมชอบกินข้าวผัดมาก", {"ผม", "ชอบ", "กิน", "ข้าว", "ผัด", "มาก"}},
        {"Lao words", "ຂ້ອຍມັກກິນເຂົ້າ", {"ຂ້ອຍ", "ມັກ", "ກິນເຂົ້າ"}},
        {"Khmer words", "ខ្ញុំចូលចិត្តញ៉ាំបាយ", {"ខ្ញុំ", "ចូលចិត្ត", "ញ៉ាំបាយ"}},
        {"Burmese words", "ကျွန်တော်ထမင်းစားချင်တယ်", {"ကျွန်တော်", "ထမင်းစား", "ချင်", "တယ်"}},
        {"Japanese kana and kanji",
         "今日は良い天気です。",
         {"今", "日", "は", "良", "い", "天", "気", "で", "す。"}},
        {"Chinese", "我们明天去北京。", {"我", "们", "明", "天", "去", "北", "京。"}},
        {"Korean with spaces",
         "안녕하세요 반갑습니다",
         {"안", "녕", "하", "세", "요 ", "반", "갑", "습", "니", "다"}},
        {"URL-like word",
         "http://example.com/a-long/path?x=1",
         {"http://", "example.com/", "a-", "long/", "path?", "x=1"}},
        {"Arabic with numbers",
         "الفريق سجل 25 نقطة في 3 مباريات",
         {"الفريق ", "سجل ", "25 ", "نقطة ", "في ", "3 ", "مباريات"}},
        {"Latin punctuation",
         "Hi, Ann! Ready? \"Go\" (now) well-known 3.5 x !y",
         {"Hi, ", "Ann! ", "Ready? ", "\"Go\" (now) ", "well-", "known ", "3.5 ", "x !", "y"}},
    };
    for (const BreakCase& c : cases) {
        const std::vector<std::string> got = pieces(c.text);
        std::string joined;
        for (const std::string& p : got) joined += "[" + p + "]";
        EXPECT_EQ(got, c.pieces) << c.name << ": " << joined;
    }
}

// ICU's own answer for `text`, without the fast path.
std::vector<uint8_t> icuOpportunities(const std::u32string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    EXPECT_TRUE(U_SUCCESS(status));
    const icu::UnicodeString units =
        icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), int32_t(text.size()));
    it->setText(units);
    std::vector<uint8_t> out(text.size(), 0);
    for (int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next())
        if (size_t(at) < text.size()) out[size_t(at)] = 1;  // ASCII: one unit a character
    return out;
}

// The ASCII text the fast path answers (letters, digits, spaces, . , : ; ! ?
// and quotes), and some it leaves to ICU (hyphens, slashes, brackets, tabs),
// in random strings of short words: both answers are ICU's.
TEST(LineBreaking, AsciiTextBreaksAsIcuSays) {
    const std::u32string alphabet = U"aZ09 .,:;!?\"'-/()\t$%";
    std::mt19937 random(2026);
    for (int round = 0; round < 4000; ++round) {
        std::u32string text;
        const size_t length = 1 + random() % 16;
        const size_t letters = round % 2 ? alphabet.size() : alphabet.size() - 6;  // half without the others
        for (size_t i = 0; i < length; ++i) text += alphabet[random() % letters];
        std::string utf8;
        for (char32_t c : text) core::appendUtf8(c, utf8);
        ASSERT_EQ(gfx::lineBreakOpportunities(text), icuOpportunities(text)) << "\"" << utf8 << "\"";
    }
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class TextWrapping : public ::testing::Test {
protected:
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(17);
    float width(const std::string& text) const { return gfx::sizeWithFont(text, font.get()).width; }
};

// Drawn text wraps at the algorithm's opportunities: its last line is
// whole pieces of the text (a Thai word, a Chinese letter, "す。", the
// words either side of a no-break space together), never a word cut where
// the width ran out.
TEST_F(TextWrapping, LinesEndAtBreakOpportunities) {
    struct Case {
        const char* name;
        const char* text;
        const char* widthOf;  // the line's width: this text's, and one point
    };
    const Case cases[] = {
        {"no-break space", "xx aaaa\u00A0bbbb", "aaaa\u00A0bbbb"},
        {"Thai sentence", "ผมชอบกินข้าวผัดมาก", "ผมชอบกิน"},
        {"Japanese", "今日は良い天気です。", "今日は"},
        {"Chinese", "我们明天去北京。", "我们明天"},
        {"Lao", "ຂ້ອຍມັກກິນເຂົ້າ", "ຂ້ອຍມັກ"},
    };
    for (const Case& c : cases) {
        const float lineWidth = width(c.widthOf) + 1;
        ASSERT_GT(gfx::sizeWithFont(c.text, font.get(), gfx::Size{lineWidth, FLT_MAX}).height,
                  gfx::sizeWithFont(c.text, font.get()).height)
            << c.name << ": wraps";
        const float last = std::ceil(gfx::lastLineWidth(c.text, font.get(), lineWidth));
        const std::vector<std::string> parts = pieces(c.text);
        std::string suffix;
        std::vector<float> suffixWidths;
        for (size_t k = parts.size(); k-- > 0;) {
            suffix = parts[k] + suffix;
            suffixWidths.push_back(width(suffix));
        }
        bool whole = false;
        for (float w : suffixWidths) whole = whole || std::abs(w - last) <= 1;
        EXPECT_TRUE(whole) << c.name << ": the last line, " << last
                           << " points wide, is no run of whole pieces";
    }
}

// A right-to-left paragraph wrapped into many lines finds its direction
// once, not once per line by scanning back to its start. The
// bidirectional algorithm, which any layout of the text must run to order
// it (FontShaping.h), reads each character a few times (its paragraph's
// direction, the whole text shaped, its line shaped), however many lines
// and paragraphs: run over the paragraph again for each line, or over the
// whole text for each paragraph, it reads each hundreds of times.
TEST_F(TextWrapping, RightToLeftParagraphLaysOutInLinearWork) {
    const gfx::Rect box{{0, 0}, {160, FLT_MAX}};
    core::Ref<gfx::BitmapContext> canvas =
        gfx::BitmapContext::create(nullptr, 160, 40, 8, 160, gfx::ColorSpace::None, gfx::AlphaInfo::Only);
    gfx::pushContext(canvas.get());  // each line shaped and drawn
    struct Work {
        gfx::TextLayoutWork layout;
        size_t bidiCharacters;
    };
    const auto workOf = [&](const std::string& text) {
        const size_t bidiBefore = gfx::shapingWorkOnThisThread().bidiCharacters;
        const gfx::TextLayoutWork layout =
            gfx::drawnLayoutWork(text, box, font.get(), gfx::LineBreakMode::WordWrap, false);
        return Work{layout, gfx::shapingWorkOnThisThread().bidiCharacters - bidiBefore};
    };
    const gfx::TextLayoutWork small = workOf(repeated("שלום עולם ", 2000)).layout;
    const Work large = workOf(repeated("שלום עולם ", 4000));
    // 100 paragraphs of 40 words, some sixteen lines each.
    const Work paragraphs = workOf(repeated(repeated("שלום עולם ", 40) + "\n", 100));
    gfx::popContext();
    EXPECT_LE(large.layout.charactersVisited, small.charactersVisited * 21 / 10);
    EXPECT_LE(large.layout.charactersVisited, 8 * 4000 * 10u);
    EXPECT_LE(large.layout.charactersShaped, 3 * 4000 * 10u);
    EXPECT_LE(large.bidiCharacters, 4 * 4000 * 10u) << "one paragraph of 40,000 characters";
    EXPECT_LE(paragraphs.bidiCharacters, 4 * 100 * 401u) << "100 paragraphs of 401 characters";
}

// A one-line label of CR LF pairs turns each pair into one blank in one
// pass, not by erasing from the middle of its string.
TEST_F(TextWrapping, OneLineLabelOfLineBreaksLaysOutInLinearWork) {
    const gfx::Rect line{{0, 0}, {FLT_MAX, 20}};
    const auto visits = [&](size_t pairs) {
        return gfx::drawnLayoutWork(repeated("ab\r\n", pairs), line, font.get(), gfx::LineBreakMode::Clip,
                                    true)
            .charactersVisited;
    };
    EXPECT_LE(visits(40000), visits(20000) * 21 / 10);
    EXPECT_LE(visits(40000), 8 * 40000 * 4u);
}

// A paragraph with no break opportunity, megabytes long, is cut into lines
// where they fill, in work proportional to its length: no line's search
// for an opportunity walks back over the lines before it.
TEST_F(TextWrapping, AParagraphWithoutABreakOpportunityLaysOutInLinearWork) {
    const gfx::Rect box{{0, 0}, {160, FLT_MAX}};
    const auto work = [&](size_t letters) {
        return gfx::drawnLayoutWork(std::string(letters, 'x'), box, font.get(), gfx::LineBreakMode::WordWrap,
                                    false);
    };
    const gfx::TextLayoutWork small = work(size_t(1) << 20);
    const gfx::TextLayoutWork large = work(size_t(2) << 20);
    EXPECT_LE(large.charactersVisited, small.charactersVisited * 21 / 10);
    EXPECT_LE(large.charactersVisited, 8 * (size_t(2) << 20));
}

// Marks stacked on one letter reach the shaper bounded: an Arabic letter
// under 100,000 marks, in a one-line label, shapes as under 30.
TEST_F(TextWrapping, MarksOnOneLetterReachTheShaperBounded) {
    const std::string letter = "\u0628";                           // beh
    const std::string word = letter + repeated("\u064E", 100000);  // fatha
    const gfx::TextLayoutWork work = gfx::drawnLayoutWork(word, gfx::Rect{{0, 0}, {FLT_MAX, 20}}, font.get(),
                                                          gfx::LineBreakMode::Clip, true);
    EXPECT_GT(work.charactersShaped, 0u);
    EXPECT_LE(work.charactersShaped, 4 * (1 + gfx::kMaxCombiningMarks));
    EXPECT_EQ(gfx::sizeWithFont(word, font.get()),
              gfx::sizeWithFont(letter + repeated("\u064E", gfx::kMaxCombiningMarks), font.get()));
}

// Marks parted by invisible characters reach the shaper bounded too: a
// letter under 40,000 pairs of a mark and each kind of invisible
// character, wrapped or on one line, hands the shaper clusters of at most
// 31 characters (a few texts of them), and measures as under the 15 pairs
// it keeps.
TEST_F(TextWrapping, MarksPartedByInvisibleCharactersReachTheShaperBounded) {
    for (const gfx::testing::PartingCharacter& parting : gfx::testing::kPartingCharacters) {
        const std::string text = gfx::testing::marksPartedBy(parting.utf8, 40000);
        for (const bool oneLine : {true, false}) {
            const gfx::TextLayoutWork work =
                gfx::drawnLayoutWork(text, gfx::Rect{{0, 0}, {oneLine ? FLT_MAX : 40, 400}}, font.get(),
                                     gfx::LineBreakMode::WordWrap, oneLine);
            EXPECT_LE(work.charactersShaped, 8 * gfx::testing::kLongestCluster) << parting.name;
        }
        EXPECT_EQ(gfx::sizeWithFont(text, font.get()),
                  gfx::sizeWithFont(gfx::testing::marksPartedBy(parting.utf8, gfx::kMaxCombiningMarks / 2),
                                    font.get()))
            << parting.name;
    }
}

TEST(CombiningMarks, ClustersKeepTheirBaseAndThirtyAttached) {
    struct Case {
        const char* name;
        std::u32string text;
        std::u32string bounded;
    };
    const std::u32string thirty(30, U'\u0301'), thirtyThai(30, U'\u0E34');
    std::u32string partedByJoiners, partedByJoinersKept;
    for (int i = 0; i < 40; ++i) partedByJoiners += U"\u0301\u200C";
    partedByJoinersKept = partedByJoiners.substr(0, 30);
    const Case cases[] = {
        {"no marks", U"Ann", U"Ann"},
        {"thirty marks stay", U"a" + thirty + U"b", U"a" + thirty + U"b"},
        {"the thirty-first goes", U"a" + thirty + U"\u0301b", U"a" + thirty + U"b"},
        {"each letter its own thirty", U"a" + thirty + U"\u0308b" + thirty, U"a" + thirty + U"b" + thirty},
        {"marks of another class count alike", U"a" + thirty + U"\u0316\u20DD", U"a" + thirty},
        {"Thai vowel marks of class zero", U"\u0E01" + thirtyThai + thirtyThai, U"\u0E01" + thirtyThai},
        {"marks with no letter", std::u32string(40, U'\u0301'), thirty},
        {"marks parted by joiners", U"a" + partedByJoiners + U"b", U"a" + partedByJoinersKept + U"b"},
        {"invisible characters alone", U"a" + std::u32string(40, U'\u200B') + U"b",
         U"a" + std::u32string(30, U'\u200B') + U"b"},
        {"soft hyphens and direction marks",
         U"a" + std::u32string(20, U'\u00AD') + std::u32string(20, U'\u200E'),
         U"a" + std::u32string(20, U'\u00AD') + std::u32string(10, U'\u200E')},
        {"a family emoji stays whole", U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",
         U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"},
        {"blanks, digits and punctuation are bases", U"a" + thirty + U" 1." + thirty,
         U"a" + thirty + U" 1." + thirty},
    };
    for (const Case& c : cases) {
        std::u32string text = c.text;
        EXPECT_EQ(gfx::boundClusters(text), c.text.size() - c.bounded.size()) << c.name;
        EXPECT_TRUE(text == c.bounded) << c.name;
    }
}

}  // namespace
