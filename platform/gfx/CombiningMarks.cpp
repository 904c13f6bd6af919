#include "platform/gfx/CombiningMarks.h"

#include <unicode/uchar.h>

namespace gfx {

bool isCombiningMark(char32_t c) {
    if (c < 0x300) return false;
    const auto code = UChar32(c);
    return (U_GET_GC_MASK(code) & U_GC_M_MASK) != 0 || u_getCombiningClass(code) != 0;
}

size_t boundCombiningMarks(std::u32string& text) {
    size_t kept = 0, run = 0;
    for (const char32_t c : text) {
        if (isCombiningMark(c)) {
            if (++run > kMaxCombiningMarks) continue;
        } else {
            run = 0;
        }
        text[kept++] = c;
    }
    const size_t dropped = text.size() - kept;
    text.resize(kept);
    return dropped;
}

}  // namespace gfx
