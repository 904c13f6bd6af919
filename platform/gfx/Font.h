#pragma once
// A loaded font file (TrueType or OpenType, through FreeType): the platform's
// font object. Gives metrics and advances in font units, raw 'sfnt' tables,
// character-to-glyph lookup and glyph coverage bitmaps.
//
// Text in any script: a code point this font's charmap lacks is drawn from
// the first installed face that has it, in the order fontconfig ranks the
// faces for this font's family and style (glyphWithFallback; the list is
// made on first need and each code point's answer kept, per font).
//
// Fonts are immutable to their users; every call locks the font, so a font
// may be shared between threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

struct hb_font_t;

namespace gfx {

class Font;
class FontFallback;

// A glyph and the face it comes from.
struct FaceGlyph {
    Font* font = nullptr;
    uint16_t glyph = 0;
    friend bool operator==(const FaceGlyph&, const FaceGlyph&) = default;
};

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
    int faceIndex() const { return faceIndex_; }  // in its file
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
    // The glyph for a code point from this font or, when its charmap has
    // none, from the first fallback face whose charmap has it (a face kept
    // for the process: SystemFont::fontForFile). This font's glyph 0 (its
    // .notdef box) when no installed face has it, and for control
    // characters and line separators, which are never drawn.
    FaceGlyph glyphWithFallback(uint32_t codePoint);
    // The font as HarfBuzz shapes with it (FontShaping.h), in font units;
    // made on first use and owned by the font.
    hb_font_t* shapingFont();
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
    static core::Ref<Font> opened(std::vector<uint8_t> data, int faceIndex, const std::string& path);
    bool open(int faceIndex);

    struct Face;
    std::unique_ptr<Face> face_;
    std::vector<uint8_t> data_;
    std::string path_;
    std::unique_ptr<FontFallback> fallback_;
    hb_font_t* shapingFont_ = nullptr;
    int faceIndex_ = 0;
    int unitsPerEm_ = 0, ascent_ = 0, descent_ = 0, capHeight_ = 0, xHeight_ = 0, glyphCount_ = 0;
    mutable std::mutex mutex_;
};

// Appends each code point of `text` as glyphWithFallback gives it to
// `glyphs`, and its advance in pixels at `size` pixels per em, in the units
// of the face that draws it, to `advances`.
void glyphsWithFallback(Font& font, std::u32string_view text, float size, std::vector<FaceGlyph>* glyphs,
                        std::vector<float>* advances);

}  // namespace gfx
