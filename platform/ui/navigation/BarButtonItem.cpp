/*
 * Turns a title, image, system item or custom view into the one view a bar shows, and turns taps
 * on it into an action sent to a target. The factories only fill in state through the setters, and
 * the button itself is made on the first call to view(). Until then refreshButton() returns at
 * once, so setters may run in any order except that setSystemItem() also replaces the style. A tap
 * goes from the button through buttonTapped() to sendAction(), which passes the item, not the
 * button, as sender.
 */
#include "platform/ui/navigation/BarButtonItem.h"

#include <algorithm>
#include <array>

#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"

namespace ui {
namespace {

// The words the system items show (no icon set of our own yet).
const char* systemItemTitle(BarButtonSystemItem item) {
    // Indexed by the enum's value, so the order must follow BarButtonSystemItem, from Done = 0 to
    // Trash = 16. The two empty titles at 5 and 6 are FlexibleSpace and FixedSpace.
    static constexpr std::array<const char*, 17> kTitles = {
        "Done",   "Cancel",   "Edit",      "Save",   "+",       "",     "",       "Compose", "Reply",
        "Action", "Organize", "Bookmarks", "Search", "Refresh", "Stop", "Camera", "Trash"};
    // The unsigned conversion turns a negative value into a huge one, so the single comparison
    // below rejects values off either end.
    const auto index = size_t(item);
    return index < kTitles.size() ? kTitles[index] : "";
}

// The style a system item draws with: Done and Save stand out.
BarButtonItemStyle systemItemStyle(BarButtonSystemItem item) {
    return item == BarButtonSystemItem::Done || item == BarButtonSystemItem::Save
               ? BarButtonItemStyle::Done
               : BarButtonItemStyle::Bordered;
}

core::Ref<BarButtonItem> made(core::Object* target, BarButtonItem::Action action) {
    core::Ref<BarButtonItem> item(new BarButtonItem);
    item->setTarget(target);
    item->setAction(action);
    return item;
}

}  // namespace

BarButtonItem::BarButtonItem() = default;

core::Ref<BarButtonItem> BarButtonItem::itemWithTitle(std::string title, BarButtonItemStyle style,
                                                      core::Object* target, Action action) {
    core::Ref<BarButtonItem> item = made(target, action);
    item->setStyle(style);
    item->setTitle(std::move(title));
    return item;
}

core::Ref<BarButtonItem> BarButtonItem::itemWithImage(Image* image, BarButtonItemStyle style,
                                                      core::Object* target, Action action) {
    core::Ref<BarButtonItem> item = made(target, action);
    item->setStyle(style);
    item->setImage(image);
    return item;
}

core::Ref<BarButtonItem> BarButtonItem::itemWithSystemItem(BarButtonSystemItem system, core::Object* target,
                                                           Action action) {
    core::Ref<BarButtonItem> item = made(target, action);
    item->setSystemItem(system);
    return item;
}

core::Ref<BarButtonItem> BarButtonItem::itemWithCustomView(View* view) {
    // No target or action is set, so sendAction() on such an item finds no target and returns.
    core::Ref<BarButtonItem> item(new BarButtonItem);
    item->setCustomView(view);
    return item;
}

bool BarButtonItem::initWithCoder(Coder&) {
    return true;  // title, style, systemItem and enabled come as properties
}

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    refreshButton();
}

void BarButtonItem::setImage(Image* image) {
    image_ = core::keepAlive(image);
    refreshButton();
}

void BarButtonItem::setCustomView(View* view) {
    customView_ = core::keepAlive(view);
}

void BarButtonItem::setSystemItem(BarButtonSystemItem item) {
    systemItem_ = item;
    // Overwrites any style set earlier; a caller that wants another one must call setStyle() after
    // this.
    style_ = systemItemStyle(item);
    refreshButton();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    // Keeps the style within the cases refreshButton() handles: 7 becomes Done (2), -1 becomes
    // Plain (0).
    style_ = BarButtonItemStyle(std::clamp(int(style), 0, 2));
    refreshButton();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // The item has no button state to lean on for a custom view, so it blocks touches and dims the
    // view itself. The alpha is set outright: enabling replaces whatever alpha the view had with
    // 1.
    if (customView_) {
        customView_->setUserInteractionEnabled(enabled);
        customView_->setAlpha(enabled ? 1.0f : 0.5f);
    }
    refreshButton();
}

std::string BarButtonItem::displayTitle() const {
    // A title that was set wins over the system item: Save with no title shows "Save", with the
    // title "Send" it shows "Send".
    if (!title_.empty() || !systemItem_) return title_;
    return systemItemTitle(*systemItem_);
}

View* BarButtonItem::view() {
    if (customView_) return customView_.get();
    if (!button_) {
        button_ = Button::buttonWithType(ButtonType::Custom);
        button_->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(12).get());
        button_->addTarget(this, core::SenderSelector(&BarButtonItem::buttonTapped, "buttonTapped"),
                           ControlEvent::TouchUpInside);
        // Setters called before the button existed had no effect on it, so all the state gathered
        // so far is applied here.
        refreshButton();
    }
    return button_.get();
}

void BarButtonItem::sendAction() {
    // Checked here as well as on the button, because sendAction() is public and can be called
    // without a tap.
    if (!enabled_) return;
    core::Ref<core::Object> target = target_.lock();
    if (!target) return;
    // The action may drop the last other reference to this item, for instance by replacing the
    // bar's items; this one keeps it alive until the call returns. The locked target above does
    // the same for the target.
    const auto self = core::keepAlive(this);
    // A CallSelector gets the target alone, a SenderSelector also gets this item. An action never
    // set holds monostate, matches neither and sends nothing.
    if (const auto* call = std::get_if<core::CallSelector>(&action_))
        (*call)(target.get());
    else if (const auto* send = std::get_if<core::SenderSelector>(&action_))
        (*send)(target.get(), this);
}

void BarButtonItem::buttonTapped(core::Object*) {
    sendAction();
}

void BarButtonItem::refreshButton() {
    if (!button_) return;
    // An image takes the place of the title: the title is cleared while there is one and comes
    // back when the image is gone.
    button_->setTitle(image_ ? std::nullopt : std::optional<std::string>(displayTitle()),
                      ControlStateBit::Normal);
    button_->setImage(image_.get(), ControlStateBit::Normal);
    button_->setTitleColor(gfx::Color::white(), ControlStateBit::Normal);
    switch (style_) {
        case BarButtonItemStyle::Plain:
            button_->setBackgroundColor(std::nullopt);
            break;
        case BarButtonItemStyle::Bordered:
            button_->setBackgroundColor(Color::colorWithWhite(0, 0.25f));
            break;
        case BarButtonItemStyle::Done:
            button_->setBackgroundColor(Color::colorWithRed(0.2f, 0.4f, 0.85f, 1));
            break;
    }
    button_->setEnabled(enabled_);
    // Pads the fitting width by 16 and holds it to the minimum: 40 gives 56, 10 gives 32 rather
    // than 26. The origin is kept, since placing the button is the bar's work;
    // NavigationBar::layoutItems() reads the size set here.
    const gfx::Size fits = button_->sizeThatFits({200, kButtonHeight});
    button_->setFrame(gfx::makeRect(button_->frame().origin.x, button_->frame().origin.y,
                                    std::max(kMinimumWidth, fits.width + 16), kButtonHeight));
}

}  // namespace ui
