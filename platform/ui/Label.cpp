/*
 * Draws a string in one font and colour, centred vertically in the view. The setters store a value
 * and mark the view for redisplay; drawRect() then passes the bounds to drawTextInRect(), which
 * measures with textRectForBounds() before it draws. Without a font the label measures as empty
 * and draws nothing.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"

namespace ui {

core::Ref<Label> Label::labelWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new Label, [&](Label& label) { return label.initWithFrame(frame); });
}

bool Label::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    font_ = gfx::SystemFont::systemFontOfSize(17);
    // Set after the base initialiser has succeeded, so a label takes no touches unless the caller
    // turns them on again.
    setUserInteractionEnabled(false);
    return true;
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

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

// A highlighted label without a highlight colour turns white; it does not fall back to the normal
// text colour.
gfx::Color Label::currentTextColor() const {
    if (highlighted_) return highlightedTextColor_.value_or(gfx::Color::white());
    return textColor_.value_or(gfx::Color::black());
}

gfx::Rect Label::textRectForBounds(const gfx::Rect& bounds, int32_t lines) const {
    if (!font_) return gfx::Rect{bounds.origin, gfx::Size{}};
    float height = bounds.size.height;
    // Zero or fewer lines means no limit but the bounds: with a line height of 20 and bounds 50
    // high, 2 lines give 40 and 0 gives 50.
    if (lines > 0) height = std::min(height, float(lines) * font_->lineHeight());
    // A single line is measured without a width, so it does not wrap; the clamp below then cuts it
    // to the bounds.
    const gfx::Size size =
        lines == 1
            ? gfx::sizeWithFont(text_, font_.get())
            : gfx::sizeWithFont(text_, font_.get(), gfx::Size{bounds.size.width, height}, lineBreakMode_);
    return gfx::Rect{bounds.origin,
                     gfx::Size{std::min(size.width, bounds.size.width), std::min(size.height, height)}};
}

void Label::drawTextInRect(const gfx::Rect& rect) {
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context || !font_) return;
    context->setFillColor(currentTextColor());
    const gfx::Rect used = textRectForBounds(rect, numberOfLines_);
    // Only the offset is rounded: a rect 44 high with text 21 high gives 11.5, so the text starts
    // 12 below the top.
    const float top = rect.origin.y + std::round((rect.size.height - used.size.height) / 2);
    // The full width is passed, not the measured one, so that the alignment has room to act.
    gfx::drawInRect(text_,
                    gfx::Rect{gfx::Point{rect.origin.x, top}, gfx::Size{rect.size.width, used.size.height}},
                    font_.get(), lineBreakMode_, textAlignment_);
}

void Label::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    drawTextInRect(bounds());
}

void Label::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    info.text = text_;
}

}  // namespace ui
