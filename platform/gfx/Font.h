#pragma once
// A loaded font file (TrueType or OpenType, through FreeType): the platform's
// font object. Gives metrics and advances in font units, raw 'sfnt' tables,
// character-to-glyph lookup and glyph coverage bitmaps.
//
// Fonts are immutable to their users; every call locks the font, so a font
// may be shared between threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace gfx {

// A glyph's antialiased coverage, rows top first, placed with its top-left
// pixel at (left, top) relative to the pixel that holds the pen position.
struct GlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

class Font : public core::Object {
public:
    // Null when the file cannot be read or is not a font (no message).
    // The largest font file read (large CJK faces run to about 20 MiB).
    static constexpr size_t kMaxFontFileBytes = size_t(64) << 20;
    static core::Ref<Font> fontWithFile(const std::string& path, int faceIndex = 0);
    static core::Ref<Font> fontWithData(std::vector<uint8_t> data, int faceIndex = 0);
    // A system font by name (see SystemFont.h for the names and their
    // substitutes); null when no font file is found.
    static core::Ref<Font> fontWithName(const std::string& name);

    const std::string& path() const { return path_; }
    // The PostScript name, or the family name when the font has none.
    std::string postScriptName() const;

    int unitsPerEm() const { return unitsPerEm_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }  // negative below the baseline
    int capHeight() const { return capHeight_; }
    int xHeight() const { return xHeight_; }
    int glyphCount() const { return glyphCount_; }

    // Unhinted advances in font units; false when the font cannot give
    // some of them (those are 0, e.g. glyphs beyond the font's count).
    bool glyphAdvances(const uint16_t* glyphs, size_t count, int* advances) const;
    // The glyph for a Unicode code point through FreeType's own charmap
    // (used by the platform's text drawing); 0 when none.
    uint16_t glyphForCodePoint(uint32_t codePoint) const;
    // The raw bytes of a table ('cmap' is 0x636D6170), or nothing.
    std::optional<std::vector<uint8_t>> copyTable(uint32_t tag) const;

    // Renders a glyph under the 2×2 matrix (xx, xy, yx, yy) from glyph space
    // (em units scaled to 1, y up) to device pixels (y down); the pen sits at
    // the sub-pixel offset (fx, fy) in [0, 1) inside its pixel. Empty bitmap
    // for blank glyphs or on failure.
    GlyphBitmap renderGlyph(uint16_t glyph, const float matrix[4], float fx, float fy) const;

    std::string description() const override;

protected:
    Font() = default;
    ~Font() override;

private:
    bool open(int faceIndex);

    struct Face;
    std::unique_ptr<Face> face_;
    std::vector<uint8_t> data_;
    std::string path_;
    int unitsPerEm_ = 0, ascent_ = 0, descent_ = 0, capHeight_ = 0, xHeight_ = 0, glyphCount_ = 0;
    mutable std::mutex mutex_;
};

}  // namespace gfx
