#pragma once
// Pages and style sheets read in the charset they declare, as UTF-8 for the
// layout engine. Conversion goes through the C library's iconv.
//
//   DecodedText page = decodePage(body, charsetOfContentType("text/html; charset=ISO-8859-1"));
//   page.text     // "Café crème" in UTF-8
//   page.charset  // "windows-1252"
//
// A page: the transport's charset (the HTTP Content-Type) first, then a
// byte-order mark, then a `<meta charset>` or `<meta http-equiv=
// "Content-Type" content="…; charset=…">` in the first kMetaScanBytes bytes,
// then UTF-8. A style sheet: the transport's charset, a byte-order mark, an
// `@charset "…";` at its very start, the page's charset, then UTF-8.
//
// Read: UTF-8; UTF-16 (LE and BE); Windows-1252, also for the labels
// ISO-8859-1, Latin-1 and US-ASCII (a superset whose 0x80–0x9F are
// printable); ISO-8859-2 to -16; Windows-1250 to -1258; KOI8-R and -U;
// Shift_JIS, EUC-JP, EUC-KR, GBK, GB18030 and Big5. A declaration naming
// anything else is passed over as if absent (and named in `unsupported`),
// so the next source decides. A meta naming UTF-16 means UTF-8 (the meta
// was read as ASCII). Bytes the charset does not define become U+FFFD; the
// result is always well-formed UTF-8, without a byte-order mark.
//
// Pure functions; any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace web {

inline constexpr size_t kMetaScanBytes = 1024;

struct DecodedText {
    std::string text;         // UTF-8
    std::string charset;      // what it was read as, a canonical lowercase name ("utf-8", "windows-1252")
    std::string unsupported;  // the first declared charset that could not be used, or ""
};

// The `charset` parameter of a Content-Type value, unquoted ("" for none).
std::string charsetOfContentType(std::string_view contentType);

// The canonical name of a charset label ("latin1" → "windows-1252"), or ""
// for one that is not read.
std::string canonicalCharset(std::string_view label);

DecodedText decodePage(std::string_view bytes, std::string_view transportCharset);
DecodedText decodeStyleSheet(std::string_view bytes, std::string_view transportCharset,
                             std::string_view pageCharset);

}  // namespace web
