#pragma once
// The web's encoding indexes as constant tables: pointer → code point, 0
// where an index has no code point (no index maps a pointer to U+0000).
// Written by scripts/encoding-tables.py from the index files in
// platform/encoding/indexes (the Encoding Standard's, with their licence);
// read only by the decoders and encoders (TextDecoders.cpp,
// TextEncoders.cpp) and their tests. Constant data: any thread, nothing to
// set up.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace encoding::index {

// The upper halves (bytes 0x80–0xFF) of the single-byte encodings, in this
// order (iso-8859-8-i reads iso-8859-8's).
inline constexpr const char* kSingleByteNames[] = {
    "ibm866",       "iso-8859-2",   "iso-8859-3",     "iso-8859-4",   "iso-8859-5",   "iso-8859-6",
    "iso-8859-7",   "iso-8859-8",   "iso-8859-10",    "iso-8859-13",  "iso-8859-14",  "iso-8859-15",
    "iso-8859-16",  "koi8-r",       "koi8-u",         "macintosh",    "windows-874",  "windows-1250",
    "windows-1251", "windows-1252", "windows-1253",   "windows-1254", "windows-1255", "windows-1256",
    "windows-1257", "windows-1258", "x-mac-cyrillic",
};
inline constexpr size_t kSingleByteCount = sizeof kSingleByteNames / sizeof kSingleByteNames[0];
extern const char16_t kSingleByte[kSingleByteCount][128];

// A single-byte encoding's upper half (bytes 0x80–0xFF), or null for any
// other name.
const char16_t* upperBytesOf(std::string_view encoding);

// JIS X 0208 with its extensions (Shift_JIS, EUC-JP, ISO-2022-JP): 94 a row.
extern const char16_t kJis0208[94 * 94 + 94 * 26];
// JIS X 0212 (EUC-JP's three-byte characters): 94 a row.
extern const char16_t kJis0212[94 * 94];
// EUC-KR (KS X 1001 with the further Hangul syllables): 190 a row.
extern const char16_t kEucKr[125 * 190];
// GB18030's two-byte characters: 190 a row.
extern const char16_t kGb18030[126 * 190];
// Big5 with the Hong Kong characters: 157 a row; some past the Basic
// Multilingual Plane.
extern const char32_t kBig5[126 * 157];

// GB18030's four-byte characters within the Basic Multilingual Plane: from
// each range's first pointer on, consecutive code points, up to the next
// range's pointer.
struct Gb18030Range {
    uint32_t pointer;
    char32_t codePoint;
};
extern const Gb18030Range kGb18030Ranges[207];

}  // namespace encoding::index
