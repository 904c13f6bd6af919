/*
 * Finds a substitute face for a code point by walking a ranked list that is fetched on the first
 * request, and remembers the answer for each code point.
 */
#include "platform/gfx/FontFallback.h"

#include <utility>

#include "platform/gfx/SystemFont.h"

namespace gfx {

FontFallback::FontFallback(std::string family, std::string style, std::string ownFile, int ownIndex)
    : family_(std::move(family)),
      style_(std::move(style)),
      ownFile_(std::move(ownFile)),
      ownIndex_(ownIndex) {}

FaceGlyph FontFallback::find(uint32_t codePoint) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = found_.find(codePoint);
    if (it != found_.end()) return it->second;
    if (!sorted_) {
        faces_ = fallbackFacesFor(family_, style_);
        sorted_ = true;
    }
    const FaceGlyph found = search(codePoint);
    // Misses are stored too, so a code point that no face has is searched for only once.
    found_.emplace(codePoint, found);
    return found;
}

FaceGlyph FontFallback::search(uint32_t codePoint) {
    for (const CoveredFace& face : faces_) {
        if (!face.covers(codePoint) || (face.file() == ownFile_ && face.index() == ownIndex_)) continue;
        core::Ref<Font> font = SystemFont::fontForFile(face.file(), face.index());
        // The coverage list only nominates a face: its file may fail to load or its charmap give
        // 0, and the search then moves on.
        const uint16_t glyph = font ? font->glyphForCodePoint(codePoint) : 0;
        if (glyph != 0) return {font.get(), glyph};  // the font stays in SystemFont's table
    }
    return {};
}

}  // namespace gfx
