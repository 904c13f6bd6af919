// The encoders against the web's index files (platform/encoding/indexes):
// every code point of every index written as the bytes of the pointer the
// encoder's rule picks from the file (the first; Shift_JIS past its
// pointers 8272–8835, Big5 past its Hong Kong rows and the last for six),
// each one an encoding cannot hold as "&#N;", and the characters the rules
// single out.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/encoding/EncodingIndexes.h"
#include "platform/encoding/TextEncoders.h"
#include "platform/encoding/tests/IndexFiles.h"

namespace {

using encoding::testing::gb18030FourBytes;
using encoding::testing::readIndexFile;
using encoding::testing::utf8;

// Encodes UTF-8 text and compares the bytes with those worked out from the index files. The
// multi-byte test first reduces a file to one pointer per code point by the encoder's rule, then
// goes through the file again, expecting that pointer's bytes or a decimal reference. Further
// tests cover the single-byte encodings, GB18030's four-byte ranges, and a hand-written table of
// special characters and ISO-2022-JP escapes. All encoding goes through this one helper, which
// reports an unknown name and returns an empty string.
std::string encodedIn(const std::string& text, const char* name) {
    const encoding::TextEncoding* encoding = encoding::textEncodingNamed(name);
    EXPECT_NE(encoding, nullptr) << name;
    return encoding ? encoding::encodeText(text, *encoding) : std::string();
}

// The number is decimal whatever the code point: U+02D8 gives "&#728;".
std::string reference(char32_t codePoint) {
    return "&#" + std::to_string(uint32_t(codePoint)) + ";";
}

std::string bytePair(size_t lead, size_t trail) {
    return {char(lead), char(trail)};
}

// One row of the index test. Which pointers may be written is kept apart from how a pointer
// becomes bytes, since several encodings share a file but not its usable part.
struct EncodedIndex {
    const char* encoding;
    const char* index;
    // A code point found only at pointers this refuses is expected as a reference.
    std::function<bool(size_t)> kept;          // the pointers the encoder picks from
    std::function<std::string(size_t)> bytes;  // the bytes of a pointer
    bool lastOfSix = false;                    // Big5: six code points take their last pointer
};

TEST(TextEncoders, EveryCodePointOfEveryIndexIsWrittenAsItsRulePicks) {
    const auto all = [](size_t) { return true; };
    // The same row arithmetic as in the decoders' test, so that both directions are held to one
    // mapping. For Big5, trail 62 gives 0x7E and trail 63 gives 0xA1.
    const auto rows = [](size_t perRow, size_t firstLead, size_t lowTrail, size_t highTrail, size_t split) {
        return [=](size_t p) {
            const size_t trail = p % perRow;
            return bytePair(firstLead + p / perRow, trail + (trail < split ? lowTrail : highTrail));
        };
    };
    // The bounds follow from the row sizes. Shift_JIS pointers 8272 to 8835 are rows 44 to 46,
    // leads 0xED and 0xEE with 188 cells each up to 47 × 188. EUC-JP and ISO-2022-JP reach only 94
    // × 94 = 8836 pointers of the same file. Big5 starts at lead 0xA1, pointer 32 × 157 = 5024.
    const EncodedIndex encodings[] = {
        {"shift_jis", "jis0208", [](size_t p) { return p < 8272 || p > 8835; },
         [](size_t p) {
             // Pointer 10716 is lead 57, trail 0, which gives 0xFA 0x40, the bytes the
             // hand-written table expects for U+2170.
             const size_t lead = p / 188, trail = p % 188;
             return bytePair(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
         }},
        {"euc-jp", "jis0208", [](size_t p) { return p < 94 * 94; }, rows(94, 0xA1, 0xA1, 0xA1, 94)},
        {"iso-2022-jp", "jis0208", [](size_t p) { return p < 94 * 94; },
         [](size_t p) { return "\x1B$B" + bytePair(0x21 + p / 94, 0x21 + p % 94) + "\x1B(B"; }},
        {"euc-kr", "euc-kr", all, rows(190, 0x81, 0x41, 0x41, 190)},
        {"gbk", "gb18030", all, rows(190, 0x81, 0x40, 0x41, 0x3F)},
        {"gb18030", "gb18030", all, rows(190, 0x81, 0x40, 0x41, 0x3F)},
        {"big5", "big5", [](size_t p) { return p >= (0xA1 - 0x81) * 157; }, rows(157, 0x81, 0x40, 0x62, 0x3F),
         true},
    };
    for (const EncodedIndex& e : encodings) {
        SCOPED_TRACE(std::string(e.encoding) + " by index-" + e.index + ".txt");
        const std::map<size_t, char32_t> index = readIndexFile(e.index);
        // An empty index would leave the loops below nothing to compare, and the test would pass
        // without checking anything.
        ASSERT_FALSE(index.empty());
        // Each code point's pointer by the rule, from the file.
        std::map<char32_t, size_t> picked;
        // The map iterates in ascending pointer order, which is what makes "first" and "last"
        // meaningful here: try_emplace leaves an earlier pointer in place, while assignment
        // overwrites it.
        for (const auto& [pointer, codePoint] : index) {
            if (!e.kept(pointer)) continue;
            // Only rows with lastOfSix set reach these six code points, so in the other encodings
            // the same characters take their first pointer.
            const bool last =
                e.lastOfSix && (codePoint == 0x2550 || codePoint == 0x255E || codePoint == 0x2561 ||
                                codePoint == 0x256A || codePoint == 0x5341 || codePoint == 0x5345);
            if (last)
                picked[codePoint] = pointer;  // the file is in pointer order
            else
                picked.try_emplace(codePoint, pointer);
        }
        size_t wrong = 0;
        // Goes over the whole file, refused pointers included. A duplicate is therefore tried
        // again and must still give the picked pointer's bytes, not those of its own cell.
        for (const auto& [pointer, codePoint] : index) {
            if (wrong >= 10) break;  // ten are enough to show a fault
            const auto rule = picked.find(codePoint);
            std::string expected = rule != picked.end() ? e.bytes(rule->second) : reference(codePoint);
            // GB18030 writes the code points its two-byte rows do not hold in four bytes.
            if (rule == picked.end() && std::string(e.encoding) == "gb18030") continue;
            // The shared file places the euro sign at 0xA2 0xE3, which gb18030 writes, so GBK
            // needs its expectation replaced.
            if (std::string(e.encoding) == "gbk" && codePoint == 0x20AC) expected = "\x80";  // GBK's own byte
            // Each code point is a text of its own, which is why the ISO-2022-JP row expects both
            // the opening escape and the return to ASCII every time.
            const std::string bytes = encodedIn(utf8(codePoint), e.encoding);
            // std::hex stays in force on the stream, so std::dec is needed before the pointer.
            EXPECT_EQ(bytes, expected)
                << "U+" << std::hex << uint32_t(codePoint) << " at pointer " << std::dec << pointer;
            if (bytes != expected) ++wrong;
        }
    }
}

TEST(TextEncoders, EverySingleByteEncodingWritesItsIndex) {
    // Each name serves both as the encoding's label and as the name of its index file.
    for (const char* name : encoding::index::kSingleByteNames) {
        SCOPED_TRACE(name);
        const std::map<size_t, char32_t> index = readIndexFile(name);
        ASSERT_FALSE(index.empty());
        std::string text, expected;
        // The whole index is encoded as one text. This relies on no code point standing twice in a
        // file, as each is expected to return to its own byte.
        for (const auto& [pointer, codePoint] : index) {
            text += utf8(codePoint);
            expected += char(0x80 + pointer);
        }
        // ASCII as itself; € and 😀 in the encoding's own byte, else as references.
        text += "A" + utf8(0x20AC) + utf8(0x1F600);
        expected += "A";
        // The reference is the default, replaced by a byte when the file has the euro sign:
        // windows-1252 has it at pointer 0, so 0x80 is expected.
        std::string euro = "&#8364;";
        for (const auto& [pointer, codePoint] : index)
            if (codePoint == 0x20AC) euro = std::string(1, char(0x80 + pointer));
        expected += euro + "&#128512;";
        EXPECT_EQ(encodedIn(text, name), expected);
    }
    // This label has no index of its own name in the decoders' table either, so one letter stands
    // for it: U+05D0, at pointer 0x60, is byte 0xE0.
    EXPECT_EQ(encodedIn("\xD7\x90", "iso-8859-8-i"), "\xE0") << "iso-8859-8's bytes";
}

// GB18030's four-byte characters: each range's first code point written as
// its first pointer, and the last one before the next range as its last.
TEST(TextEncoders, GB18030WritesItsRangesInFourBytes) {
    const std::map<size_t, char32_t> ranges = readIndexFile("gb18030-ranges");
    ASSERT_FALSE(ranges.empty());
    for (auto range = ranges.begin(); range != ranges.end(); ++range) {
        SCOPED_TRACE("range from pointer " + std::to_string(range->first));
        const auto next = std::next(range);
        EXPECT_EQ(encodedIn(utf8(range->second), "gb18030"), gb18030FourBytes(range->first));
        // The final range has no successor to measure its end by; its last character, U+10FFFF, is
        // in the table of the next test.
        if (next == ranges.end()) continue;
        const size_t last = next->first - 1;
        // Pointer 7457 belongs to U+E7C7, so counting on from the range's start would give the
        // wrong code point for its end.
        if (range->first <= 7457 && 7457 <= last) continue;  // the range U+E7C7 interrupts
        const char32_t lastCodePoint = char32_t(range->second + last - range->first);
        // The range before U+10000 really ends at U+FFFF, pointer 39419, but the next one begins
        // at 189000. Counting to 188999 would give a code point far above U+FFFF, which has other
        // bytes, so that end is left out.
        if (lastCodePoint <= 0xFFFF) {
            EXPECT_EQ(encodedIn(utf8(lastCodePoint), "gb18030"), gb18030FourBytes(last));
        }
    }
}

// The characters the encoders' rules single out, and what has no encoder.
TEST(TextEncoders, TheRulesSingledOut) {
    // The three minus sign cases show one pointer, 60, in three forms: 0x81 0x7C in Shift_JIS,
    // 0xA1 0xDD in EUC-JP and 0x21 0x5D, written "!]", in ISO-2022-JP. The gb18030 bytes for
    // U+E7C7 come to 5 × 1260 + 115 × 10 + 7 = 7457.
    const struct Case {
        const char* what;
        const char* encoding;
        // A hex escape takes in every hex digit after it, so a literal is split where a letter
        // such as "b" follows one. Strings built this way also end at the first zero byte, so a
        // case with U+0000 would need an explicit length.
        std::string text;
        // Compared as a whole, escapes included, so a needless switch fails too: two katakana in a
        // row share one opening escape, and a reference after the yen sign stays in Roman until
        // the closing one.
        std::string bytes;
    } cases[] = {
        {"Shift_JIS: yen sign and overline as 0x5C and 0x7E", "shift_jis", "\xC2\xA5\xE2\x80\xBE",
         "\x5C\x7E"},
        {"Shift_JIS: U+0080 as itself", "shift_jis", "\xC2\x80", "\x80"},
        {"Shift_JIS: half-width katakana in one byte", "shift_jis", "\xEF\xBD\xA1\xEF\xBE\x9F", "\xA1\xDF"},
        {"Shift_JIS: minus sign as the full-width hyphen-minus", "shift_jis", "\xE2\x88\x92", "\x81\x7C"},
        {"Shift_JIS: an IBM extension in its own row, not the NEC-selected one", "shift_jis", "\xE2\x85\xB0",
         "\xFA\x40"},
        {"Shift_JIS: private use is not written", "shift_jis", "\xEE\x80\x80", "&#57344;"},
        {"EUC-JP: yen sign, overline, katakana", "euc-jp", "\xC2\xA5\xE2\x80\xBE\xEF\xBD\xA1",
         "\x5C\x7E\x8E\xA1"},
        {"EUC-JP: minus sign", "euc-jp", "\xE2\x88\x92", "\xA1\xDD"},
        {"EUC-JP: JIS X 0212 is read, never written", "euc-jp", "\xCB\x98", "&#728;"},
        {"GBK: the euro sign as 0x80", "gbk", "\xE2\x82\xAC", "\x80"},
        {"gb18030: the euro sign in its index", "gb18030", "\xE2\x82\xAC", "\xA2\xE3"},
        {"gb18030: four bytes in the Basic Multilingual Plane", "gb18030", "\xC2\x80", "\x81\x30\x81\x30"},
        {"gb18030: the one pointer outside the ranges", "gb18030", "\xEE\x9F\x87", "\x81\x35\xF4\x37"},
        {"gb18030: beyond the Basic Multilingual Plane", "gb18030", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\x90\x30\x81\x30\xE3\x32\x9A\x35"},
        {"gb18030: a private-use character its rows now give another", "gb18030", "\xEE\x9E\x8D", "\xA6\xD9"},
        {"GBK: no four-byte characters", "gbk", "\xC2\x80", "&#128;"},
        {"Big5: a Hong Kong character is not written", "big5", "\xE4\x8F\xB0", "&#17392;"},
        {"Big5: box drawing takes its last pointer", "big5", "\xE2\x95\x90", "\xF9\xF9"},
        {"Big5: and so do two ideographs", "big5", "\xE5\x8D\x81\xE5\x8D\x85", "\xA4\x51\xA4\xCA"},
        {"EUC-KR: a Hangul syllable", "euc-kr", "\xEA\xB0\x80", "\xB0\xA1"},
        {"x-user-defined: its private-use range as the upper bytes", "x-user-defined", "\xEF\x9E\x80\xC3\xA9",
         "\x80&#233;"},
        {"ISO-2022-JP: yen sign in Roman, which holds ASCII but \\ and ~", "iso-2022-jp",
         "a\xC2\xA5"
         "b~",
         "a\x1B(J\x5C"
         "b\x1B(B~"},
        {"ISO-2022-JP: back to ASCII for an ASCII letter and at the end", "iso-2022-jp",
         "\xE3\x81\x82"
         "a\xE3\x81\x82",
         "\x1B$B$\"\x1B(Ba\x1B$B$\"\x1B(B"},
        {"ISO-2022-JP: a reference in ASCII", "iso-2022-jp", "\xE3\x81\x82\xC3\xA9", "\x1B$B$\"\x1B(B&#233;"},
        {"ISO-2022-JP: a reference in Roman stays there", "iso-2022-jp", "\xC2\xA5\xC3\xA9",
         "\x1B(J\x5C&#233;\x1B(B"},
        {"ISO-2022-JP: half-width katakana as full-width", "iso-2022-jp", "\xEF\xBD\xB1\xEF\xBE\x9F",
         "\x1B$B%\"!,\x1B(B"},
        {"ISO-2022-JP: minus sign", "iso-2022-jp", "\xE2\x88\x92", "\x1B$B!]\x1B(B"},
        {"ISO-2022-JP: the shift and escape bytes are not written", "iso-2022-jp", "\x0E\x1B",
         "&#65533;&#65533;"},
        {"UTF-16 has no encoder: UTF-8", "utf-16le", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"UTF-8 as it stands", "utf-8", "\xE3\x81\x82\xF0\x9F\x98\x80", "\xE3\x81\x82\xF0\x9F\x98\x80"},
        {"ill-formed UTF-8 read as U+FFFD", "windows-1252",
         "a\xFF"
         "b",
         "a&#65533;b"},
        {"and as U+FFFD in UTF-8", "utf-8", "a\xC3", "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodedIn(c.text, c.encoding), c.bytes);
    }
    // The lookup result is dereferenced directly, so these lists may hold only names
    // textEncodingNamed knows.
    for (const char* name : {"utf-16be", "utf-16le", "replacement"})
        EXPECT_FALSE(encoding::hasEncoder(*encoding::textEncodingNamed(name))) << name;
    // A sample of the kinds: UTF-8 itself, single-byte, multi-byte, and ISO-2022-JP with its
    // escapes.
    for (const char* name :
         {"utf-8", "windows-1252", "shift_jis", "iso-2022-jp", "koi8-r", "gb18030", "big5", "euc-kr"})
        EXPECT_TRUE(encoding::hasEncoder(*encoding::textEncodingNamed(name))) << name;
}

}  // namespace
