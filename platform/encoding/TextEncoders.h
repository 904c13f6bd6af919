#pragma once
// Encoders of the web's text encodings: UTF-8 text as the bytes of one of
// them, each character the encoding cannot hold written as "&#N;" (N its
// code point in decimal), as browsers encode what a form sends. Each
// encoder is the web's own (the first pointer an index gives a code point;
// Shift_JIS leaves out the index's pointers 8272–8835, Big5 its Hong Kong
// rows and takes the last pointer of six code points; ¥ and ‾ are the
// Japanese encodings' 0x5C and 0x7E, U+2212 their U+FF0D), over the same
// compiled-in indexes as the decoders (TextDecoders.h).
//
//   const encoding::TextEncoding* sjis = encoding::textEncodingNamed("shift_jis");
//   encoding::encodeText("あ€", *sjis);  // "\x82\xA0&#8364;"
//
// ISO-2022-JP switches by its escapes between ASCII, JIS X 0201 Roman (for
// ¥ and ‾) and JIS X 0208 (half-width katakana as their full-width
// letters), and ends in ASCII. Every encoding has an encoder but UTF-16BE
// and UTF-16LE (a form sends those as UTF-8) and replacement: those give
// UTF-8. A multi-byte encoding's lookup from code point to pointer is made
// on its first use (a sorted table of its index, constant afterwards).
//
// Pure functions; any thread. Running out of memory throws std::bad_alloc.
#include <string>
#include <string_view>

#include "platform/encoding/TextDecoders.h"

namespace encoding {

// Whether `encoding` has an encoder of its own (above).
bool hasEncoder(const TextEncoding& encoding);

// `text` (UTF-8; an ill-formed sequence read as U+FFFD) in `encoding`; in
// UTF-8 for an encoding without an encoder.
std::string encodeText(std::string_view text, const TextEncoding& encoding);

}  // namespace encoding
