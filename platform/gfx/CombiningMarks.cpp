/*
 * Classifies characters by ICU's Unicode properties and squeezes a UTF-32 string down to the
 * characters ClusterBound keeps.
 */
#include "platform/gfx/CombiningMarks.h"

#include <unicode/uchar.h>

namespace gfx {
namespace {

bool isCombiningMark(char32_t c) {
    if (c < 0x300) return false;
    const auto code = UChar32(c);
    return (U_GET_GC_MASK(code) & U_GC_M_MASK) != 0 || u_getCombiningClass(code) != 0;
}

}  // namespace

bool attachesToCluster(char32_t c) {
    if (c < 0xAD) return false;
    const auto code = UChar32(c);
    return isCombiningMark(c) || u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(code, UCHAR_GRAPHEME_EXTEND);
}

size_t boundClusters(std::u32string& text) {
    ClusterBound bound;
    size_t kept = 0;
    // `kept` never passes the read position, so each write lands on a character the loop has
    // already read.
    for (const char32_t c : text)
        if (bound.keep(c)) text[kept++] = c;
    const size_t dropped = text.size() - kept;
    text.resize(kept);
    return dropped;
}

}  // namespace gfx
