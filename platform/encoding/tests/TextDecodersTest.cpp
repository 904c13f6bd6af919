// The decoders against the web's index files (platform/encoding/indexes):
// every cell of every index decoded as its file says, each pointer the file
// leaves out as an error, and the cells where tables read from the C
// library differed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/encoding/TextDecoders.h"
#include "platform/encoding/tests/IndexFiles.h"

namespace {

using encoding::testing::gb18030FourBytes;
using encoding::testing::readIndexFile;
using encoding::testing::utf8;

// Feeds byte sequences to the decoders and compares the text with what the index files give. The
// multi-byte test walks pointers: a per-encoding function turns each into bytes, and the file, or
// a rule for cells it lacks, supplies the expected text. The single-byte and GB18030 range tests
// take their expectations from the files too, while a last table lists chosen cells by hand. All
// of them decode through one helper that looks the encoding up by name, and share one constant for
// the error character.
const std::string kFffd = "\xEF\xBF\xBD";

// An unknown name is reported and yields an empty string, so the null pointer is not dereferenced.
// EXPECT is needed here because gtest's ASSERT macros work only in functions returning void.
std::string decoded(std::string_view bytes, const char* name) {
    const encoding::TextEncoding* encoding = encoding::textEncodingNamed(name);
    EXPECT_NE(encoding, nullptr) << name;
    return encoding ? encoding::decodeText(bytes, *encoding) : std::string();
}

// Both values must fit a byte. The explicit casts are required, since a braced list refuses to
// narrow size_t to char.
std::string twoBytes(size_t lead, size_t trail) {
    return {char(lead), char(trail)};
}

// One row of the multi-byte test: an encoding, the file that describes it, and the way from a
// pointer to bytes. An encoding may have several rows, as EUC-JP does for its two character sets.
struct IndexedEncoding {
    const char* encoding;
    const char* index;
    size_t pointers;                           // how many the encoding's bytes can reach
    // Must give a complete input, including any prefix or escapes, because each pointer is decoded
    // by a call of its own.
    std::function<std::string(size_t)> bytes;  // the bytes of a pointer
    // What a pointer the index leaves out reads as, when not one U+FFFD
    // followed by an ASCII last byte read again.
    std::function<std::string(size_t)> outside = nullptr;
};

TEST(TextDecoders, EveryCellOfEveryIndexDecodesAsItsFileSays) {
    // Builds the pointer-to-bytes function for encodings with evenly sized rows. Trails below
    // split start at lowTrail, the others at highTrail, which steps over a gap: for GBK, trail 62
    // gives 0x7E and trail 63 gives 0x80, so 0x7F is skipped. A split equal to perRow means no
    // gap. The inner lambda captures by value because it outlives this call's parameters.
    auto rowsOf = [](size_t perRow, size_t firstLead, size_t lowTrail, size_t highTrail, size_t split) {
        return [=](size_t p) {
            const size_t trail = p % perRow;
            return twoBytes(firstLead + p / perRow, trail + (trail < split ? lowTrail : highTrail));
        };
    };
    const std::vector<IndexedEncoding> encodings = {
        {"shift_jis", "jis0208", 60 * 188,
         [](size_t p) {
             // Both bytes jump over a gap. Lead 30 gives 0x9F and lead 31 gives 0xE0; trail 62
             // gives 0x7E and trail 63 gives 0x80.
             const size_t lead = p / 188, trail = p % 188;
             return twoBytes(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
         },
         // The user-defined rows F0–F9 are the private-use area.
         [](size_t p) {
             // 8836 is 47 × 188, the start of lead 0xF0, and 10715 is the last cell of lead 0xF9,
             // so the rows run from U+E000 to U+E757. An empty result leaves the pointer to the
             // general error rule.
             return p >= 8836 && p <= 10715 ? utf8(char32_t(0xE000 + p - 8836)) : std::string();
         }},
        {"euc-jp", "jis0208", 94 * 94, rowsOf(94, 0xA1, 0xA1, 0xA1, 94)},
        {"euc-jp", "jis0212", 94 * 94,
         [](size_t p) { return "\x8F" + twoBytes(0xA1 + p / 94, 0xA1 + p % 94); }},
        {"iso-2022-jp", "jis0208", 94 * 94,
         [](size_t p) { return "\x1B$B" + twoBytes(0x21 + p / 94, 0x21 + p % 94) + "\x1B(B"; }},
        {"euc-kr", "euc-kr", 125 * 190, rowsOf(190, 0x81, 0x41, 0x41, 190)},
        {"gbk", "gb18030", 126 * 190, rowsOf(190, 0x81, 0x40, 0x41, 0x3F)},
        {"gb18030", "gb18030", 126 * 190, rowsOf(190, 0x81, 0x40, 0x41, 0x3F)},
        {"big5", "big5", 126 * 157, rowsOf(157, 0x81, 0x40, 0x62, 0x3F),
         // Four pointers are a letter with two marks.
         [](size_t p) -> std::string {
             // The file holds one code point per pointer, so these pairs have to be spelled out.
             // Pointer 1133 is 7 × 157 + 34, bytes 0x88 0x62, and reads as U+00CA followed by
             // U+0304.
             if (p == 1133) return "\xC3\x8A\xCC\x84";
             if (p == 1135) return "\xC3\x8A\xCC\x8C";
             if (p == 1164) return "\xC3\xAA\xCC\x84";
             if (p == 1166) return "\xC3\xAA\xCC\x8C";
             return {};
         }},
    };
    for (const IndexedEncoding& e : encodings) {
        SCOPED_TRACE(std::string(e.encoding) + " by index-" + e.index + ".txt");
        const std::map<size_t, char32_t> index = readIndexFile(e.index);
        // Stops the test when nothing was read; otherwise every cell would count as undefined and
        // the failures would point at the decoder.
        ASSERT_FALSE(index.empty());
        size_t wrong = 0;
        for (size_t pointer = 0; pointer < e.pointers && wrong < 10; ++pointer) {
            const std::string bytes = e.bytes(pointer);
            std::string expected;
            // The file comes first, then the encoding's own exceptions, and only then the error
            // rule.
            if (const auto cell = index.find(pointer); cell != index.end()) {
                expected = utf8(cell->second);
            } else if (e.outside && !e.outside(pointer).empty()) {
                expected = e.outside(pointer);
            } else {
                // Not defined: one error; a last byte that is ASCII is read again.
                const bool escaped = bytes[0] == '\x1B';
                // In the escaped form the opening escape fills bytes 0 to 2 and the pair bytes 3
                // and 4, so the trail is at 4, not at the end, where the closing escape stands.
                const char last = bytes[escaped ? 4 : bytes.size() - 1];
                // The cast matters where char is signed: 0xA1 would be negative and pass for
                // ASCII. An undefined GBK cell with trail 0x40 is expected as U+FFFD and then "@",
                // while ISO-2022-JP consumes both bytes of the pair.
                expected =
                    kFffd + (static_cast<unsigned char>(last) < 0x80 && !escaped ? std::string(1, last) : "");
            }
            const std::string text = decoded(bytes, e.encoding);
            EXPECT_EQ(text, expected) << "pointer " << pointer;
            if (text != expected) ++wrong;  // ten are enough to show a fault
        }
    }
}

TEST(TextDecoders, EverySingleByteEncodingReadsItsIndex) {
    // Name and file are listed apart because iso-8859-8-i reads the index of iso-8859-8.
    const std::pair<const char*, const char*> encodings[] = {
        {"ibm866", "ibm866"},
        {"iso-8859-2", "iso-8859-2"},
        {"iso-8859-3", "iso-8859-3"},
        {"iso-8859-4", "iso-8859-4"},
        {"iso-8859-5", "iso-8859-5"},
        {"iso-8859-6", "iso-8859-6"},
        {"iso-8859-7", "iso-8859-7"},
        {"iso-8859-8", "iso-8859-8"},
        {"iso-8859-8-i", "iso-8859-8"},
        {"iso-8859-10", "iso-8859-10"},
        {"iso-8859-13", "iso-8859-13"},
        {"iso-8859-14", "iso-8859-14"},
        {"iso-8859-15", "iso-8859-15"},
        {"iso-8859-16", "iso-8859-16"},
        {"koi8-r", "koi8-r"},
        {"koi8-u", "koi8-u"},
        {"macintosh", "macintosh"},
        {"windows-874", "windows-874"},
        {"windows-1250", "windows-1250"},
        {"windows-1251", "windows-1251"},
        {"windows-1252", "windows-1252"},
        {"windows-1253", "windows-1253"},
        {"windows-1254", "windows-1254"},
        {"windows-1255", "windows-1255"},
        {"windows-1256", "windows-1256"},
        {"windows-1257", "windows-1257"},
        {"windows-1258", "windows-1258"},
        {"x-mac-cyrillic", "x-mac-cyrillic"},
    };
    for (const auto& [name, indexName] : encodings) {
        SCOPED_TRACE(name);
        const std::map<size_t, char32_t> index = readIndexFile(indexName);
        ASSERT_FALSE(index.empty());
        std::string allBytes, expected;
        // Pointers 0 to 127 stand for bytes 0x80 to 0xFF. They are decoded in one string, so each
        // undefined byte must give exactly one U+FFFD and leave its neighbours alone.
        for (size_t pointer = 0; pointer < 128; ++pointer) {
            allBytes += char(0x80 + pointer);
            const auto cell = index.find(pointer);
            expected += cell != index.end() ? utf8(cell->second) : kFffd;
        }
        EXPECT_EQ(decoded(allBytes, name), expected);
    }
}

// GB18030's four-byte characters: each range's first and last pointer (the
// Basic Multilingual Plane's end at pointer 39419, the last range's at
// U+10FFFF), the one pointer outside the ranges, and those between and past.
TEST(TextDecoders, GB18030FourByteRangesReadAsTheirFileSays) {
    // This file has the same two columns, but a line here means the first pointer and first code
    // point of a whole range.
    const std::map<size_t, char32_t> ranges = readIndexFile("gb18030-ranges");
    ASSERT_FALSE(ranges.empty());
    for (auto range = ranges.begin(); range != ranges.end(); ++range) {
        const auto next = std::next(range);
        // A range ends just before the next one starts, capped at 39419 because the pointers from
        // 39420 to 188999 belong to no character. The final range starts at pointer 189000 with
        // U+10000, so U+10FFFF is at 189000 + 1048575 = 1237575.
        const size_t last = next == ranges.end() ? 1237575 : std::min<size_t>(next->first, 39420) - 1;
        SCOPED_TRACE("range from pointer " + std::to_string(range->first));
        // Pointer 7457 does not follow its range's arithmetic, so both ends are skipped when they
        // fall on it; it is checked by itself after the loop.
        if (range->first != 7457) {
            EXPECT_EQ(decoded(gb18030FourBytes(range->first), "gb18030"), utf8(range->second));
        }
        if (last != 7457) {
            EXPECT_EQ(decoded(gb18030FourBytes(last), "gb18030"),
                      utf8(char32_t(range->second + last - range->first)));
        }
    }
    EXPECT_EQ(decoded(gb18030FourBytes(7457), "gb18030"), utf8(0xE7C7));
    // The first pointer past the Basic Multilingual Plane, the last one before U+10000, and the
    // first past U+10FFFF. The four bytes are well formed in each case, and together give a single
    // U+FFFD.
    for (size_t outside : {39420, 188999, 1237576})
        EXPECT_EQ(decoded(gb18030FourBytes(outside), "gb18030"), kFffd) << "pointer " << outside;
}

// The cells the C library's converters answered otherwise.
TEST(TextDecoders, CellsTheCLibraryReadOtherwise) {
    const struct Case {
        const char* what;
        const char* encoding;
        std::string bytes;
        char32_t codePoint;  // 0: not defined
    } cases[] = {
        {"Big5 F9FE is the half-width black square", "big5", "\xF9\xFE", 0xFFED},
        {"Big5 control pictures", "big5", "\xA3\xC0", 0x2400},
        {"Big5 control pictures' last", "big5", "\xA3\xE0", 0x2421},
        {"Big5 Hong Kong character with a second code", "big5", "\x8E\x69", 0x7BB8},
        {"GB18030 vertical comma in four bytes", "gb18030", "\x84\x31\x82\x36", 0xFE10},
        {"GB18030 vertical ellipsis in four bytes", "gb18030", "\x84\x31\x83\x35", 0xFE19},
        {"GB18030 CJK ideograph in four bytes", "gb18030", "\x82\x35\x90\x37", 0x9FB4},
        {"EUC-KR A2E8 is not defined", "euc-kr", "\xA2\xE8", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error is expected as U+FFFD alone, which holds only if an undefined case ends in a
        // non-ASCII byte, as 0xE8 does; an ASCII one would be read again.
        EXPECT_EQ(decoded(c.bytes, c.encoding), c.codePoint != 0 ? utf8(c.codePoint) : kFffd);
    }
}

}  // namespace
