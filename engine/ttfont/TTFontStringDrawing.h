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
// A line always holds at least one grapheme, so a width narrower than a
// letter still lays the text out (one per line); a word wider than a line
// is cut between graphemes (gfx::graphemeCut), never inside one.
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
// limit. With `centred`, the lines are drawn centred vertically within
// `size` (a label's text in its bounds). Returns the unrounded size.
gfx::Size drawOrSizeTextConstrainedToSize(bool draw, const std::u16string& text, const ZAttributeRuns& runs,
                                          gfx::Size size, uint32_t maxLines, gfx::LineBreakMode mode,
                                          gfx::TextAlignment alignment, bool ignoreColor,
                                          bool centred = false);

// Lays `text` out once within `rect`'s size, for at most `maxLines` lines
// (0: any number), and draws those lines centred vertically in `rect`, in
// the current context: the lines a label measures are the lines it
// draws. Returns the unrounded size drawn.
gfx::Size drawTextCentredInRect(const std::u16string& text, const ZAttributeRuns& runs, gfx::Rect rect,
                                uint32_t maxLines, gfx::LineBreakMode mode, gfx::TextAlignment alignment,
                                bool ignoreColor);

// The lines `text` in `font` is laid out in within `size` in `mode`: the
// characters (one a cluster), each one's advance, and each line's range of
// them. For tests that check how lines are filled.
gfx::FilledText filledZFontLines(const std::string& text, ZFont* font, gfx::Size size,
                                 gfx::LineBreakMode mode);
