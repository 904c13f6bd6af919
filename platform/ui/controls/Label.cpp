/*
 * Measures a label's text and draws it into the current bitmap context. The setters here store a
 * value and ask for a redraw; drawRect then runs drawTextInRect once for the shadow, if there is
 * one, and once for the text itself. That method takes its colour from currentTextColor, its
 * height from textRectForBounds and a possibly smaller font from fontFittingWidth. Full-size
 * measuring and drawing share the layout kept by laidOutText. A change of text has to pass through
 * textDidChange, which also decides whether the label has drawn content at all.
 */
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"

namespace ui {

core::Ref<Label> Label::labelWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new Label, [&](Label& label) { return label.initWithFrame(frame); });
}

bool Label::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setIsAccessibilityElement(true);
    setAccessibilityTraits(AccessibilityTrait::StaticText);
    font_ = gfx::SystemFont::systemFontOfSize(17);
    setUserInteractionEnabled(false);
    setOpaque(false);
    // A subclass's hasTextToDraw is the one asked here, since construction is already over; a
    // plain label with no text starts without a backing store.
    textDidChange();
    return true;
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    textDidChange();
}

void Label::textDidChange() {
    // The text lives in a backing store; with nothing to draw there is none.
    setDrawsContent(hasTextToDraw());
    setNeedsDisplay();
}

// A null font is accepted: measuring then gives an empty size and drawing does nothing.
void Label::setFont(gfx::SystemFont* font) {
    font_.reset(font);
    setNeedsDisplay();
}

void Label::setTextColor(std::optional<gfx::Color> color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<gfx::Color> color) {
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<gfx::Color> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(gfx::Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int32_t lines) {
    numberOfLines_ = lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}

// The shadow colour wins over the highlight, so a highlighted label still casts its own shadow.
gfx::Color Label::currentTextColor() const {
    if (drawingShadow_ && shadowColor_) return *shadowColor_;
    if (highlighted_) return highlightedTextColor_.value_or(gfx::Color::white());
    return textColor_.value_or(gfx::Color::black());
}

float Label::heightForLines(const gfx::Rect& bounds, int32_t lines) const {
    float height = bounds.size.height;
    // With a line height of 21 and bounds 50 high, two lines get 42 and three get 50, not 63; 0
    // lines leaves the full 50.
    if (lines > 0 && font_) height = std::min(height, float(lines) * font_->lineHeight());
    return height;
}

gfx::Rect Label::textRectForBounds(const gfx::Rect& bounds, int32_t lines) const {
    if (!font_) return gfx::Rect{bounds.origin, gfx::Size{}};
    const float height = heightForLines(bounds, lines);
    gfx::Size size;
    if (lines == 1) {
        // Shrinking depends on numberOfLines_, not on `lines`: asking for one line of a label set
        // to several measures the full-size font.
        const core::Ref<gfx::SystemFont> fitted = fontFittingWidth(bounds.size.width);
        // The kept layout is in font_, so a shrunk font has to be measured separately.
        size = fitted.get() == font_.get() ? laidOutText().size() : gfx::sizeWithFont(text_, fitted.get());
    } else {
        size = laidOutText().size(gfx::Size{bounds.size.width, height}, lineBreakMode_);
    }
    return gfx::Rect{bounds.origin,
                     gfx::Size{std::min(size.width, bounds.size.width), std::min(size.height, height)}};
}

core::Ref<gfx::SystemFont> Label::fontFittingWidth(float width) const {
    // Shrinking needs a one-line label and a minimum below the font's own size; otherwise the
    // label's font comes back itself, which callers detect by comparing pointers.
    if (!font_ || !adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 ||
        !(minimumFontSize_ < font_->pointSize()))
        return font_;
    const float full = laidOutText().size().width;
    // The second test keeps a zero width out of the division below.
    if (full <= width || full <= 0) return font_;
    const float floor = std::max(minimumFontSize_, 1.0f);
    float size = std::max(font_->pointSize() * width / full, floor);
    core::Ref<gfx::SystemFont> fitted = font_->fontWithSize(size);
    // Widths round up to whole points: step down until the line fits.
    for (int i = 0; i < 8 && fitted && size > floor && gfx::sizeWithFont(text_, fitted.get()).width > width;
         ++i) {
        // From 12.75 the steps go to 12.25, 11.75 and so on, at most eight of them and not below
        // the floor. A line still too wide after that is left to the line-break mode.
        size = std::max(floor, size - 0.5f);
        fitted = font_->fontWithSize(size);
    }
    return fitted ? fitted : font_;
}

gfx::Size Label::sizeThatFitsText(gfx::Size size) const {
    if (!font_ || text_.empty()) return {};
    // A million points stands for no limit, here and for the height below.
    const float width = size.width > 0 ? size.width : 1e6f;
    if (numberOfLines_ == 1) {
        const gfx::Size line = laidOutText().size();
        // A single line reports its full-size height whatever the height limit, and its width is
        // only cut to the limit, not shrunk to it.
        return {std::min(line.width, width), line.height};
    }
    float height = size.height > 0 ? size.height : 1e6f;
    if (numberOfLines_ > 0) height = std::min(height, float(numberOfLines_) * font_->lineHeight());
    return laidOutText().size(gfx::Size{width, height}, lineBreakMode_);
}

void Label::drawTextInRect(const gfx::Rect& rect) {
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context || !font_) return;
    context->setFillColor(currentTextColor());
    if (numberOfLines_ == 1 && adjustsFontSizeToFitWidth_) {
        const core::Ref<gfx::SystemFont> fitted = fontFittingWidth(rect.size.width);
        // The kept layout can't draw a smaller font, so this case draws directly and returns.
        if (fitted && fitted.get() != font_.get()) {
            // The full-size line is centred; the shrunk one sits on it as the adjustment says.
            float top = rect.origin.y + std::round((rect.size.height - font_->lineHeight()) / 2);
            switch (baselineAdjustment_) {
                case BaselineAdjustment::AlignBaselines:
                    // Ascenders of 16 and 12 move the small line down by 4, which puts both
                    // baselines at the same height.
                    top += font_->ascender() - fitted->ascender();
                    break;
                case BaselineAdjustment::AlignCenters:
                    // Line heights of 21 and 15 move it down by 3.
                    top += std::round((font_->lineHeight() - fitted->lineHeight()) / 2);
                    break;
                case BaselineAdjustment::None:
                    break;
            }
            gfx::drawInRect(
                text_,
                gfx::Rect{gfx::Point{rect.origin.x, top}, gfx::Size{rect.size.width, fitted->lineHeight()}},
                fitted.get(), lineBreakMode_, textAlignment_);
            return;
        }
    }
    const gfx::Rect used = textRectForBounds(rect, numberOfLines_);
    // Centres the measured block on a whole point: text 21 high in a rectangle 40 high starts
    // round(9.5) = 10 below its top.
    const float top = rect.origin.y + std::round((rect.size.height - used.size.height) / 2);
    // The box it was measured in, so the lines drawn are the lines measured
    // (a shorter box could hold fewer).
    laidOutText().drawInRect(gfx::Rect{gfx::Point{rect.origin.x, top},
                                       gfx::Size{rect.size.width, heightForLines(rect, numberOfLines_)}},
                             lineBreakMode_, textAlignment_);
}

void Label::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    if (shadowColor_ && shadowColor_->a > 0) {
        // currentTextColor reads this flag, so it must be cleared again before the text pass or
        // the text would take the shadow's colour.
        drawingShadow_ = true;
        drawTextInRect(bounds().offsetBy(shadowOffset_.width, shadowOffset_.height));
        drawingShadow_ = false;
    }
    drawTextInRect(bounds());
}

void Label::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    info.text = text_;
}

// Each try sets the font on the label itself, so the last size tried stays when none fits. If
// `largest` is below `smallest`, the loop doesn't run and the font is unchanged.
void fitWrappedTextFont(Label& label, gfx::Size box, float largest, float smallest, bool bold) {
    for (float size = largest; size >= smallest; size -= 1) {
        label.setFont(bold ? gfx::SystemFont::boldSystemFontOfSize(size).get()
                           : gfx::SystemFont::systemFontOfSize(size).get());
        // The height is left open so that text taller than the box measures taller. The label's
        // own line limit still caps the result; 0 lines measures the whole text.
        if (label.sizeThatFitsText({box.width, 1e6f}).height <= box.height) return;
    }
}

}  // namespace ui
