#pragma once
// TTFontLabel: a label view that draws its text with a TrueType ZFont, or
// draws an attributed string, through the engine's own text layout, keeping
// every other behaviour of the plain label (colours, highlighted state, line
// count, line-break mode, alignment, shrinking a single line to fit with its
// baseline adjusted). Without a ZFont and without attributed text it is a
// plain label.
//
// Ownership: the label retains its ZFont and keeps its own copy of the
// attributed text. Main thread only.
#include <cstdint>
#include <string>

#include "engine/ttfont/ZAttributedString.h"
#include "engine/ttfont/ZFont.h"
#include "platform/ui/controls/Label.h"

class TTFontLabel : public ui::Label {
public:
    static core::Ref<TTFontLabel> labelWithFrame(const gfx::Rect& frame, ZFont* zFont);
    static core::Ref<TTFontLabel> labelWithFrame(const gfx::Rect& frame, gfx::Font* font, float pointSize);
    // A font name the font manager does not know leaves a plain label.
    static core::Ref<TTFontLabel> labelWithFrame(const gfx::Rect& frame, const std::string& fontName,
                                                 float pointSize);
    bool initWithFrame(const gfx::Rect& frame, ZFont* zFont);
    bool initWithFrame(const gfx::Rect& frame, gfx::Font* font, float pointSize);
    bool initWithFrame(const gfx::Rect& frame, const std::string& fontName, float pointSize);
    using ui::Label::initWithFrame;

    ZFont* zFont() const { return zFont_.get(); }
    // Does not redisplay.
    void setZFont(ZFont* font) { zFont_.reset(font); }
    ZAttributedString* zAttributedText() const { return zAttributedText_.get(); }
    // Keeps a copy and redisplays; takes precedence over the text and font.
    void setZAttributedText(const ZAttributedString* text);
    // The ZFont's size (0 without one); a new size replaces the ZFont.
    float pointSize() const;
    void setPointSize(float size);
    // The ZFont's font file; a new one replaces the ZFont at the same size.
    gfx::Font* cgFont() const;
    void setCGFont(gfx::Font* font);

    gfx::Rect textRectForBounds(const gfx::Rect& bounds, int32_t lines) const override;
    void drawTextInRect(const gfx::Rect& rect) override;

    // Where and how a single line of plain text is drawn in `rect`: its
    // top-left point, width, and font (smaller when shrunk to fit).
    struct SingleLine {
        gfx::Point point;
        float width = 0;
        core::Ref<ZFont> font;
    };
    SingleLine singleLineLayout(const gfx::Rect& rect) const;
    // The attributed text as drawn: highlighted, runs without their own
    // colour are white.
    core::Ref<ZAttributedString> attributedTextForDrawing() const;

protected:
    TTFontLabel() = default;
    // The attributed text too.
    bool hasTextToDraw() const override;

private:
    core::Ref<ZFont> zFont_;
    core::Ref<ZAttributedString> zAttributedText_;
};
