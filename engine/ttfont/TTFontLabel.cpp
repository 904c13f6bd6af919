/*
 * Draws and measures label text with a ZFont or from an attributed string, and leaves the work to
 * ui::Label when it has neither. The creation routes all end in the initWithFrame that takes a
 * ZFont. When drawing, attributed text wins over plain text. A plain single line goes through
 * singleLineLayout, which settles font, start point and width; everything else is laid out as a
 * block centred in the rectangle.
 */
#include "engine/ttfont/TTFontLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/ttfont/FontManager.h"
#include "engine/ttfont/TTFontStringDrawing.h"
#include "platform/gfx/BitmapContext.h"

core::Ref<TTFontLabel> TTFontLabel::labelWithFrame(const gfx::Rect& frame, ZFont* zFont) {
    return core::makeInitialised(new TTFontLabel,
                                 [&](TTFontLabel& label) { return label.initWithFrame(frame, zFont); });
}

core::Ref<TTFontLabel> TTFontLabel::labelWithFrame(const gfx::Rect& frame, gfx::Font* font, float pointSize) {
    return core::makeInitialised(
        new TTFontLabel, [&](TTFontLabel& label) { return label.initWithFrame(frame, font, pointSize); });
}

core::Ref<TTFontLabel> TTFontLabel::labelWithFrame(const gfx::Rect& frame, const std::string& fontName,
                                                   float pointSize) {
    return core::makeInitialised(
        new TTFontLabel, [&](TTFontLabel& label) { return label.initWithFrame(frame, fontName, pointSize); });
}

bool TTFontLabel::initWithFrame(const gfx::Rect& frame, ZFont* zFont) {
    if (!ui::Label::initWithFrame(frame)) return false;
    zFont_.reset(zFont);
    return true;
}

bool TTFontLabel::initWithFrame(const gfx::Rect& frame, gfx::Font* font, float pointSize) {
    return initWithFrame(frame, ZFont::fontWithCGFont(font, pointSize).get());
}

bool TTFontLabel::initWithFrame(const gfx::Rect& frame, const std::string& fontName, float pointSize) {
    // A name that yields no font does not fail the init: zFont_ stays null and the label falls
    // back to ui::Label.
    return initWithFrame(frame, FontManager::sharedManager()->zFontWithName(fontName, pointSize).get());
}

void TTFontLabel::setZAttributedText(const ZAttributedString* text) {
    // Compares pointers, not contents, so a different object with equal text still replaces the
    // copy and reports a change.
    if (text == zAttributedText_.get()) return;
    zAttributedText_ = text ? text->copy() : nullptr;
    textDidChange();
}

bool TTFontLabel::hasTextToDraw() const {
    return (zAttributedText_ && zAttributedText_->length() > 0) || ui::Label::hasTextToDraw();
}

float TTFontLabel::pointSize() const {
    return zFont_ ? zFont_->pointSize() : 0;
}

void TTFontLabel::setPointSize(float size) {
    if (size == pointSize()) return;
    // Face and size live together in the ZFont, so a new one replaces it; other holders of the old
    // ZFont keep their size.
    zFont_ = ZFont::fontWithCGFont(cgFont(), size);
}

gfx::Font* TTFontLabel::cgFont() const {
    return zFont_ ? zFont_->cgFont() : nullptr;
}

void TTFontLabel::setCGFont(gfx::Font* font) {
    if (font == cgFont()) return;
    zFont_ = ZFont::fontWithCGFont(font, pointSize());
}

gfx::Rect TTFontLabel::textRectForBounds(const gfx::Rect& bounds, int32_t lines) const {
    if (!zFont_ && !zAttributedText_) return ui::Label::textRectForBounds(bounds, lines);
    // Attributed text is not measured here: the rectangle comes from the
    // plain text and the ZFont (nothing without one).
    if (!zFont_) return gfx::Rect{bounds.origin, gfx::Size{}};
    const float w = bounds.size.width, h = bounds.size.height;
    // One line is measured without wrapping and then cut to the bounds: text of 250 × 20 in bounds
    // of 200 × 50 gives 200 × 20.
    if (lines == 1) {
        const gfx::Size size = TTFontStringDrawing::sizeWithZFont(text(), zFont_.get());
        return gfx::Rect{bounds.origin, gfx::Size{std::min(size.width, w), std::min(size.height, h)}};
    }
    float limit = h;
    // Three lines with a leading of 20 cap a height of 100 at 60; a count of 0 leaves the full
    // height.
    if (lines > 0) limit = std::min(limit, float(lines) * zFont_->leading());
    const gfx::Size size =
        TTFontStringDrawing::sizeWithZFont(text(), zFont_.get(), gfx::Size{w, limit}, lineBreakMode());
    return gfx::Rect{bounds.origin, size};
}

TTFontLabel::SingleLine TTFontLabel::singleLineLayout(const gfx::Rect& rect) const {
    SingleLine line;
    line.font = zFont_;
    if (!zFont_) return line;
    const float w = rect.size.width, h = rect.size.height;
    const float leading = zFont_->leading();
    const gfx::Size lineBox{w, leading};
    line.point = gfx::Point{rect.origin.x, rect.origin.y + std::round((h - leading) / 2)};
    gfx::Size size = TTFontStringDrawing::sizeWithZFont(text(), zFont_.get());
    if (adjustsFontSizeToFitWidth() && minimumFontSize() < zFont_->pointSize()) {
        if (size.width > w) {
            // The size at which the line would just fit, never below the
            // minimum or 1 point.
            const float ratio = zFont_->ratio();
            const float desired = (w * ratio / size.width) * zFont_->pointSize() / ratio;
            line.font = zFont_->fontWithSize(std::max({desired, minimumFontSize(), 1.0f}));
            // Measured again because the baseline shift and the alignment below need the size in
            // the new font.
            size = TTFontStringDrawing::sizeWithZFont(text(), line.font.get());
        }
        if (!(size == lineBox)) {
            switch (baselineAdjustment()) {
                case ui::BaselineAdjustment::AlignBaselines:
                    // Keeps the baseline where the full-size font would put it: with ascenders of
                    // 16 and 8 the smaller text moves down 8. An unshrunk font gives a shift of 0.
                    line.point.y += zFont_->ascender() - line.font->ascender();
                    break;
                case ui::BaselineAdjustment::AlignCenters:
                    // Text 10 high in a leading of 20 moves down 5.
                    line.point.y += std::round((leading - size.height) / 2);
                    break;
                case ui::BaselineAdjustment::None:
                    break;
            }
        }
    }
    // The cap keeps the alignment shift from going negative. In a width of 100, text 60 wide moves
    // 20 when centred and 40 when right-aligned; text of 100 or more stays at the left edge.
    line.width = std::min(size.width, w);
    if (textAlignment() == gfx::TextAlignment::Center)
        line.point.x += (w - line.width) / 2;
    else if (textAlignment() == gfx::TextAlignment::Right)
        line.point.x += w - line.width;
    return line;
}

core::Ref<ZAttributedString> TTFontLabel::attributedTextForDrawing() const {
    if (!zAttributedText_ || !isHighlighted()) return zAttributedText_;
    // Works on a copy, so the stored string has its own colours again once the highlight ends.
    core::Ref<ZMutableAttributedString> copy = zAttributedText_->mutableCopy();
    const ZRange whole{0, copy->length()};
    // Steps from run to run, not index by index. In a string of 10 with a colour on the first 4,
    // that run keeps its colour and the remaining 6 turn white.
    for (uint32_t i = 0; i < whole.length;) {
        ZRange range;
        const ZAttributeValue* colour = copy->attribute(ZForegroundColorAttributeName, i, &range, whole);
        if (range.length == 0) break;  // cannot happen: a run covers every index
        if (!colour)
            copy->addAttribute(ZForegroundColorAttributeName, ZAttributeValue(gfx::Color::white()), range);
        i = ZMaxRange(range);
    }
    return copy;
}

void TTFontLabel::drawTextInRect(const gfx::Rect& rect) {
    if (!zFont_ && !zAttributedText_) {
        ui::Label::drawTextInRect(rect);
        return;
    }
    // Negative counts become 0 first; casting -1 directly would give 4294967295 lines.
    const uint32_t lines = uint32_t(std::max(numberOfLines(), 0));
    if (!zAttributedText_) {
        // The plain text's colour comes from the context's fill colour, so it is set before either
        // way of drawing.
        if (gfx::BitmapContext* context = gfx::currentContext()) context->setFillColor(currentTextColor());
        if (numberOfLines() == 1) {
            const SingleLine line = singleLineLayout(rect);
            TTFontStringDrawing::drawAtPoint(text(), line.point, line.width, line.font.get(),
                                             lineBreakMode());
            return;
        }
        // Measured and drawn from one layout, centred in the rectangle.
        drawTextCentredInRect(ZUtf16FromUtf8(text()), attributeRunForFont(zFont_.get()), rect, lines,
                              lineBreakMode(), textAlignment(), true);
        return;
    }
    // Attributed text takes this path even for one line, so shrinking to fit and the baseline
    // adjustment do not apply to it.
    core::Ref<ZAttributedString> attributed = attributedTextForDrawing();
    drawTextCentredInRect(attributed->string(), attributed->attributes(), rect, lines, lineBreakMode(),
                          textAlignment(), false);
}
