#include "platform/ui/text/TextField.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/text/Utf8Text.h"
#include "platform/ui/views/View.h"

namespace ui {
namespace {

constexpr float kBorderInset = 7;  // text inset inside a rounded border
constexpr float kCornerRadius = 5;

}  // namespace

core::Ref<TextField> TextField::textFieldWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new TextField, [&](TextField& f) { return f.initWithFrame(frame); });
}

bool TextField::initWithFrame(const gfx::Rect& frame) {
    if (!Control::initWithFrame(frame)) return false;
    font_ = gfx::SystemFont::systemFontOfSize(editing::kDefaultFontSize);
    setOpaque(false);
    setDrawsContent(true);
    return true;
}

void TextField::setText(const std::string& text) {
    std::string clean = editing::clean(text, false);
    clean.resize(utf8::fittingPrefix(clean, kMaxBytes));
    text_ = std::move(clean);
    caret_ = text_.size();
    marked_.clear();
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void TextField::setFont(gfx::SystemFont* font) {
    font_ = font ? core::Ref<gfx::SystemFont>(font)
                 : gfx::SystemFont::systemFontOfSize(editing::kDefaultFontSize);
    setNeedsDisplay();
}

void TextField::setTextColor(std::optional<Color> color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setCaretPosition(size_t offset) {
    offset = std::min(offset, text_.size());
    // Onto the boundary at or before the offset.
    caret_ =
        offset == text_.size() ? offset : utf8::previousBoundary(text_, utf8::nextBoundary(text_, offset));
    setNeedsDisplay();
    if (isFirstResponder()) TextInput::update();
}

std::string TextField::displayText() const {
    const std::string before = text_.substr(0, caret_), after = text_.substr(caret_);
    if (!secure_) return before + marked_ + after;
    return editing::bullets(before) + marked_ + editing::bullets(after);
}

size_t TextField::characterCount() const {
    return utf8::codePointCount(text_);
}

// ---- editing ----

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    const auto self = core::keepAlive(this);
    if (!canBecomeFirstResponder()) return false;
    if (!delegate_.ask(true, [&](TextFieldDelegate& d) { return d.textFieldShouldBeginEditing(this); }))
        return false;
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    caret_ = text_.size();
    setNeedsDisplay();
    delegate_.call([&](TextFieldDelegate& d) { d.textFieldDidBeginEditing(this); });
    sendActions(ControlEvent::EditingDidBegin, nullptr);
    TextInput::update();  // the caret moved after becoming first responder
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    const auto self = core::keepAlive(this);
    if (!delegate_.ask(true, [&](TextFieldDelegate& d) { return d.textFieldShouldEndEditing(this); }))
        return false;
    if (!Control::resignFirstResponder()) return false;
    editing_ = false;
    marked_.clear();
    setNeedsDisplay();
    delegate_.call([&](TextFieldDelegate& d) { d.textFieldDidEndEditing(this); });
    sendActions(ControlEvent::EditingDidEnd, nullptr);
    return true;
}

bool TextField::replace(size_t from, size_t to, const std::string& replacement) {
    const auto change = editing::prepare(text_, from, to, replacement, kMaxBytes, false);
    if (!change) return false;
    const auto self = core::keepAlive(this);
    if (!delegate_.ask(true, [&](TextFieldDelegate& d) {
            return d.shouldChangeCharactersInRange(this, change->range, change->text);
        }))
        return false;
    caret_ = editing::apply(text_, *change);
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged, nullptr);
    return true;
}

void TextField::insertText(const std::string& text) {
    marked_.clear();
    replace(caret_, caret_, text);
    setNeedsDisplay();
}

void TextField::setMarkedText(const std::string& text, int, int) {
    marked_ = editing::clean(text, false);
    marked_.resize(utf8::fittingPrefix(marked_, kMaxBytes - text_.size()));
    setNeedsDisplay();
}

void TextField::deleteBackward() {
    if (!marked_.empty() || caret_ == 0) return;  // the IME edits its own composition
    replace(utf8::previousBoundary(text_, caret_), caret_, "");
}

void TextField::deleteForward() {
    if (!marked_.empty() || caret_ >= text_.size()) return;
    replace(caret_, utf8::nextBoundary(text_, caret_), "");
}

void TextField::moveCaret(gl::Key key) {
    if (!marked_.empty()) return;
    const auto caret = editing::caretAfterKey(text_, caret_, key);
    if (!caret) return;
    caret_ = *caret;
    setNeedsDisplay();
    TextInput::update();
}

void TextField::insertReturn() {
    const auto self = core::keepAlive(this);
    if (delegate_.ask(true, [&](TextFieldDelegate& d) { return d.textFieldShouldReturn(this); }))
        sendActions(ControlEvent::EditingDidEndOnExit, nullptr);
}

void TextField::paste(const std::string& text) {
    if (!marked_.empty()) return;
    replace(caret_, caret_, text);
}

// ---- touches and drawing ----

void TextField::touchesEnded(const TouchSet& touches, Event* event) {
    Touch* touch = touches.anyObject();
    const bool inside = touch && bounds().containsPoint(touch->locationInView(this));
    const auto self = core::keepAlive(this);
    Control::touchesEnded(touches, event);
    if (inside) becomeFirstResponder();
}

gfx::Rect TextField::textRect() const {
    const float inset = borderStyle_ == TextBorderStyle::None ? 0 : kBorderInset;
    const gfx::Rect r = bounds();
    const float lineHeight = font_->lineHeight();
    return gfx::makeRect(r.minX() + inset, r.minY() + (r.height() - lineHeight) / 2,
                         std::max(0.0f, r.width() - 2 * inset), lineHeight);
}

float TextField::textOriginX(const std::string& display) const {
    const gfx::Rect r = textRect();
    const float width = std::min(gfx::sizeWithFont(display, font_.get()).width, r.width());
    switch (alignment_) {
        case gfx::TextAlignment::Center:
            return r.minX() + (r.width() - width) / 2;
        case gfx::TextAlignment::Right:
            return r.maxX() - width;
        case gfx::TextAlignment::Left:
            break;
    }
    return r.minX();
}

gfx::Rect TextField::caretRect() const {
    const std::string display = displayText();
    const size_t before =
        secure_ ? editing::bullets(std::string_view(text_).substr(0, caret_)).size() : caret_;
    // The caret stands after the characters before it as they are laid out
    // in the whole text: with right-to-left or joined letters, a prefix
    // shaped alone would be narrower or wider than in place.
    const size_t cut = std::min(before, display.size());
    const std::string prefix = display.substr(0, cut) + marked_;
    const float x =
        textOriginX(display) + gfx::widthBefore(prefix + display.substr(cut), prefix.size(), font_.get());
    const gfx::Rect r = textRect();
    return gfx::makeRect(std::min(x, r.maxX() - editing::kCaretWidth), r.minY(), editing::kCaretWidth,
                         r.height());
}

void TextField::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context) return;
    const gfx::Rect r = bounds();
    if (borderStyle_ == TextBorderStyle::RoundedRect) {
        const gfx::Rect box = r.insetBy(0.5f, 0.5f);
        context->setFillColor(gfx::Color::white());
        context->beginPath();
        context->addRoundedRect(box, kCornerRadius, kCornerRadius);
        context->fillPath();
        context->setStrokeColor(gfx::Color::gray(0.6f, 1));
        context->setLineWidth(1);
        context->beginPath();
        context->addRoundedRect(box, kCornerRadius, kCornerRadius);
        context->strokePath();
    }
    const gfx::Rect textBox = textRect();
    const std::string display = displayText();
    if (display.empty() && !placeholder_.empty()) {
        context->setFillColor(gfx::Color::gray(0.7f, 1));
        gfx::drawInRect(placeholder_, textBox, font_.get(), gfx::LineBreakMode::TailTruncation, alignment_);
    } else {
        context->setFillColor(textColor_.value_or(Color::blackColor()).rgba());
        const float x = textOriginX(display);
        gfx::drawInRect(display, gfx::makeRect(x, textBox.minY(), textBox.maxX() - x, textBox.height()),
                        font_.get(), gfx::LineBreakMode::Clip, gfx::TextAlignment::Left);
    }
    const gfx::Rect caret = caretRect();
    if (!marked_.empty()) {
        // The composition is underlined from its start to the caret after it.
        const float markedWidth = gfx::sizeWithFont(marked_, font_.get()).width;
        context->setFillColor(textColor_.value_or(Color::blackColor()).rgba());
        context->fillRect(gfx::makeRect(caret.minX() - markedWidth, textBox.maxY() - 1, markedWidth, 1));
    }
    if (editing_) {
        context->setFillColor(gfx::Color{0.26f, 0.42f, 0.95f, 1});
        context->fillRect(caret);
    }
}

void TextField::describeForDump(DumpInfo& info) const {
    Control::describeForDump(info);
    if (!placeholder_.empty()) info.props.push_back("placeholder=" + quotedForDump(placeholder_));
    if (secure_)
        info.props.push_back(core::format("secure len=%zu", characterCount()));
    else
        info.text = text_;
}

std::string TextField::description() const {
    const gfx::Rect f = frame();
    // Never the text: a secure field's would leak, and the others need not show.
    return core::describe(this, "frame = (%g %g; %g %g); length = %zu", f.origin.x, f.origin.y, f.size.width,
                          f.size.height, characterCount());
}

}  // namespace ui
