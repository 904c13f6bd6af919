#pragma once
// The web's text encodings and their decoders: bytes of a page or style
// sheet in one of them become well-formed UTF-8, each byte sequence the
// encoding does not define one U+FFFD, decoded the way browsers decode them
// (the web's own definitions of each encoding, which differ from older
// tables: its Shift_JIS keeps `~` and `\` as ASCII, its EUC-KR holds every
// Hangul syllable, its Big5 the Hong Kong characters; docs/web.md).
//
//   const web::TextEncoding* sjis = web::textEncodingNamed("shift_jis");
//   std::string text = web::decodeText("\x82\xA0 ~", *sjis);  // "あ ~"
//
// The multi-byte encodings' tables (and the single-byte ones' 128 upper
// bytes) are read once per process, when first needed, from the C library's
// iconv converters (glibc's gconv modules, part of libc6), with the
// corrections the web's definitions make to them; the decoders themselves,
// and so what becomes of bytes an encoding does not define, are our own.
//
// Pure functions; any thread. Running out of memory throws std::bad_alloc
// (a table half-read is never kept).
#include <string>
#include <string_view>

namespace web {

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
    TextDecoderKind kind;
};

// The encoding called `name` (its exact lowercase name, "replacement"
// included, which no label names), or null.
const TextEncoding* textEncodingNamed(std::string_view name);

// Whether the C library has the converter the encoding's table is read
// from (true for those whose decoder needs none).
bool textEncodingAvailable(const TextEncoding& encoding);

// `bytes` (without a byte-order mark: the caller sniffs it) as UTF-8.
std::string decodeText(std::string_view bytes, const TextEncoding& encoding);

}  // namespace web
