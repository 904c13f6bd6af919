/*
 * Shortens a string to a width: caret stops measured once show how many whole clusters fit beside
 * an ellipsis.
 */
#include "platform/gfx/TextFitting.h"

#include <algorithm>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/StringDrawing.h"

namespace gfx {

std::string tailTruncatedToWidth(const std::string& text, const SystemFont* font, float width) {
    const std::vector<float> stops = caretStops(text, font);
    if (stops.back() <= width) return text;
    const char* const ellipsis = "\u2026";
    const float room = width - sizeWithFont(ellipsis, font).width;
    const std::u32string chars = decodeUtf8(text);
    const size_t count = std::min(chars.size(), stops.size());
    size_t kept = 0;
    // A cut before an attaching character would split its cluster, so kept passes over it. With
    // stops 0, 6, 12, 18 and room 10, one character stays.
    for (size_t i = 1; i < count && stops[i] <= room; ++i)
        if (!attachesToCluster(chars[i])) kept = i;
    std::string out;
    for (size_t i = 0; i < kept; ++i) core::appendUtf8(chars[i], out);
    return out + ellipsis;
}

}  // namespace gfx
