#pragma once
// Pages and style sheets read in the charset they declare, as UTF-8 for the
// layout engine, the way browsers read them.
//
//   DecodedText page = decodePage(body, charsetOfContentType("text/html; charset=Shift_JIS"));
//   page.text     // the page in UTF-8
//   page.charset  // "shift_jis"
//
// A page: a byte-order mark first (UTF-8, UTF-16LE, UTF-16BE; it is
// dropped), then the transport's charset (the HTTP Content-Type), then a
// `<meta charset>` or `<meta http-equiv="Content-Type" content="…;
// charset=…">` found by the prescan of the first kMetaScanBytes bytes
// (which passes over comments and other tags' attributes), then the first
// such declaration the parser meets later in the page (the page is read
// again in it: the text of script, style, title, textarea and the like is
// not markup there), then UTF-8 when the bytes are UTF-8, else
// windows-1252 (what browsers in most locales take for an unlabelled page;
// `unlabelledLegacy` says so, for the log). A
// style sheet: a byte-order mark, the transport's charset, an
// `@charset "…";` at its very start, the page's encoding, then UTF-8.
//
// Every label browsers know names one of their 40 encodings (canonicalCharset;
// the decoders are in TextDecoders.h). A declaration naming anything else
// is passed over as if absent (and named in `unsupported`), so the next
// source decides. A meta naming UTF-16 means UTF-8 (the meta was read as
// ASCII), one naming x-user-defined windows-1252. Bytes the encoding does
// not define become U+FFFD; the result is always well-formed UTF-8, without
// a byte-order mark.
//
// Pure functions; any thread. Running out of memory throws std::bad_alloc.
#include <cstddef>
#include <string>
#include <string_view>

namespace web {

inline constexpr size_t kMetaScanBytes = 1024;

struct DecodedText {
    std::string text;         // UTF-8
    std::string charset;      // the encoding it was read as, by its lowercase name ("utf-8", "shift_jis")
    std::string unsupported;  // the first declared charset that could not be used, or ""
    bool unlabelledLegacy = false;  // nothing declared, not UTF-8: read as windows-1252
};

// The `charset` parameter of a Content-Type value, unquoted ("" for none).
std::string charsetOfContentType(std::string_view contentType);

// The lowercase name of the encoding a charset label names ("latin1" →
// "windows-1252", "ks_c_5601-1987" → "euc-kr", "iso-2022-kr" →
// "replacement"), or "" for a label no encoding has. Blanks around the
// label and its letters' case do not count.
std::string canonicalCharset(std::string_view label);

DecodedText decodePage(std::string_view bytes, std::string_view transportCharset);
// `pageCharset`: the encoding the page was read as (DecodedText::charset).
DecodedText decodeStyleSheet(std::string_view bytes, std::string_view transportCharset,
                             std::string_view pageCharset);

}  // namespace web
