#pragma once
// One font of a page: a CSS font (family list, size in CSS pixels, weight,
// style, decorations) mapped onto the platform's named fonts, with the
// metrics the layout engine asks for, text measuring and drawing into a
// bitmap context.
//
// Families: the generic "monospace" and the fixed-width names (Courier,
// Courier New, Menlo, Monaco) use the platform's Courier; every other
// family, "serif" included, the platform's Helvetica (both are DejaVu faces,
// SystemFont.h). Weights from 600 up are bold; "italic" and "oblique" slant
// where the face has a slanted variant. A character the face lacks comes
// from the first installed face that has it (gfx::Font::glyphWithFallback).
// Text that needs shaping (right-to-left letters, Arabic joining, Thai and
// Indic marks: gfx::needsShaping) is shaped and ordered as one line in the
// direction of its first strong letter; the layout engine hands over a word
// at a time, and BidiLines puts the words of a line in display order.
//
// A font is measured and drawn from one thread at a time (a page's).
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/core/Ref.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/FontShaping.h"

namespace web {

// Text decoration bits (the layout engine's values).
namespace Decoration {
inline constexpr unsigned None = 0;
inline constexpr unsigned Underline = 1;
inline constexpr unsigned LineThrough = 2;
inline constexpr unsigned Overline = 4;
}  // namespace Decoration

class WebFont {
public:
    // Null when no font file can be found at all (no fonts installed).
    static std::unique_ptr<WebFont> make(std::string_view families, int sizePx, int weight, bool italic,
                                         unsigned decoration);

    // The platform font name chosen ("Helvetica-Bold", "Courier").
    const char* platformName() const { return name_; }
    int size() const { return size_; }
    // Whole pixels: ascent above the baseline, descent below it (positive),
    // their sum, and the height of a lower-case x.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int height() const { return ascent_ + descent_; }
    int xHeight() const { return xHeight_; }

    // The advance of the UTF-8 text, rounded up to a whole pixel.
    int textWidth(std::string_view utf8) const;
    // Draws the text with its baseline's left end at (x, baseline) in the
    // context's user space (y down), in `color`, with the decorations.
    void draw(gfx::BitmapContext& context, std::string_view utf8, float x, float baseline,
              const gfx::Color& color) const;

private:
    struct Glyph {
        gfx::FaceGlyph glyph;
        float advance = 0;
    };
    const Glyph& glyphFor(char32_t codePoint) const;
    gfx::ShapedLine shaped(std::u32string_view text) const;

    core::Ref<gfx::Font> font_;
    const char* name_ = "";
    int size_ = 0;
    float unit_ = 0;  // pixels per font unit
    int ascent_ = 0, descent_ = 0, xHeight_ = 0;
    unsigned decoration_ = Decoration::None;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace web
