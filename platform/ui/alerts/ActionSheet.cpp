/*
 * Builds a sheet of stacked buttons, sizes it to its content and slides it up from the window's
 * bottom edge. make() creates the title label through initWithFrame() before it sets the title and
 * adds buttons, whose tags are their indices in buttons_. Showing goes through the ModalSheet base
 * to placeInWindow(), which takes the height from sheetHeight() and the positions from
 * layoutSubviews(); the two must agree on every gap. A tap passes through buttonPressed() and
 * dismissWithClickedButtonIndex(), and sheetDidDisappear() makes the last delegate call.
 */
#include "platform/ui/alerts/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/SystemFont.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Window.h"

namespace ui {

core::Ref<ActionSheet> ActionSheet::make(std::string title, std::optional<std::string> cancel,
                                         std::optional<std::string> destructive,
                                         std::vector<std::string> others) {
    core::Ref<ActionSheet> sheet = core::makeInitialised(
        new ActionSheet, [](ActionSheet& s) { return s.initWithFrame(gfx::kRectZero); });
    if (!sheet) return nullptr;
    sheet->setTitle(std::move(title));
    if (destructive) sheet->destructiveIndex_ = sheet->addButtonWithTitle(std::move(*destructive));
    for (std::string& other : others) sheet->addButtonWithTitle(std::move(other));
    if (cancel) sheet->cancelIndex_ = sheet->addButtonWithTitle(std::move(*cancel));
    // addButtonWithTitle() restyles before its result reaches destructiveIndex_ or cancelIndex_,
    // so the last button added still has the plain colours until this call.
    sheet->restyleButtons();
    return sheet;
}

bool ActionSheet::initWithFrame(const gfx::Rect& frame) {
    if (!ModalSheet::initWithFrame(frame)) return false;
    setBackgroundColor(Color::colorWithRed(0.12f, 0.14f, 0.2f, 0.95f));
    titleLabel_ = Label::labelWithFrame(gfx::kRectZero);
    titleLabel_->setFont(gfx::SystemFont::systemFontOfSize(13).get());
    titleLabel_->setTextColor(gfx::Color::gray(0.75f, 1));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setNumberOfLines(kMaxTitleLines);  // wrapped by words, the last line truncated
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::TailTruncation);
    titleLabel_->setBackgroundColor(Color::clearColor());
    addSubview(titleLabel_.get());
    return true;
}

// Needs titleLabel_, so initWithFrame() must have run. An empty title hides the label, and the
// height and layout code then leave out its row.
void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    titleLabel_->setHidden(title_.empty());
    setNeedsLayout();
}

int32_t ActionSheet::addButtonWithTitle(std::string title) {
    core::Ref<Button> button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle(std::move(title), ControlStateBit::Normal);
    button->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(17).get());
    // Read before the push, so the count is this button's index; buttonPressed() relies on the tag
    // to tell which button was tapped.
    button->setTag(numberOfButtons());
    button->addTarget(this, CORE_SELECTOR(ActionSheet, buttonPressed), ControlEvent::TouchUpInside);
    buttons_.push_back(button);
    addSubview(button.get());
    restyleButtons();
    setNeedsLayout();
    return button->tag();
}

void ActionSheet::restyleButtons() {
    for (int32_t i = 0; i < numberOfButtons(); ++i) {
        Button& b = *buttons_[size_t(i)];
        const bool destructive = i == destructiveIndex_, cancel = i == cancelIndex_;
        b.setBackgroundColor(destructive ? Color::colorWithRed(0.8f, 0.15f, 0.12f, 1)
                             : cancel    ? Color::colorWithWhite(0.25f, 1)
                                         : Color::colorWithWhite(0.92f, 1));
        b.setTitleColor(destructive || cancel ? gfx::Color::white() : gfx::Color{0.1f, 0.1f, 0.15f, 1},
                        ControlStateBit::Normal);
    }
}

// With a destructive button at 0 and the cancel button at 3, this gives 1; with just those two
// kinds it gives -1.
int32_t ActionSheet::firstOtherButtonIndex() const {
    for (int32_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

std::string ActionSheet::buttonTitleAtIndex(int32_t index) const {
    Button* b = buttonAtIndex(index);
    return b ? b->titleForState(ControlStateBit::Normal).value_or("") : std::string();
}

Button* ActionSheet::buttonAtIndex(int32_t index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)].get() : nullptr;
}

float ActionSheet::titleHeight(float width) const {
    if (title_.empty()) return 0;
    // A height of 0 leaves the measurement unbounded, and rounding up keeps the last line from
    // being clipped by a fraction of a point.
    const gfx::Size needed = titleLabel_->sizeThatFitsText({width, 0});
    return std::max(kTitleHeight, std::ceil(needed.height));
}

// Without a title, two buttons and a cancel button take 32 for the spacing, 3 * 44 + 2 * 8 = 148
// for the column and 8 for the extra gap: 188. A title of one 22-point line adds 30.
float ActionSheet::sheetHeight(float width) const {
    float h = 2 * kSpacing;
    if (!title_.empty()) h += titleHeight(width) + kButtonGap;
    if (!buttons_.empty())
        h += float(buttons_.size()) * kButtonHeight + float(buttons_.size() - 1) * kButtonGap;
    if (cancelIndex_ >= 0 && buttons_.size() > 1) h += kButtonGap;
    return h;
}

void ActionSheet::layoutSubviews() {
    const float width = bounds().width() - 2 * kSideMargin;
    float y = kSpacing;
    if (!title_.empty()) {
        const float height = titleHeight(width);
        titleLabel_->setFrame(gfx::makeRect(kSideMargin, y, width, height));
        y += height + kButtonGap;
    }
    for (int32_t i = 0; i < numberOfButtons(); ++i) {
        // Sets the cancel button apart. In a three-button sheet without a title the tops are 16,
        // 68 and 128, and the last button ends at 172, 16 above the sheet's bottom.
        if (i == cancelIndex_ && i > 0) y += kButtonGap;
        buttons_[size_t(i)]->setFrame(gfx::makeRect(kSideMargin, y, width, kButtonHeight));
        y += kButtonHeight + kButtonGap;
    }
}

void ActionSheet::placeInWindow(Window* window) {
    const gfx::Rect screen = window->bounds();
    // The same width that layoutSubviews() derives from the sheet's bounds, so the title wraps
    // alike in both.
    const float h = sheetHeight(screen.width() - 2 * kSideMargin);
    // Below the bottom edge first (a plain change), then up.
    setFrame(gfx::makeRect(0, screen.height(), screen.width(), h));
    setNeedsLayout();
    // Lays the content out before the animation opens, so that just the sheet's move is animated;
    // the second frame has the same size.
    layoutIfNeeded();
    ViewAnimation::beginAnimations("ActionSheetSlide", nullptr);
    ViewAnimation::setAnimationDuration(kSlideDuration);
    ViewAnimation::setAnimationCurve(AnimationCurve::EaseOut);
    setFrame(gfx::makeRect(0, screen.height() - h, screen.width(), h));
    ViewAnimation::commitAnimations();
}

void ActionSheet::showInView(View*) {
    presentSheet();
}

void ActionSheet::buttonPressed(core::Object* sender) {
    // The delegate may release the sheet during its call, and members are still used afterwards.
    const auto keep = core::keepAlive(this);
    auto* button = dynamic_cast<Button*>(sender);
    if (!button || !isVisible()) return;
    const int32_t index = button->tag();
    delegate_.call([&](ActionSheetDelegate& d) { d.actionSheetClickedButtonAtIndex(this, index); });
    // Returns at once if the delegate's click handler has already made the sheet invisible.
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int32_t index, bool animated) {
    if (!isVisible()) return;
    const auto keep = core::keepAlive(this);
    // Kept because sheetDidDisappear() is given no index.
    dismissIndex_ = index;
    delegate_.call([&](ActionSheetDelegate& d) { d.actionSheetWillDismissWithButtonIndex(this, index); });
    dismissSheet(animated);
}

void ActionSheet::sheetDidDisappear() {
    const auto keep = core::keepAlive(this);
    delegate_.call(
        [&](ActionSheetDelegate& d) { d.actionSheetDidDismissWithButtonIndex(this, dismissIndex_); });
}

}  // namespace ui
