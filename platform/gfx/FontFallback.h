#pragma once
// The faces one font's text falls back to (Font::glyphWithFallback): the
// installed faces fontconfig ranks for the font's family and style, asked
// once on the first code point the font lacks, and each code point's answer
// kept. A face is loaded (SystemFont::fontForFile, kept for the process)
// only when a code point needs it.
//
// Owned by its font. Thread-safe: one lock covers the list and the answers.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/gfx/FontMatching.h"

namespace gfx {

class FontFallback {
public:
    // For the font with this family and style, loaded from `ownFile`'s face
    // `ownIndex` ("" for a font made from bytes), which the list skips.
    FontFallback(std::string family, std::string style, std::string ownFile, int ownIndex);

    // The first face of the list whose charmap has the code point, with its
    // glyph; a null font when none has it.
    FaceGlyph find(uint32_t codePoint);

private:
    FaceGlyph search(uint32_t codePoint);  // with mutex_ held

    const std::string family_, style_, ownFile_;
    const int ownIndex_;
    std::mutex mutex_;
    bool sorted_ = false;
    std::vector<CoveredFace> faces_;
    std::unordered_map<uint32_t, FaceGlyph> found_;
};

}  // namespace gfx
