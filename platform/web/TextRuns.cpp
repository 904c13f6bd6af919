// The runs of text the layout engine is given, at most (TextRuns.h).
#include "platform/web/TextRuns.h"

#include "platform/gfx/LineBreaking.h"
#include "platform/web/AsciiText.h"

namespace web {
namespace {

// The character of the UTF-8 sequence at `at` and its length; U+FFFD for a
// sequence cut short or a stray continuation byte.
char32_t characterAt(std::string_view text, size_t at, size_t* length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    *length = 1;
    if (lead < 0x80) return lead;
    if (lead < 0xC0) return 0xFFFD;
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (n == 4 ? 0x07 : n == 3 ? 0x0F : 0x1F);
    for (size_t i = 1; i < n; ++i) {
        if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            *length = i;
            return 0xFFFD;
        }
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    *length = n;
    return c;
}

}  // namespace

long textRunsAtMost(std::string_view text, bool references) {
    long runs = 0;
    bool inWord = false, inBlank = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        size_t length = 1;
        const bool blank = isHtmlBlank(c);
        const bool interior = !blank && gfx::isWordInterior(characterAt(text, i, &length));
        if (blank && !inBlank) ++runs;
        if (!blank && (!inWord || !interior)) ++runs;
        if (references && c == '&') runs += 2;
        inBlank = blank;
        inWord = interior;
        i += length;
    }
    return runs;
}

}  // namespace web
