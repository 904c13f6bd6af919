#include "platform/ui/text/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/ui/text/Utf8Text.h"

namespace ui {

core::Ref<TextView> TextView::textViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new TextView, [&](TextView& v) { return v.initWithFrame(frame); });
}

bool TextView::initWithFrame(const gfx::Rect& frame) {
    if (!ScrollView::initWithFrame(frame)) return false;
    setBackgroundColor(Color::whiteColor());
    if (content_) return true;  // again from an interface file: the parts exist
    content_ = Label::labelWithFrame(gfx::kRectZero);
    content_->setFont(gfx::SystemFont::systemFontOfSize(editing::kDefaultFontSize).get());
    content_->setNumberOfLines(0);
    content_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    content_->setUserInteractionEnabled(false);
    addSubview(content_.get());
    caretView_ = View::viewWithFrame(gfx::kRectZero);
    caretView_->setBackgroundColor(Color::colorWithRed(0.26f, 0.42f, 0.95f, 1));
    caretView_->setHidden(true);
    caretView_->setUserInteractionEnabled(false);
    addSubview(caretView_.get());
    refresh();
    return true;
}

void TextView::setText(const std::string& text) {
    std::string clean = editing::clean(text, true);
    clean.resize(utf8::fittingPrefix(clean, kMaxBytes));
    text_ = std::move(clean);
    caret_ = text_.size();
    marked_.clear();
    refresh();
}

void TextView::setFont(gfx::SystemFont* font) {
    content_->setFont(font);
    refresh();
}

void TextView::setTextColor(std::optional<Color> color) {
    content_->setTextColor(color.value_or(Color::blackColor()).rgba());
}

void TextView::setTextAlignment(gfx::TextAlignment alignment) {
    content_->setTextAlignment(alignment);
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setSecureTextEntry(bool secure) {
    secure_ = secure;
    refresh();
}

std::string TextView::displayText() const {
    const std::string_view text(text_);
    const std::string_view before = text.substr(0, caret_), after = text.substr(caret_);
    if (!secure_) return std::string(before) + marked_ + std::string(after);
    return editing::bullets(before) + marked_ + editing::bullets(after);
}

// ---- editing ----

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    const auto self = core::keepAlive(this);
    if (!canBecomeFirstResponder()) return false;
    if (!delegate_.ask(true, [&](TextViewDelegate& d) { return d.textViewShouldBeginEditing(this); }))
        return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    editing_ = true;
    caret_ = text_.size();
    refresh();
    delegate_.call([&](TextViewDelegate& d) { d.textViewDidBeginEditing(this); });
    TextInput::update();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    const auto self = core::keepAlive(this);
    if (!delegate_.ask(true, [&](TextViewDelegate& d) { return d.textViewShouldEndEditing(this); }))
        return false;
    if (!ScrollView::resignFirstResponder()) return false;
    editing_ = false;
    marked_.clear();
    refresh();
    delegate_.call([&](TextViewDelegate& d) { d.textViewDidEndEditing(this); });
    return true;
}

bool TextView::replace(size_t from, size_t to, const std::string& replacement) {
    const auto change = editing::prepare(text_, from, to, replacement, kMaxBytes, true);
    if (!change) return false;
    const auto self = core::keepAlive(this);
    if (!delegate_.ask(true, [&](TextViewDelegate& d) {
            return d.shouldChangeTextInRange(this, change->range, change->text);
        }))
        return false;
    caret_ = editing::apply(text_, *change);
    refresh();
    scrollRectToVisible(caretFrame_, false);
    delegate_.call([&](TextViewDelegate& d) { d.textViewDidChange(this); });
    return true;
}

void TextView::insertText(const std::string& text) {
    const bool hadMarked = !marked_.empty();
    marked_.clear();
    if (!replace(caret_, caret_, text) && hadMarked) refresh();
}

void TextView::setMarkedText(const std::string& text, int, int) {
    marked_ = editing::clean(text, true);
    marked_.resize(utf8::fittingPrefix(marked_, kMaxBytes - text_.size()));
    refresh();
}

void TextView::deleteAtCaret(bool forward, bool byWord) {
    if (!marked_.empty()) return;
    const editing::Selection gone = editing::deletion(text_, editing::Selection::at(caret_), forward, byWord);
    if (!gone.empty()) replace(gone.from(), gone.to(), "");
}

void TextView::deleteBackward() {
    deleteAtCaret(false, false);
}

void TextView::deleteForward() {
    deleteAtCaret(true, false);
}

void TextView::deleteWordBackward() {
    deleteAtCaret(false, true);
}

void TextView::deleteWordForward() {
    deleteAtCaret(true, true);
}

void TextView::moveCaret(gl::Key key, uint16_t mods) {
    if (!marked_.empty()) return;
    // No selection here: Shift moves the caret as without it.
    const auto moved = editing::selectionAfterKey(text_, editing::Selection::at(caret_), key,
                                                  static_cast<uint16_t>(mods & ~gl::KeyMod::Shift));
    if (!moved) return;
    caret_ = moved->caret;
    refresh();
    TextInput::update();
}

void TextView::insertReturn() {
    if (!marked_.empty()) return;
    replace(caret_, caret_, "\n");
}

void TextView::paste(const std::string& text) {
    if (!marked_.empty()) return;
    replace(caret_, caret_, text);
}

void TextView::touchDidEndWithoutDragging(gfx::Point) {
    if (!isFirstResponder()) becomeFirstResponder();
}

// ---- layout ----

gfx::Rect TextView::caretRect() const {
    return caretFrame_;
}

// The wrapped height of `text` with a character after it (so a trailing
// break counts as the start of a line).
static float wrappedHeight(const std::string& text, const gfx::SystemFont* font, float width) {
    return gfx::sizeWithFont(text + "x", font, {width, 1e9f}).height;
}

void TextView::refresh() {
    if (!content_) return;
    const gfx::SystemFont* font = content_->font();
    const float width = std::max(1.0f, bounds().width() - 2 * kMargin);
    const std::string display = displayText();
    content_->setText(display);
    const float height = wrappedHeight(display, font, width);
    content_->setFrame(gfx::makeRect(kMargin, kMargin, width, std::ceil(height)));
    setContentSize({bounds().width(), std::ceil(height) + 2 * kMargin});

    // The caret's line is the wrapped height of what comes before it (the
    // whole text when it is at the end, the usual case, measured once).
    const size_t end =
        secure_ ? editing::bullets(std::string_view(text_).substr(0, caret_)).size() + marked_.size()
                : caret_ + marked_.size();
    const std::string before = display.substr(0, std::min(end, display.size()));
    const float beforeHeight = before.size() == display.size() ? height : wrappedHeight(before, font, width);
    const float line = gfx::sizeWithFont("Ag", font).height;
    // Across, it stands where a next character would go: the end of the last
    // wrapped line of the caret's paragraph up to it and that character (as
    // the height measures it), less the character.
    const size_t lastBreak = before.rfind('\n');
    const std::string lastParagraph = lastBreak == std::string::npos ? before : before.substr(lastBreak + 1);
    const float x = std::max(
        0.0f, gfx::lastLineWidth(lastParagraph + "x", font, width) - gfx::lastLineWidth("x", font, width));
    caretFrame_ = gfx::makeRect(kMargin + std::min(x, width - editing::kCaretWidth),
                                kMargin + std::max(0.0f, beforeHeight - line), editing::kCaretWidth, line);
    caretView_->setHidden(!editing_);
    caretView_->setFrame(caretFrame_);
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    refresh();
}

std::string TextView::description() const {
    const gfx::Rect f = frame();
    return core::describe(this, "frame = (%g %g; %g %g); length = %zu", f.origin.x, f.origin.y, f.size.width,
                          f.size.height, utf8::codePointCount(text_));
}

void TextView::describeForDump(DumpInfo& info) const {
    ScrollView::describeForDump(info);
    if (secure_) info.props.push_back(core::format("secure len=%zu", utf8::codePointCount(text_)));
}

}  // namespace ui
