// The runs of text the layout engine is given, at most (TextRuns.h).
#include "platform/web/TextRuns.h"

#include "platform/gfx/LineBreaking.h"
#include "platform/ui/text/Utf8Text.h"
#include "platform/web/AsciiText.h"

namespace web {

long textRunsAtMost(std::string_view text, bool references) {
    long runs = 0;
    bool inWord = false, inBlank = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        size_t length = 1;
        const bool blank = isHtmlBlank(c);
        // A blank skips the decoding, so its length stays 1; for anything else codePointAt sets
        // how many bytes the loop advances.
        const bool interior = !blank && gfx::isWordInterior(ui::utf8::codePointAt(text, i, &length));
        if (blank && !inBlank) ++runs;
        // A character outside a word's interior leaves inWord false, so whatever non-blank follows
        // starts a run too: "ab" counts 1, "a/b" 3.
        if (!blank && (!inWord || !interior)) ++runs;
        if (references && c == '&') runs += 2;
        inBlank = blank;
        inWord = interior;
        i += length;
    }
    return runs;
}

}  // namespace web
