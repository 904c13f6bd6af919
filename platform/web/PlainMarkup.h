#pragma once
// Internal to platform/web (HtmlLimits.cpp): a quick scan of plain markup,
// which spares most pages the checking parse.
//
// Plain markup is markup whose tree the parser builds exactly as written:
// an explicit `html`, `head` (title, style, meta, link and base only) and
// `body`; in the body only the common block, inline and form elements
// this scanner knows (a select with only options and groups inside, each
// closed, text only in an option), each closed by its own end tag in order (void ones
// aside), none where the parser would close or move another (no block
// inside `p` or a heading, `li` only in a list, no `a` in an `a`, no form
// or button in its own kind); comments, whitespace outside the body, a
// doctype first. Anything else (tables, scripts, an unknown or misnested
// tag, a NUL byte, an odd comment, an attribute the scan reports written
// with a character reference, ...) makes the scan give up, and the parse
// decides.
//
// For plain markup the scan gives what the parse would: the element count
// and depth exactly, the style references and cut points
// (htmlWithinLimits), and bounds the parse cannot exceed: the runs of text
// laid out (each character reference may split a word: two more; the
// title's and style sheets' text is none) and the memory the parse would
// take.
//
// Pure function; any thread.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/web/HtmlLimits.h"

namespace web {

struct PlainMarkupScan {
    int elements = 0;
    int depth = 0;
    long textRunsAtMost = 0;
    size_t parseBytesAtMost = 0;
    std::vector<StyleReference> styles;
    std::vector<size_t> cuts;
    std::vector<LongOptionText> longOptions;
};

// The scan of `html`, or nullopt when it is not plain markup.
std::optional<PlainMarkupScan> scanPlainMarkup(std::string_view html);

// Where the raw text of element `name` (a title, style, script…) from
// `from` ends, as the tokenizer finds its end tag: at "</name" (any case)
// then a blank, '/' or '>'; npos when it runs to the end of `html`.
size_t rawTextEndIn(std::string_view html, size_t from, std::string_view name);

}  // namespace web
