/*
 * Keeps a stack of navigation items, the last being the top, and shows the top one as up to three
 * subviews: left, title and right. Changes to the stack, and changes an item reports through
 * itemChanged(), end in layoutItems(), which picks the views, swaps the subviews and then places
 * them. The title label and back button are made once in initWithFrame() and used by the layout
 * without a null check, so a bar must be initialised before it gets items. A tap on the back
 * button goes to the delegate, or pops the top item when there is none.
 */
#include "platform/ui/navigation/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace ui {
namespace {

// The background of each style when no tint is set.
Color styleColor(BarStyle style) {
    // Default leaves the switch for the return at the end, which gives the blue-grey.
    switch (style) {
        case BarStyle::Black:
            return Color::colorWithWhite(0, 1);
        case BarStyle::BlackTranslucent:
            return Color::colorWithWhite(0, 0.5f);
        case BarStyle::Default:
            break;
    }
    return Color::colorWithRed(0.30f, 0.38f, 0.50f, 1);
}

// Centres `view` vertically at `x` and answers its right edge.
float placeAt(View* view, float x, float barHeight) {
    // The view keeps its size, so it must have been sized before. Rounding down keeps it on a
    // whole point: 31 high in a bar of 44 gives 6, not 6.5.
    const gfx::Size size = view->bounds().size;
    view->setFrame(gfx::makeRect(x, std::floor((barHeight - size.height) / 2), size.width, size.height));
    return x + size.width;
}

}  // namespace

core::Ref<NavigationBar> NavigationBar::navigationBarWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new NavigationBar, [&](NavigationBar& b) { return b.initWithFrame(frame); });
}

NavigationBar::NavigationBar() = default;

NavigationBar::~NavigationBar() {
    for (auto& item : items_) item->bar_ = nullptr;
}

bool NavigationBar::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setAutoresizingMask(Autoresizing::FlexibleWidth);
    // The width can be zero here, as layoutItems() sets the frame whenever the label is shown.
    titleLabel_ = Label::labelWithFrame(gfx::makeRect(0, 0, 0, kHeight));
    titleLabel_->setFont(gfx::SystemFont::boldSystemFontOfSize(20).get());
    titleLabel_->setTextColor(gfx::Color::white());
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setBackgroundColor(std::nullopt);
    titleLabel_->setShadowColor(gfx::Color{0, 0, 0, 0.5f});
    // A title longer than the room between the buttons shrinks before it is cut short.
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setMinimumFontSize(14);
    titleLabel_->setDebugName("title");
    backButton_ = Button::buttonWithType(ButtonType::Custom);
    backButton_->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(12).get());
    backButton_->setTitleColor(gfx::Color::white(), ControlStateBit::Normal);
    backButton_->setBackgroundColor(Color::colorWithWhite(0, 0.25f));
    backButton_->setDebugName("back");
    backButton_->addTarget(this, core::SenderSelector(&NavigationBar::backTapped, "backTapped"),
                           ControlEvent::TouchUpInside);
    applyLooks();
    return true;
}

void NavigationBar::setBarStyle(BarStyle style) {
    style_ = BarStyle(std::clamp(int(style), 0, 2));
    applyLooks();
}

void NavigationBar::setTintColor(std::optional<Color> color) {
    tint_ = color;
    applyLooks();
}

void NavigationBar::applyLooks() {
    setBackgroundColor(tint_ ? *tint_ : styleColor(style_));
    // Opacity follows the style alone, so a tinted BlackTranslucent bar still counts as not
    // opaque.
    setOpaque(style_ != BarStyle::BlackTranslucent);
}

// ---- items

void NavigationBar::adoptItem(NavigationItem* item) {
    item->bar_ = this;
}

void NavigationBar::releaseItem(NavigationItem* item) {
    // An item may have been adopted by another bar since; its link to that bar must then stay.
    if (item->bar_ == this) item->bar_ = nullptr;
}

void NavigationBar::setItems(std::vector<core::Ref<NavigationItem>> items, bool) {
    // The rest of the bar uses its items without null checks, so nulls are dropped on the way in.
    std::erase(items, nullptr);
    // Releasing comes before adopting: an item in both the old and the new list would otherwise
    // end up with no bar. The animated flag is ignored, and the change shows at once.
    for (auto& old : items_) releaseItem(old.get());
    items_ = std::move(items);
    for (auto& item : items_) adoptItem(item.get());
    layoutItems();
}

void NavigationBar::pushNavigationItem(NavigationItem* item, bool) {
    if (!item) return;
    adoptItem(item);
    items_.push_back(core::keepAlive(item));
    layoutItems();
}

core::Ref<NavigationItem> NavigationBar::popNavigationItemAnimated(bool) {
    // The bottom item can't be popped, so a bar that has items keeps at least one.
    if (items_.size() < 2) return nullptr;
    // Held here so that the item outlives its removal from the stack and can be handed to the
    // caller.
    core::Ref<NavigationItem> top = std::move(items_.back());
    items_.pop_back();
    releaseItem(top.get());
    layoutItems();
    return top;
}

NavigationItem* NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back().get();
}

NavigationItem* NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get();
}

Button* NavigationBar::backButton() const {
    // The button exists even while hidden or replaced by a left item, so what was last laid out
    // decides the answer.
    return shown_.left == backButton_.get() ? backButton_.get() : nullptr;
}

void NavigationBar::itemChanged(NavigationItem*) {
    // Which item changed doesn't matter: a lower item's title can be the back button's, and its
    // width affects the room for the title, so the whole bar is laid out again.
    layoutItems();
}

void NavigationBar::backTapped(core::Object*) {
    // The delegate may let go of the bar during the call.
    const auto self = core::keepAlive(this);
    // With a delegate the bar pops nothing itself; taking the item off is then up to the delegate.
    if (!delegate_.call([&](NavigationBarDelegate& d) { d.navigationBarBackButtonTapped(this); }))
        popNavigationItemAnimated(true);
}

// ---- layout

gfx::Size NavigationBar::sizeThatFits(gfx::Size size) const {
    return {size.width, kHeight};
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    layoutItems();
}

void NavigationBar::layoutItems() {
    NavigationItem* top = topItem();
    NavigationItem* below = backItem();
    // Stays empty when there are no items, which makes the steps below remove every view the bar
    // had placed.
    Shown next;
    if (top) {
        if (top->leftBarButtonItem()) {
            next.left = top->leftBarButtonItem()->view();
        } else if (below && !top->hidesBackButton()) {
            // The full back title is tried on each layout, so one that gave way to "Back" returns
            // once there is room. This also sizes the button, which titleFitsBeside() relies on.
            setBackTitle(below->backTitle());
            next.left = backButton_.get();
        }
        if (top->rightBarButtonItem()) next.right = top->rightBarButtonItem()->view();
        if (top->titleView()) {
            next.title = top->titleView();
        } else {
            // Must be set before the fit test below, which measures the label's current text.
            titleLabel_->setText(top->title());
            next.title = titleLabel_.get();
            // A back title that leaves the page's own title no room to show
            // whole, even shrunk, gives way to "Back".
            if (next.left == backButton_.get() && !titleFitsBeside(next.left, next.right))
                setBackTitle(NavigationItem::kDefaultBackTitle);
        }
    }

    // Views no longer shown leave; new ones go on top of what is there.
    const View* wanted[] = {next.left, next.title, next.right};
    // The superview check leaves alone a view that someone has since moved into another parent.
    for (auto& view : placed_)
        if (std::find(std::begin(wanted), std::end(wanted), view.get()) == std::end(wanted) &&
            view->superview() == this)
            view->removeFromSuperview();
    placed_.clear();
    for (View* view : {next.left, next.title, next.right}) {
        if (!view) continue;
        if (view->superview() != this) addSubview(view);
        placed_.push_back(core::keepAlive(view));
    }
    // These are plain pointers; the references in placed_ keep the views alive behind them.
    shown_ = next;

    const float width = bounds().size.width, height = bounds().size.height;
    float leftEnd = kEdgeMargin, rightStart = width - kEdgeMargin;
    if (next.left) leftEnd = placeAt(next.left, kEdgeMargin, height) + kEdgeMargin;
    // In a bar 320 wide, a left view of 50 gives leftEnd 5 + 50 + 5 = 60, and a right view of 60
    // placed at 255 gives rightStart 315 - 60 - 5 = 250.
    if (next.right)
        rightStart = placeAt(next.right, width - kEdgeMargin - next.right->bounds().size.width, height) -
                     next.right->bounds().size.width - kEdgeMargin;
    if (next.title == titleLabel_.get()) {
        // Centred on the bar while that fits between the buttons; a longer
        // title takes the whole room between them (cut short only past it).
        const float side = std::max(leftEnd, width - rightStart);
        // The wider side is reserved on both sides to keep the middle: with 60 and 250 as above,
        // side is 70 and centred 180. A text of 150 gets 70 to 250, one of 185 gets the full 60 to
        // 250.
        const float centred = std::max(0.0f, width - 2 * side);
        // The huge width asks for the text's natural, unconstrained width.
        const float text = titleLabel_->sizeThatFits({1e6f, height}).width;
        if (text <= centred)
            titleLabel_->setFrame(gfx::makeRect(side, 0, centred, height));
        else
            titleLabel_->setFrame(gfx::makeRect(leftEnd, 0, std::max(0.0f, rightStart - leftEnd), height));
    } else if (next.title) {
        const gfx::Size size = next.title->bounds().size;
        // Centred, then pushed clear of the buttons: with 60 and 250 as above, a view 185 wide
        // moves from 67 to 65. The inner max keeps the upper bound from falling below the lower,
        // which std::clamp requires; a view wider than the room starts at leftEnd and runs past
        // rightStart.
        const float x = std::clamp(std::floor((width - size.width) / 2), leftEnd,
                                   std::max(leftEnd, rightStart - size.width));
        next.title->setFrame(
            gfx::makeRect(x, std::floor((height - size.height) / 2), size.width, size.height));
    }
}

void NavigationBar::setBackTitle(const std::string& title) {
    backButton_->setTitle(title, ControlStateBit::Normal);
    const gfx::Size fits = backButton_->sizeThatFits({160, BarButtonItem::kButtonHeight});
    // Only the size matters here, with the same padding and minimum as an item's button; placeAt()
    // sets the position later.
    backButton_->setFrame(gfx::makeRect(0, 0, std::max(BarButtonItem::kMinimumWidth, fits.width + 16),
                                        BarButtonItem::kButtonHeight));
}

bool NavigationBar::titleFitsBeside(const View* left, const View* right) const {
    // Must agree with the room layoutItems() leaves: 320 - 10, less 55 for a left view of 50 and
    // 65 for a right view of 60, is 190, the same as 250 - 60.
    float room = bounds().size.width - 2 * kEdgeMargin;
    for (const View* side : {left, right})
        if (side) room -= side->bounds().size.width + kEdgeMargin;
    // The label picks the font it would shrink to for this room; if the text is still wider in
    // that font, it would be cut short.
    const core::Ref<gfx::SystemFont> font = titleLabel_->fontFittingWidth(room);
    return gfx::sizeWithFont(titleLabel_->text(), font.get()).width <= room;
}

void NavigationBar::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    if (style_ != BarStyle::Default) info.props.push_back("style=" + std::to_string(int(style_)));
    info.props.push_back("items=" + std::to_string(items_.size()));
}

}  // namespace ui
