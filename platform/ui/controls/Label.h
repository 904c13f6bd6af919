#pragma once
// A view that shows read-only text: one font, a text colour and a colour for
// the highlighted state, an optional shadow (a colour and an offset, drawn
// first), a line count (0 = as many as fit), a line-break mode, alignment,
// and optional shrinking of a single line to fit the width down to a minimum
// size (never below 1 point), with its baseline adjusted. Subclasses change
// how text is measured and drawn through textRectForBounds and
// drawTextInRect; the shadow pass calls drawTextInRect with the rectangle
// moved by the offset while currentTextColor() answers the shadow colour.
//
// Drawing is into the calling thread's current bitmap context (drawRect),
// with y down; the compositor keeps the result in the label's backing store.
// A label with no text to draw (hasTextToDraw) draws nothing and keeps no
// backing store: a table cell's unused text label costs no raster, upload
// or blend. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/views/View.h"

namespace ui {

// Where a shrunk single line sits against the full-size line.
enum class BaselineAdjustment : int { AlignBaselines = 0, AlignCenters = 1, None = 2 };

class Label : public View {
public:
    static core::Ref<Label> labelWithFrame(const gfx::Rect& frame);
    // No text, the 17-point system font, one line, tail truncation, left
    // aligned, no shrinking.
    bool initWithFrame(const gfx::Rect& frame) override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    gfx::SystemFont* font() const { return font_.get(); }
    void setFont(gfx::SystemFont* font);
    // Null colours draw black (text) and white (highlighted text).
    const std::optional<gfx::Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<gfx::Color> color);
    // No shadow while the colour is null. The offset is in points (y down).
    const std::optional<gfx::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> color);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    int32_t numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int32_t lines);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode);
    gfx::TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
    float minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(float size) { minimumFontSize_ = size; }
    BaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    void setBaselineAdjustment(BaselineAdjustment adjustment) { baselineAdjustment_ = adjustment; }

    // The rectangle the text takes within `bounds` for at most `lines` lines.
    virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds, int32_t lines) const;
    // Draws the text in `rect` of the current context.
    virtual void drawTextInRect(const gfx::Rect& rect);
    // Draws the label's text in its bounds, the shadow first; clears needsDisplay.
    void drawRect(const gfx::Rect& rect) override;

    // The fill colour of the text in the current state (the shadow's while
    // the shadow is drawn).
    gfx::Color currentTextColor() const;

    // The size that shows the whole text within `size` (width and height
    // limits; a non-positive width means no limit), for at most
    // numberOfLines lines.
    gfx::Size sizeThatFitsText(gfx::Size size) const;
    // sizeThatFitsText, for sizeToFit.
    gfx::Size sizeThatFits(gfx::Size size) const override { return sizeThatFitsText(size); }

    // The font a single line is drawn with in `width`: the label's font, or
    // a smaller one when shrinking to fit (see above).
    core::Ref<gfx::SystemFont> fontFittingWidth(float width) const;

    // The text.
    void describeForDump(DumpInfo& info) const override;

    // The text laid out in the label's font: kept while both stay the same,
    // so a redraw's measuring and drawing lay it out once; a new text takes
    // the paragraphs it shares with the one before (gfx::KeptTextLayout).
    // A view that shows its text in the label (TextView) places its caret
    // on these lines.
    const gfx::LaidOutText& laidOutText() const { return layout_.of(text_, font_.get()); }

protected:
    Label() = default;
    // Whether drawRect draws anything: some text. A subclass drawing other
    // text too answers for it, and calls textDidChange when it changes.
    virtual bool hasTextToDraw() const { return !text_.empty(); }
    // Keeps the backing store only while there is text to draw, and redraws.
    void textDidChange();

private:
    // The height the text may take in `bounds` with at most `lines` lines
    // (0: any number): the box it is measured and drawn in.
    float heightForLines(const gfx::Rect& bounds, int32_t lines) const;

    std::string text_;
    core::Ref<gfx::SystemFont> font_;
    mutable gfx::KeptTextLayout layout_;  // of text_ in font_
    std::optional<gfx::Color> textColor_;
    std::optional<gfx::Color> highlightedTextColor_;
    bool highlighted_ = false;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_{0, -1};
    bool drawingShadow_ = false;
    int32_t numberOfLines_ = 1;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TailTruncation;
    gfx::TextAlignment textAlignment_ = gfx::TextAlignment::Left;
    bool adjustsFontSizeToFitWidth_ = false;
    float minimumFontSize_ = 0;
    BaselineAdjustment baselineAdjustment_ = BaselineAdjustment::AlignBaselines;
};

// Sets `label`'s font to the system font (bold or not) at the largest whole
// size from `largest` down to `smallest` points at which its text, wrapped
// at `box`'s width as the label draws it, fits `box`'s height; `smallest`
// when none does. For several lines that must show whole.
void fitWrappedTextFont(Label& label, gfx::Size box, float largest, float smallest, bool bold);

}  // namespace ui
