#pragma once
// Measuring and drawing text with ZFonts, without the platform's text
// engine: characters map to glyphs through the font's own 'cmap' table
// (formats 4 and 12), advances come from the font, lines are filled as the
// system fonts' are (gfx::wrappedLineEnd: as far as they go, then back to
// the last break opportunity), the last line may end with an ellipsis, and
// each line is aligned. One routine both measures and draws, so a measured size always
// matches what is drawn. Attributed strings draw through the same routine
// (ZAttributedString's drawing members).
//
// Plain text is drawn in the current context's fill colour. Sizing calls
// round up to whole points; drawing calls return the unrounded size drawn.
// Coordinates are top-down: the caller has flipped the current context.
//
// A line always holds at least one character, so a width narrower than a
// character still lays the text out (one character per line).
//
// Any thread, one context per thread; fonts may be shared.
#include <cstdint>
#include <string>

#include "engine/ttfont/ZAttributedString.h"
#include "engine/ttfont/ZFont.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/StringDrawing.h"

struct TTFontStringDrawing {
    using LineBreakMode = gfx::LineBreakMode;
    using TextAlignment = gfx::TextAlignment;

    static gfx::Size sizeWithZFont(const std::string& text, ZFont* font);
    static gfx::Size sizeWithZFont(const std::string& text, ZFont* font, gfx::Size size);
    static gfx::Size sizeWithZFont(const std::string& text, ZFont* font, gfx::Size size, LineBreakMode mode);
    static gfx::Size sizeWithZFont(const std::string& text, ZFont* font, gfx::Size size, LineBreakMode mode,
                                   uint32_t numberOfLines);
    static gfx::Size drawAtPoint(const std::string& text, gfx::Point point, ZFont* font);
    static gfx::Size drawAtPoint(const std::string& text, gfx::Point point, float width, ZFont* font,
                                 LineBreakMode mode);
    static gfx::Size drawInRect(const std::string& text, gfx::Rect rect, ZFont* font);
    static gfx::Size drawInRect(const std::string& text, gfx::Rect rect, ZFont* font, LineBreakMode mode);
    static gfx::Size drawInRect(const std::string& text, gfx::Rect rect, ZFont* font, LineBreakMode mode,
                                TextAlignment alignment);
    static gfx::Size drawInRect(const std::string& text, gfx::Rect rect, ZFont* font, LineBreakMode mode,
                                TextAlignment alignment, uint32_t numberOfLines);

    // The same with a font file and a point size.
    static gfx::Size sizeWithCGFont(const std::string& text, gfx::Font* font, float pointSize);
    static gfx::Size sizeWithCGFont(const std::string& text, gfx::Font* font, float pointSize,
                                    gfx::Size size);
    static gfx::Size sizeWithCGFont(const std::string& text, gfx::Font* font, float pointSize, gfx::Size size,
                                    LineBreakMode mode);
    static gfx::Size drawAtPoint(const std::string& text, gfx::Point point, gfx::Font* font, float pointSize);
    static gfx::Size drawInRect(const std::string& text, gfx::Rect rect, gfx::Font* font, float pointSize);
    static gfx::Size drawInRect(const std::string& text, gfx::Rect rect, gfx::Font* font, float pointSize,
                                LineBreakMode mode);
    static gfx::Size drawInRect(const std::string& text, gfx::Rect rect, gfx::Font* font, float pointSize,
                                LineBreakMode mode, TextAlignment alignment);
};

// The run list of plain text in one font: one run at 0 with the font.
ZAttributeRuns attributeRunForFont(ZFont* font);

// The layout itself: measures, and draws into the current context when
// `draw` is set, `text` with `runs` within `size`; `maxLines` 0 means no
// limit. Returns the unrounded size.
gfx::Size drawOrSizeTextConstrainedToSize(bool draw, const std::u16string& text, const ZAttributeRuns& runs,
                                          gfx::Size size, uint32_t maxLines, gfx::LineBreakMode mode,
                                          gfx::TextAlignment alignment, bool ignoreColor);
