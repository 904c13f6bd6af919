#pragma once
// The web's text encodings and their decoders: bytes of a page or style
// sheet in one of them become well-formed UTF-8, each byte sequence the
// encoding does not define one U+FFFD, decoded the way browsers decode them
// (the web's own definitions of each encoding, which differ from older
// tables: its Shift_JIS keeps `~` and `\` as ASCII, its EUC-KR holds every
// Hangul syllable, its Big5 the Hong Kong characters; docs/web.md). The web
// view reads pages with them, the vCard reader its Windows-1252 values.
//
//   const encoding::TextEncoding* sjis = encoding::textEncodingNamed("shift_jis");
//   std::string text = encoding::decodeText("\x82\xA0 ~", *sjis);  // "あ ~"
//
// The tables are the web's encoding indexes compiled in (EncodingIndexes.h,
// written from the index files in platform/encoding/indexes): constant
// data, so no answer depends on the C library and the first use of an
// encoding sets nothing up.
//
// Pure functions; any thread. Running out of memory throws std::bad_alloc.
#include <string>
#include <string_view>

namespace encoding {

enum class TextDecoderKind {
    Utf8,
    Utf16Be,
    Utf16Le,
    SingleByte,  // a table of the 128 upper bytes
    Gb18030,     // also GBK
    Big5,        // with the Hong Kong supplement
    EucJp,
    Iso2022Jp,
    ShiftJis,      // with Windows' extensions
    EucKr,         // with Windows' extended Hangul
    Replacement,   // any bytes at all: one U+FFFD
    XUserDefined,  // the upper bytes to U+F780…U+F7FF
};

struct TextEncoding {
    std::string_view name;  // lowercase ("shift_jis", "windows-1252", "replacement")
    // Its name as the web writes it ("Shift_JIS", "windows-1252", "UTF-8"):
    // what a form's `_charset_` field sends.
    std::string_view webName;
    TextDecoderKind kind;
};

// The encoding called `name` (its exact lowercase name, "replacement"
// included, which no label names), or null.
const TextEncoding* textEncodingNamed(std::string_view name);

// `bytes` (without a byte-order mark: the caller sniffs it) as UTF-8.
std::string decodeText(std::string_view bytes, const TextEncoding& encoding);

// True when `bytes` are well-formed UTF-8 (UTF-8's decoder finds no error),
// apart from a sequence their end cuts short (bytes cut off mid-letter).
bool isUtf8(std::string_view bytes);

}  // namespace encoding
