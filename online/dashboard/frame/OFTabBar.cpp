// Sections: item · bar

#include "online/dashboard/frame/OFTabBar.h"

#include <cmath>

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/navigation/NavigationController.h"

namespace {

// A dark grey, about 0.18 in each channel, at an alpha of about 0.36, so the tab beneath stays
// visible through the disabled overlay.
constexpr gfx::Color kOverlayColor{47.0f / 255, 47.0f / 255, 47.0f / 255, 91.0f / 255};

}  // namespace

core::Ref<ui::ViewController> OFTabBarDelegate::tabBarLoadViewController(OFTabBar*, const std::string& name,
                                                                         OFTabBarItem*) {
    return OFControllerLoader::load(name);
}

// The cast gives null both for a null controller and for one that does not implement
// OFTabBarItemOwner, so either case ends without touching a badge, as does an owner whose tab is
// null.
void setTabBadgeValue(ui::ViewController* controller, int value) {
    auto* owner = dynamic_cast<OFTabBarItemOwner*>(controller);
    if (OFTabBarItem* item = owner ? owner->owningTabBarItem() : nullptr) item->setBadgeValue(value);
}

// --- item ---------------------------------------------------------------------------------------

core::Ref<OFTabBarItem> OFTabBarItem::item(OFTabBar* parent, std::optional<std::string> controllerName,
                                           std::string name, ui::Image* activeImage, ui::Image* inactiveImage,
                                           ui::Image* disabledImage) {
    // The bar's whole size is only a starting frame. The item works out its real slot in
    // layoutSubviews, once it is in the bar's items().
    core::Ref<OFTabBarItem> item = core::makeInitialised(new OFTabBarItem, [&](OFTabBarItem& made) {
        return made.initWithFrame(
            gfx::makeRect(0, 0, parent->bounds().size.width, parent->bounds().size.height));
    });
    if (!item) return nullptr;
    // A plain back pointer: the item does not keep its bar alive. These fields must be filled
    // before build(), which reads the parent's style and images as well as the item's own name and
    // pictures.
    item->m_parent = parent;
    item->m_controllerName = std::move(controllerName);
    item->m_name = std::move(name);
    item->m_activeImage = core::keepAlive(activeImage);
    item->m_inactiveImage = core::keepAlive(inactiveImage);
    item->m_disabledImage = core::keepAlive(disabledImage);
    item->build();
    return item;
}

// The bar's style at this moment decides which views exist. Style 2 creates neither m_label nor
// m_hit, so code that can run for each style has to test them or branch on style first. applyLook
// uses m_label untested outside style 2, so moving a bar from style 2 to another style after its
// items are built would break it.
void OFTabBarItem::build() {
    const OFTabBar& bar = *m_parent;
    const float w = bounds().size.width, h = bounds().size.height;
    using namespace ui::Autoresizing;
    m_button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_button->setFrame(bounds());
    m_button->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_button->setAccessibilityLabel(m_name);  // the bar may show only its picture
    // The three targets form one press: touching down shows the hit overlay, lifting inside
    // selects the tab, and lifting outside or dragging off fades the overlay without selecting
    // anything.
    m_button->addTarget(this, CORE_SELECTOR(OFTabBarItem, didHit), ui::ControlEvent::TouchDown);
    m_button->addTarget(this, CORE_SELECTOR(OFTabBarItem, didTapTabItem), ui::ControlEvent::TouchUpInside);
    m_button->addTarget(this, CORE_SELECTOR(OFTabBarItem, didCancelHit),
                        ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchDragExit);
    if (bar.style != 2) {
        // The background is wider than the item by the bar's overlap and so reaches over the right
        // neighbour. The flexible width keeps that surplus when the item is resized: an item going
        // from 320 to 100 wide with an overlap of 10 has a background going from 330 to 110.
        m_background = ui::ImageView::imageViewWithFrame(gfx::makeRect(0, 0, w + bar.overlap, h));
        m_background->setContentMode(ui::ContentMode::ScaleToFill);
        m_background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        m_background->setImage(bar.inactiveItemBackgroundImage.get());
        addSubview(m_background.get());
        addSubview(m_button.get());
        m_hit = ui::ImageView::imageViewWithImage(bar.hitOverlayImage.get());
        m_hit->setHidden(true);
        addSubview(m_hit.get());
        m_icon = ui::ImageView::imageViewWithFrame(gfx::makeRect(0, 0, w, h - 12));
        m_icon->setImage(m_inactiveImage.get());
        m_icon->setContentMode(ui::ContentMode::Center);
        m_icon->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // The icon lies above the button in the subview order, so it must refuse touches for them
        // to reach the button.
        m_icon->setUserInteractionEnabled(false);
        addSubview(m_icon.get());
        m_label = ui::Label::labelWithFrame(gfx::makeRect(0, h - 20, w, 20));
        m_label->setText(m_name);
        m_label->setTextAlignment(static_cast<gfx::TextAlignment>(bar.textAlignment));
        m_label->setFont(gfx::SystemFont::boldSystemFontOfSize(bar.style == 0 ? 10 : 14).get());
        m_label->setTextColor(bar.inactiveTextColor);
        m_label->setShadowColor(bar.inactiveShadowColor);
        if (bar.inactiveShadowColor) m_label->setShadowOffset(gfx::Size{0, 1});
        m_label->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        m_label->setBackgroundColor(ui::Color::clearColor());
        if (bar.style == 1)
            m_label->setFrame(gfx::makeRect(bar.labelPadding.origin.x, bar.labelPadding.origin.y,
                                            w - bar.labelPadding.size.width + bar.overlap,
                                            h - bar.labelPadding.size.height));
        addSubview(m_label.get());
    } else {
        // In this style the two pictures are stacked: the background holds the inactive one and
        // the icon the active one, starting at alpha 0. Selecting the tab is then just a fade of
        // the icon.
        m_background = ui::ImageView::imageViewWithFrame(bounds());
        m_background->setImage(m_inactiveImage.get());
        m_background->setContentMode(ui::ContentMode::Center);
        addSubview(m_background.get());
        addSubview(m_button.get());
        m_icon = ui::ImageView::imageViewWithFrame(bounds());
        m_icon->setImage(m_activeImage.get());
        m_icon->setContentMode(ui::ContentMode::Center);
        m_icon->setUserInteractionEnabled(false);
        m_icon->setAlpha(0);
        addSubview(m_icon.get());
    }
    // Without a divider image the view is still made, with width 0, because the bar's
    // layoutSubviews calls dividerView() on every item without a null test.
    const float dividerWidth = bar.dividerImage ? bar.dividerImage->size().width : 0;
    m_divider = ui::ImageView::imageViewWithFrame(gfx::makeRect(-1, 0, dividerWidth, h));
    m_divider->setAutoresizingMask(FlexibleRightMargin | FlexibleHeight);
    m_divider->setImage(bar.dividerImage.get());
    addSubview(m_divider.get());
    // Added last, so that at build time the badge lies above the item's other views.
    m_badge = OFBadgeView::redBadge();
    addSubview(m_badge.get());
}

void OFTabBarItem::setBadgeValue(int value) {
    m_badge->setValue(value);
}

void OFTabBarItem::setActive(bool active) {
    if (m_disabled) return;
    // Kept from before the change, so that showing the active tab again neither repeats the appear
    // callbacks nor starts a second pulse.
    const bool wasActive = m_active;
    m_active = active;
    OFTabBar& bar = *m_parent;
    if (active) {
        if (m_controllerName) {
            bool justLoaded = false;
            if (!m_controller) {
                // The choice between the two names is made only when a controller has to be
                // loaded. A later change in approval has no effect on this tab until its
                // controller is unloaded and the tab is shown again.
                std::string name = *m_controllerName;
                if (m_disabledControllerName && !ZaruZudiv::hasUserApprovedRuzez())
                    name = *m_disabledControllerName;
                m_controller = bar.loadTabItemViewController(name, this);
                // Stays false when the loader returned nothing. In that case the page steps below
                // are skipped, and the next activation tries to load again.
                justLoaded = bool(m_controller);
            }
            if (m_controller) {
                ui::View* page = m_controller->view();
                // A controller unloaded while its tab stayed active is new to the screen although
                // wasActive is true, so justLoaded also has to trigger the appear callbacks.
                if (justLoaded || !wasActive) {
                    m_controller->viewWillAppear(false);
                    page->setHidden(false);
                    m_controller->viewDidAppear(false);
                }
                // This runs at every activation, not just the first. A tab activated while the bar
                // had no superview therefore gets its page inserted the next time it is shown, and
                // the page's frame follows any change in the superview's size. With a superview
                // 480 high and a bar 49 high, the page is 431 high.
                ui::View* host = bar.superview();
                if (!page->superview() && host) host->insertSubviewBelowSubview(page, &bar);
                if (ui::View* sv = page->superview())
                    page->setFrame(gfx::makeRect(0, 0, sv->bounds().size.width,
                                                 sv->bounds().size.height - bar.bounds().size.height));
            }
        }
    }
    applyLook();
    if (active) {
        if (bar.style == 2)
            fadeIcon(1);
        else if (bar.pulse && !wasActive)
            animatePulse();
    } else {
        // For styles 0 and 1 this brings back to full alpha an icon that the pulse may have left
        // anywhere between 0.5 and 1. For style 2 it hides the active picture again.
        fadeIcon(bar.style == 2 ? 0 : 1);
        if (m_controller) {
            m_controller->viewWillDisappear(false);
            // The view is hidden, not removed, so returning to the tab only has to unhide it. The
            // test avoids creating a view just to hide it.
            if (m_controller->isViewLoaded()) m_controller->view()->setHidden(true);
            m_controller->viewDidDisappear(false);
        }
    }
    // Switching tabs also clears the press overlay that didHit showed, since lifting the finger
    // inside the button does not call didCancelHit directly.
    didCancelHit();
}

void OFTabBarItem::fadeIcon(float alpha) {
    // A pulse rising to 1 has the model at 1 already: take the model to what
    // shows, so the fade is a change and replaces the pulse.
    const float shown = m_icon->presentation().alpha;
    // For example, with the pulse rising the model is 1 while 0.7 shows. Fading to 1 would change
    // nothing in the model, so it is first set to 0.7 and then animated to 1.
    if (m_icon->alpha() == alpha && shown != alpha) m_icon->setAlpha(shown);
    ui::ViewAnimation::beginAnimations("fadeTabBarIcon", nullptr);
    ui::ViewAnimation::setAnimationDuration(kIconFadeSeconds);
    ui::ViewAnimation::setAnimationBeginsFromCurrentState(true);
    m_icon->setAlpha(alpha);
    ui::ViewAnimation::commitAnimations();
}

void OFTabBarItem::animatePulse() {
    // Off screen a block stops at once, which would start the next beat
    // inside this one, without end; didMoveToWindow starts it later.
    if (!m_icon->window()) return;
    // The direction comes from the model alpha, which already holds the end value of the last
    // half-beat. From 1 the icon falls to 0.5; when that ends, 0.5 is not 1, so the next call
    // rises. A full breath takes two half-beats, 3.5 s.
    const bool rising = m_icon->alpha() != 1.0f;
    ui::ViewAnimation::beginAnimations("pulseTabBarIcon", nullptr);
    ui::ViewAnimation::setAnimationDuration(kPulseSeconds);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(OFTabBarItem, pulseDidStop));
    // A falling beat may begin while the fade back to 1 is still running, with the model at 1 but
    // less showing. Starting from what shows avoids a jump to full alpha.
    if (!rising) ui::ViewAnimation::setAnimationBeginsFromCurrentState(true);
    m_icon->setAlpha(rising ? 1.0f : kPulseLowAlpha);
    ui::ViewAnimation::commitAnimations();
}

// A tab selected before its bar was on screen starts breathing there.
void OFTabBarItem::didMoveToWindow() {
    // This is also called when the item leaves its window, and the window() test ignores that
    // case. Style 2 is left out because there the icon's alpha tells active from inactive.
    if (window() && m_active && !m_disabled && m_parent && m_parent->pulse && m_parent->style != 2)
        animatePulse();
}

// Only a half-beat that ran its course starts the next: one that a fade or
// a newer pulse replaced ends the chain (restarting it would replace the
// running pulse in turn, every frame).
void OFTabBarItem::pulseDidStop(const std::string&, bool finished, void*) {
    if (finished && m_active && !m_disabled && m_parent && m_parent->pulse) animatePulse();
}

// The background, icon and label colours for the active, inactive or
// disabled state (the overlay is separate).
void OFTabBarItem::applyLook() {
    const OFTabBar& bar = *m_parent;
    // Only the background changes here, falling back to the inactive picture when there is no
    // disabled one. The active picture is in m_icon, and setActive fades it.
    if (bar.style == 2) {
        if (m_disabled) {
            m_background->setImage(m_disabledImage ? m_disabledImage.get() : m_inactiveImage.get());
        } else {
            m_background->setImage(m_inactiveImage.get());
        }
        return;
    }
    // The icon is left alone in this branch: setDisabled picks it after calling here, because the
    // choice depends on whether the item has a disabled image.
    if (m_disabled) {
        m_background->setImage(bar.disabledItemBackgroundImage.get());
        m_label->setTextColor(bar.disabledTextColor);
        m_label->setShadowColor(bar.disabledShadowColor);
        return;
    }
    m_background->setImage(m_active ? bar.activeItemBackgroundImage.get()
                                    : bar.inactiveItemBackgroundImage.get());
    m_icon->setImage(m_active ? m_activeImage.get() : m_inactiveImage.get());
    m_label->setTextColor(m_active ? bar.activeTextColor : bar.inactiveTextColor);
    m_label->setShadowColor(m_active ? bar.activeShadowColor : bar.inactiveShadowColor);
}

// m_active is left as it was, so a tab that was active when disabled gets its active look back
// from applyLook when it is enabled again.
void OFTabBarItem::setDisabled(bool disabled) {
    m_disabled = disabled;
    const OFTabBar& bar = *m_parent;
    if (disabled) {
        applyLook();
        if (bar.style != 2) {
            // A disabled picture of the item's own is enough to mark the state. Without one, the
            // inactive picture is dimmed by the overlay instead.
            if (m_disabledImage)
                m_icon->setImage(m_disabledImage.get());
            else {
                m_icon->setImage(m_inactiveImage.get());
                addDisabledOverlay();
            }
        }
    } else {
        if (bar.style != 2) removeDisabledOverlay();
        applyLook();
        // Enabling has to restore the icon's animation too. An inactive icon goes back to full
        // alpha, while an active one starts breathing again, because pulseDidStop lets the chain
        // end while the tab is disabled.
        if (bar.style != 2 && !m_active)
            fadeIcon(1);
        else if (bar.style != 2 && bar.pulse)
            animatePulse();
    }
}

void OFTabBarItem::addDisabledOverlay() {
    // Disabling a tab twice must not stack two overlays, which would dim it twice and leave one
    // behind on enabling.
    removeDisabledOverlay();
    m_overlay = ui::View::viewWithFrame(m_background->frame());
    m_overlay->setBackgroundColor(ui::Color(kOverlayColor));
    m_overlay->setOpaque(false);
    m_overlay->setAutoresizesSubviews(false);
    if (ui::Image* icon = m_parent->disabledOverlayIconImage.get()) {
        const float ow = m_overlay->bounds().size.width;
        core::Ref<ui::ImageView> iconView = ui::ImageView::imageViewWithImage(icon);
        iconView->setFrame(gfx::makeRect((ow - icon->size().width) / 2, 5, ow, icon->size().height));
        iconView->setContentMode(ui::ContentMode::Center);
        m_overlay->addSubview(iconView.get());
        // The overlay's icon takes the place of the tab's own. removeDisabledOverlay must unhide
        // m_icon again, which is why the overlay should be taken down only through that method.
        m_icon->setHidden(true);
    }
    addSubview(m_overlay.get());
}

void OFTabBarItem::removeDisabledOverlay() {
    if (!m_overlay) return;
    m_icon->setHidden(false);
    m_overlay->removeFromSuperview();
    m_overlay = nullptr;
}

void OFTabBarItem::didHit() {
    if (m_disabled || !m_hit) return;
    m_hit->setHidden(false);
    // didCancelHit fades the overlay to alpha 0 but does not hide it, so both properties have to
    // be reset for it to show at the next press.
    m_hit->setAlpha(1);
}

void OFTabBarItem::didTapTabItem() {
    if (!m_disabled) m_parent->showTab(this);
}

void OFTabBarItem::didCancelHit() {
    if (!m_hit) return;
    ui::ViewAnimation::beginAnimations("fadeTabBarHit", nullptr);
    m_hit->setAlpha(0);
    ui::ViewAnimation::commitAnimations();
}

void OFTabBarItem::layoutSubviews() {
    const OFTabBar& bar = *m_parent;
    const size_t n = bar.items().size();
    const size_t i = bar.indexOf(this);
    // An item that is not yet in the bar's list has no index and therefore no slot, so it keeps
    // its present frame.
    if (n == 0 || i >= n) return;
    float x = 0, width = 0;
    if (bar.style == 2) {
        // Image segments are as wide as their active picture and are packed from the left. With a
        // left padding of 10 and earlier segments 60 and 70 wide, the third starts at 140. This
        // reads the frames of the earlier items, so they must be laid out first; the bar's
        // layoutSubviews goes through them in index order for that reason.
        width = m_activeImage ? m_activeImage->size().width : 0;
        x = bar.leftPadding;
        for (size_t k = 0; k < i; ++k) x += bar.items()[k]->frame().size.width;
    } else {
        // The overlap is taken off once, for the last item's background, which reaches past its
        // slot. With a bar 320 wide, paddings of 5, an overlap of 10 and three items, each is 100
        // wide, at 5, 105 and 205; the last background ends at 315, just where the right padding
        // begins.
        width = (bar.bounds().size.width - bar.leftPadding - bar.rightPadding - bar.overlap) / float(n);
        x = bar.leftPadding + float(i) * width;
    }
    const float h0 = frame().size.height;
    setFrame(gfx::makeRect(std::round(x), 0, std::round(width), h0));
    const float w = bounds().size.width, h = bounds().size.height;
    if (m_overlay) {
        m_overlay->setFrame(gfx::makeRect(0, 0, w, h));
        for (const auto& sub : m_overlay->subviews())
            sub->setFrame(gfx::makeRect((w - sub->frame().size.width) / 2, -5, w, sub->frame().size.height));
        bringSubviewToFront(m_overlay.get());
    }
    if (m_hit) m_hit->setCenter(gfx::Point{w / 2, h / 2 - 5});
    const gfx::Size icon = m_icon->image() ? m_icon->image()->size() : gfx::Size{};
    if (bar.style == 0)
        m_icon->setFrame(gfx::makeRect(std::round(w / 2 - icon.width / 2),
                                       std::round((h - icon.height - 4) / 2) - 5, icon.width, icon.height));
    else if (bar.style == 1 && m_icon->image())
        m_icon->setFrame(gfx::makeRect(std::round(w / 2 - icon.width / 2),
                                       std::round((h - icon.height - 12) / 2), icon.width, icon.height));
    else if (bar.style == 2) {
        m_icon->setFrame(gfx::makeRect(0, 0, w, h));
        m_background->setFrame(gfx::makeRect(0, 0, w, h));
    }
    const gfx::Size b = m_badge->bounds().size;
    // At the top right, the offset is measured from a badge tucked into the item's corner;
    // otherwise it is measured from the item's centre. For an item 80 wide, a badge 20 by 20 and
    // the default offset (20, -15), bx is 90 and by is -5, so the centre lands at (90.5, -4.5),
    // partly outside the item.
    const float bx = bar.placeBadgeTopRight ? w - b.width / 2 + bar.badgeOffset.x : w / 2 + bar.badgeOffset.x;
    const float by = bar.placeBadgeTopRight ? b.height / 2 + bar.badgeOffset.y : h / 2 + bar.badgeOffset.y;
    m_badge->setCenter(gfx::Point{std::floor(bx) + 0.5f, std::floor(by) + 0.5f});
    // A centred label always spans the full item width, which replaces the horizontal insets that
    // build() took from labelPadding. Its top and height are kept. Labels aligned left or right
    // keep the frame they have.
    if (m_label && bar.textAlignment == 1) {
        const gfx::Rect l = m_label->frame();
        m_label->setFrame(gfx::makeRect(0, l.origin.y, w, l.size.height));
    }
}

// --- bar ----------------------------------------------------------------------------------------

core::Ref<OFTabBar> OFTabBar::tabBarWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFTabBar, [&](OFTabBar& made) { return made.initWithFrame(frame); });
}

bool OFTabBar::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setDefaults();
    return true;
}

bool OFTabBar::initWithCoder(ui::Coder& coder) {
    if (!View::initWithCoder(coder)) return false;
    setDefaults();
    return true;
}

// Both ways of initialising end here. The background view must exist before any item is added,
// because addItem and updateZOrder place the items relative to it.
void OFTabBar::setDefaults() {
    using namespace ui::Autoresizing;
    setBackgroundColor(ui::Color::clearColor());
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    // Decoding may run initWithFrame first: one background view either way.
    if (m_backgroundView) return;
    m_backgroundView = ui::ImageView::imageViewWithFrame(bounds());
    m_backgroundView->setContentMode(ui::ContentMode::ScaleToFill);
    m_backgroundView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_backgroundView->setBackgroundColor(ui::Color::clearColor());
    m_backgroundView->setOpaque(false);
    addSubview(m_backgroundView.get());
}

// Null when nothing is selected, and also when the selected tab is a plain segment or its
// controller is not loaded.
ui::ViewController* OFTabBar::selectedViewController() const {
    return m_selected ? m_selected->viewController() : nullptr;
}

size_t OFTabBar::indexOf(const OFTabBarItem* item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) return i;
    return m_items.size();
}

OFTabBarItem* OFTabBar::addItem(core::Ref<OFTabBarItem> item) {
    // This list holds the reference that keeps an item alive; m_selected is only a plain pointer
    // to one of its entries.
    m_items.push_back(item);
    // Each new item goes directly above the background and so below the items added before it.
    // Until updateZOrder changes this, an earlier tab is drawn over the next one where they
    // overlap.
    insertSubviewAboveSubview(item.get(), m_backgroundView.get());
    setNeedsLayout();
    return item.get();
}

OFTabBarItem* OFTabBar::addViewController(const std::string& controllerName, const std::string& name,
                                          ui::Image* activeImage, ui::Image* inactiveImage,
                                          ui::Image* disabledImage, std::optional<std::string> disabledName) {
    core::Ref<OFTabBarItem> item =
        OFTabBarItem::item(this, controllerName, name, activeImage, inactiveImage, disabledImage);
    item->setDisabledViewControllerName(std::move(disabledName));
    return addItem(item);
}

OFTabBarItem* OFTabBar::addSegmentNamed(const std::string& name, ui::Image* activeImage,
                                        ui::Image* inactiveImage, ui::Image* disabledImage) {
    return addItem(OFTabBarItem::item(this, std::nullopt, name, activeImage, inactiveImage, disabledImage));
}

// With a delegate set, its answer is final: there is no second try with the loader if it returns
// null. A delegate that does not override the call reaches the same loader through the default.
core::Ref<ui::ViewController> OFTabBar::loadTabItemViewController(const std::string& name,
                                                                  OFTabBarItem* item) {
    if (m_delegate) return m_delegate->tabBarLoadViewController(this, name, item);
    return OFControllerLoader::load(name);
}

void OFTabBar::showTab(OFTabBarItem* target, bool showAtRoot, bool notifyDelegate) {
    // Delegate calls in the loop can run code that releases the bar or changes its items. The
    // reference to the bar and the copy of the list keep both valid until the loop ends.
    const core::Ref<OFTabBar> self = core::keepAlive(this);
    const std::vector<core::Ref<OFTabBarItem>> items = m_items;
    for (const auto& item : items) {
        // Items are handled in bar order, not old tab first. Going from the third tab to the
        // first, the new page appears and its delegate calls run before the old page is hidden.
        if (item.get() != target) {
            item->setActive(false);
            continue;
        }
        // Both this and previous must be read before setActive and the new selection overwrite
        // them. They tell a first load from a return, and a tap on the tab already showing from a
        // change of tab.
        const bool wasLoaded = item->viewController() != nullptr;
        OFTabBarItem* previous = m_selected;
        m_selected = item.get();
        item->setActive(true);
        if (item->viewControllerName()) {
            ui::ViewController* controller = item->viewController();
            if (m_delegate && controller && !wasLoaded)
                m_delegate->tabBarDidLoadViewController(this, controller, item.get());
            // This call and the load call above go out even when notifyDelegate is false; that
            // flag governs only the three tab calls below. The controller passed may be null, for
            // instance when loading failed.
            if (m_delegate) m_delegate->tabBarDidSelectViewController(this, selectedViewController());
            if (auto* nav = dynamic_cast<ui::NavigationController*>(controller))
                if (showAtRoot || (wasLoaded && previous == item.get()))
                    nav->popToRootViewControllerAnimated(true);
        }
        if (notifyDelegate && m_delegate) {
            m_delegate->tabBarDidSelectTabItem(this, item.get());
            m_delegate->tabBarDidSelectTabNamed(this, item->name());
            m_delegate->tabBarDidSelectTabAtIndex(this, indexOf(item.get()));
        }
    }
    updateZOrder();
}

void OFTabBar::showTabAtIndex(size_t index, bool showAtRoot, bool notifyDelegate) {
    // The index is unsigned, so this one test covers the whole range. On an empty bar even index 0
    // is refused.
    if (index >= m_items.size()) {
        core::log("OFTabBar: no tab at index %zu of %zu", index, m_items.size());
        return;
    }
    showTab(m_items[index].get(), showAtRoot, notifyDelegate);
}

void OFTabBar::showTabNamed(const std::string& name, bool showAtRoot, bool notifyDelegate) {
    // Each match is shown in turn, so with duplicate names the last one ends up selected and the
    // delegate hears about every one.
    const std::vector<core::Ref<OFTabBarItem>> items = m_items;
    for (const auto& item : items)
        if (item->name() == name) showTab(item.get(), showAtRoot, notifyDelegate);
}

void OFTabBar::showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot,
                                          bool notifyDelegate) {
    const std::vector<core::Ref<OFTabBarItem>> items = m_items;
    // An item without a controller name compares unequal to any string, even an empty one, so
    // plain segments are never matched.
    for (const auto& item : items)
        if (item->viewControllerName() == controllerName) showTab(item.get(), showAtRoot, notifyDelegate);
}

void OFTabBar::disableTab(OFTabBarItem* target, bool notifyDelegate) {
    for (const auto& item : m_items) {
        if (item.get() != target) continue;
        item->setDisabled(true);
        if (notifyDelegate && m_delegate) {
            m_delegate->tabBarDidDisableTabItem(this, m_selected);
            m_delegate->tabBarDidDisableTabNamed(this, m_selected ? m_selected->name() : std::string());
            m_delegate->tabBarDidDisableTabAtIndex(this, indexOf(m_selected));
        }
    }
    updateZOrder();
}

void OFTabBar::disableTabAtIndex(size_t index, bool notifyDelegate) {
    if (index >= m_items.size()) {
        core::log("OFTabBar: no tab at index %zu of %zu", index, m_items.size());
        return;
    }
    disableTab(m_items[index].get(), notifyDelegate);
}

void OFTabBar::disableTabNamed(const std::string& name, bool notifyDelegate) {
    for (const auto& item : std::vector<core::Ref<OFTabBarItem>>(m_items))
        if (item->name() == name) disableTab(item.get(), notifyDelegate);
}

void OFTabBar::disableTabViewControllerNamed(const std::string& controllerName, bool notifyDelegate) {
    for (const auto& item : std::vector<core::Ref<OFTabBarItem>>(m_items))
        if (item->viewControllerName() == controllerName) disableTab(item.get(), notifyDelegate);
}

void OFTabBar::enableAllTabs() {
    // This also reaches tabs that were not disabled: they get their look applied again, and an
    // active one with the pulse on starts a new half-beat.
    for (const auto& item : m_items) item->setDisabled(false);
    updateZOrder();
}

void OFTabBar::unloadTabBarItem(OFTabBarItem* item) {
    // Clearing the item's controller at the end drops its reference, so this one keeps the
    // controller alive through the pop and the delegate call. The delegate is told while the item
    // still holds the controller. The selection and the active flag are not changed, so a caller
    // unloading the selected tab has to show it again to get a page back.
    const core::Ref<ui::ViewController> controller = core::keepAlive(item->viewController());
    if (!controller) return;
    if (auto* nav = dynamic_cast<ui::NavigationController*>(controller.get()))
        nav->popToRootViewControllerAnimated(false);
    if (m_delegate) m_delegate->tabBarWillUnloadViewController(this, controller.get(), item);
    if (controller->isViewLoaded()) controller->view()->removeFromSuperview();
    item->setViewController(nullptr);
}

void OFTabBar::unloadTabBarItemNamed(const std::string& controllerName) {
    for (const auto& item : std::vector<core::Ref<OFTabBarItem>>(m_items)) {
        // An empty optional differs from any string, so plain segments are skipped here as well.
        if (!item->viewController() || item->viewControllerName() != controllerName) continue;
        if (item.get() != m_selected) {
            unloadTabBarItem(item.get());
            continue;
        }
        // The selected tab cannot just be dropped, as its page is showing. Any other tab will do
        // as a temporary stand-by, so the first one found is taken.
        OFTabBarItem* other = nullptr;
        for (const auto& candidate : m_items)
            if (candidate.get() != m_selected) {
                other = candidate.get();
                break;
            }
        if (!other) {
            core::log("Couldn't unload OFTabBarItem %s because it's the only one!", controllerName.c_str());
            continue;
        }
        // Moving to the other tab first gives the old page its disappear callbacks before it is
        // unloaded; showing the item again then loads a new controller. Both moves are ordinary
        // selections: they may load the other tab's controller, and the delegate is notified of
        // each.
        showTab(other);
        unloadTabBarItem(item.get());
        showTab(item.get());
    }
}

void OFTabBar::unloadAllInactiveTabs() {
    for (const auto& item : std::vector<core::Ref<OFTabBarItem>>(m_items))
        if (item.get() != m_selected && item->viewControllerName() && item->viewController())
            unloadTabBarItem(item.get());
}

// Unlike unloadAllInactiveTabs, this includes the selected tab. It stays selected but has no page
// until it is shown again, which loads a new controller.
void OFTabBar::forceUnloadAllTabs() {
    for (const auto& item : std::vector<core::Ref<OFTabBarItem>>(m_items))
        if (item->viewControllerName() && item->viewController()) unloadTabBarItem(item.get());
}

void OFTabBar::setBadgeValueForItemNamed(int value, const std::string& name) {
    for (const auto& item : m_items)
        if (item->name() == name) {
            item->setBadgeValue(value);
            // Only the first item of that name gets the value, whereas showTabNamed and
            // disableTabNamed act on every match.
            return;
        }
}

void OFTabBar::updateZOrder() {
    if (!changeZOrderOnTap) return;
    // With nothing selected this is the item count, so every item takes the first branch and later
    // tabs end up above earlier ones.
    const size_t selected = indexOf(m_selected);
    for (size_t i = 0; i < m_items.size(); ++i) {
        // With four tabs and index 2 selected, 0 and then 1 go to the front, and 2 and then 3 to
        // the back. After the two lines below the loop the order from the bottom is background, 3,
        // 0, 1, 2.
        if (i < selected)
            bringSubviewToFront(m_items[i].get());
        else
            sendSubviewToBack(m_items[i].get());
    }
    if (m_selected) bringSubviewToFront(m_selected);
    sendSubviewToBack(m_backgroundView.get());
}

void OFTabBar::layoutSubviews() {
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Items set their own frames in their layoutSubviews, so the bar only has to force each
        // layout, in index order. Marking them first makes layoutIfNeeded act even on an item
        // whose size has not changed.
        m_items[i]->setNeedsLayout();
        m_items[i]->layoutIfNeeded();
        // A divider stands at its item's left edge, so the first tab needs none.
        m_items[i]->dividerView()->setHidden(i == 0);
    }
}

void OFTabBar::hideTabBar() {
    if (isHidden()) return;
    const float h = bounds().size.height;
    ui::ViewAnimation::beginAnimations("hideOFTabBar", nullptr);
    ui::ViewAnimation::setAnimationCurve(ui::AnimationCurve::EaseIn);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(OFTabBar, tabBarAnimationDidStop));
    // The bar is only moved here and gets hidden in tabBarAnimationDidStop; hiding it now would
    // make the slide invisible. The page's frame is set in the same block, so it grows into the
    // freed space as the bar leaves.
    setTransform(gfx::AffineTransform::makeTranslation(0, h));
    if (ui::ViewController* c = selectedViewController(); c && c->isViewLoaded() && superview())
        c->view()->setFrame(
            gfx::makeRect(0, 0, superview()->bounds().size.width, superview()->bounds().size.height));
    ui::ViewAnimation::commitAnimations();
}

void OFTabBar::showTabBar() {
    if (!isHidden()) return;
    // The bar must be visible before the slide starts. It still has the downward translation from
    // hideTabBar, so animating to the identity brings it up from below.
    setHidden(false);
    const float h = bounds().size.height;
    ui::ViewAnimation::beginAnimations("showOFTabBar", nullptr);
    ui::ViewAnimation::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(OFTabBar, tabBarAnimationDidStop));
    setTransform(gfx::AffineTransform::identity());
    if (ui::ViewController* c = selectedViewController(); c && c->isViewLoaded() && superview())
        c->view()->setFrame(
            gfx::makeRect(0, 0, superview()->bounds().size.width, superview()->bounds().size.height - h));
    ui::ViewAnimation::commitAnimations();
}

void OFTabBar::tabBarAnimationDidStop(const std::string& name, bool, void*) {
    // Both slides report here, and the animation's name tells them apart, so the strings must
    // match those passed to beginAnimations.
    setHidden(name == "hideOFTabBar");
}
