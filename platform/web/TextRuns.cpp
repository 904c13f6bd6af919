// The runs of text the layout engine is given, at most (TextRuns.h).
#include "platform/web/TextRuns.h"

#include "platform/gfx/LineBreaking.h"
#include "platform/web/AsciiText.h"

namespace web {
namespace {

// The character of the UTF-8 sequence at `at`, whose lead byte is 0xE0 or
// above, and its length; U+FFFD when cut short.
char32_t wideCharacterAt(std::string_view text, size_t at, size_t* length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t n = lead >= 0xF0 ? 4 : 3;
    char32_t c = lead & (n == 4 ? 0x07 : 0x0F);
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
        const bool wide = static_cast<unsigned char>(c) >= 0xE0;
        const bool ownRun = wide && gfx::isWrittenWithoutBlanks(wideCharacterAt(text, i, &length));
        const bool blank = isHtmlBlank(c);
        if (blank && !inBlank) ++runs;
        if (!blank && (!inWord || ownRun)) ++runs;
        if (references && c == '&') runs += 2;
        inBlank = blank;
        inWord = !blank && !ownRun;
        i += length;
    }
    return runs;
}

}  // namespace web
