/*
 * Lays out a text field and an optional Cancel button on a bar and turns their events into calls
 * on one delegate. The field reports by two routes: the bar is its delegate for begin, end and
 * return, and its action target for changed text. initWithFrame makes both parts, and the other
 * methods use them without a null check, so it has to succeed first.
 */
#include "platform/ui/controls/SearchBar.h"

#include <cmath>

#include "platform/gfx/SystemFont.h"

namespace ui {
namespace {

constexpr float kInset = 8;
constexpr float kFieldHeight = 30;
constexpr float kCancelWidth = 64;

}  // namespace

core::Ref<SearchBar> SearchBar::searchBarWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new SearchBar, [&](SearchBar& s) { return s.initWithFrame(frame); });
}

bool SearchBar::initWithFrame(const gfx::Rect& frame) {
    // The caller's height is ignored; the bar takes kHeight.
    if (!View::initWithFrame(gfx::makeRect(frame.origin.x, frame.origin.y, frame.size.width, kHeight)))
        return false;
    // Set on each run, so a repeated initWithFrame replaces an earlier tint, which is this same
    // background colour.
    setBackgroundColor(Color::colorWithRed(0.7f, 0.75f, 0.8f, 1));
    if (field_) return true;  // again from an interface file: the parts exist
    // The zero frame is a placeholder until layoutSubviews places the field.
    field_ = TextField::textFieldWithFrame(gfx::kRectZero);
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setBackgroundColor(Color::clearColor());
    field_->setFont(gfx::SystemFont::systemFontOfSize(14).get());
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setAutocorrectionType(TextAutocorrectionType::No);
    field_->setDelegate(this);
    field_->addTarget(this, CORE_SELECTOR(SearchBar, fieldChanged), ControlEvent::EditingChanged);
    addSubview(field_.get());
    cancel_ = Button::buttonWithType(ButtonType::Custom);
    cancel_->setTitle("Cancel", ControlStateBit::Normal);
    cancel_->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(13).get());
    cancel_->setBackgroundColor(Color::colorWithRed(0.45f, 0.5f, 0.6f, 1));
    cancel_->addTarget(this, CORE_SELECTOR(SearchBar, cancelPressed), ControlEvent::TouchUpInside);
    // Matches showsCancel_, which starts false; setShowsCancelButton keeps the two in step.
    cancel_->setHidden(true);
    addSubview(cancel_.get());
    return true;
}

void SearchBar::setText(const std::string& text) {
    field_->setText(text);
}

void SearchBar::setPlaceholder(const std::string& placeholder) {
    field_->setPlaceholder(placeholder);
}

void SearchBar::setShowsCancelButton(bool shows) {
    showsCancel_ = shows;
    cancel_->setHidden(!shows);
    // The field's width depends on whether the button shows.
    setNeedsLayout();
}

// On a bar 320 by 44 both parts start at y 7. With Cancel the field is 320 - 16 - 72 = 232 wide
// and ends at 240, and the button runs from 248 to 312; without it the field is 304 wide.
void SearchBar::layoutSubviews() {
    const gfx::Rect b = bounds();
    const float top = std::round((b.height() - kFieldHeight) / 2);
    const float right = showsCancel_ ? kCancelWidth + kInset : 0;
    field_->setFrame(gfx::makeRect(kInset, top, b.width() - 2 * kInset - right, kFieldHeight));
    cancel_->setFrame(gfx::makeRect(b.width() - kInset - kCancelWidth, top, kCancelWidth, kFieldHeight));
}

bool SearchBar::textFieldShouldBeginEditing(TextField*) {
    return delegate_.ask(true, [&](SearchBarDelegate& d) { return d.searchBarShouldBeginEditing(this); });
}

void SearchBar::textFieldDidBeginEditing(TextField*) {
    delegate_.call([&](SearchBarDelegate& d) { d.searchBarTextDidBeginEditing(this); });
}

void SearchBar::textFieldDidEndEditing(TextField*) {
    delegate_.call([&](SearchBarDelegate& d) { d.searchBarTextDidEndEditing(this); });
}

bool SearchBar::textFieldShouldReturn(TextField*) {
    // The delegate may let go of the bar during the call, so the bar holds itself until the method
    // ends.
    const auto keep = core::keepAlive(this);
    delegate_.call([&](SearchBarDelegate& d) { d.searchBarSearchButtonClicked(this); });
    return false;
}

void SearchBar::fieldChanged(core::Object*) {
    const auto keep = core::keepAlive(this);
    // A copy, so the delegate's argument stays unchanged even if it calls setText on the bar while
    // handling it.
    const std::string text = field_->text();
    delegate_.call([&](SearchBarDelegate& d) { d.searchBarTextDidChange(this, text); });
}

// The bar neither clears the text nor hides the button here; that is up to the delegate.
void SearchBar::cancelPressed(core::Object*) {
    const auto keep = core::keepAlive(this);
    delegate_.call([&](SearchBarDelegate& d) { d.searchBarCancelButtonClicked(this); });
}

}  // namespace ui
