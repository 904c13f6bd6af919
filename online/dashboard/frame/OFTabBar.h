#pragma once
// The row of tabs along the dashboard's bottom and, in its segmented styles,
// the row of segments atop paged screens.
//
// Each OFTabBarItem draws its background, icon, label, divider and a red
// count badge, and owns its tab's controller. Controllers are made by name
// the first time their tab shows (the delegate's loadViewController, else
// OFControllerLoader) and can be unloaded again. Showing a tab puts its
// controller's view into the bar's superview just below the bar, filling
// the space above it; the other tabs' views are hidden. Disabled tabs ignore
// taps and look dimmed. The selected tab is drawn on top, then its left
// neighbours nearest first, then its right ones.
//
// Styles: 0 icon-and-label tabs, 1 labelled segments, 2 image segments.
// Icons animate on the UI's clock: an inactive tab's icon returns to full
// alpha in 0.1 s (style 2: the active picture fades in over the inactive
// one in 0.1 s and out again); with `pulse` on, the selected tab's icon
// breathes between alpha 1 and 0.5, 1.75 s each way, while it stays
// selected and on screen (a tab selected off screen starts when it arrives).
// Every delegate call has a default that does nothing, so a delegate
// implements only what it needs. The delegate is not owned.
// Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/views/View.h"

class OFBadgeView;
class OFTabBar;
class OFTabBarItem;

class OFTabBarDelegate {
public:
    virtual void tabBarDidDisableTabAtIndex(OFTabBar*, size_t /*index*/) {}
    virtual void tabBarDidDisableTabNamed(OFTabBar*, const std::string& /*name*/) {}
    virtual void tabBarDidDisableTabItem(OFTabBar*, OFTabBarItem*) {}
    virtual void tabBarDidSelectTabAtIndex(OFTabBar*, size_t /*index*/) {}
    virtual void tabBarDidSelectTabNamed(OFTabBar*, const std::string& /*name*/) {}
    virtual void tabBarDidSelectTabItem(OFTabBar*, OFTabBarItem*) {}
    virtual void tabBarWillUnloadViewController(OFTabBar*, ui::ViewController*, OFTabBarItem*) {}
    virtual void tabBarDidLoadViewController(OFTabBar*, ui::ViewController*, OFTabBarItem*) {}
    // The controller for `controllerName`; the default asks the loader.
    virtual core::Ref<ui::ViewController> tabBarLoadViewController(OFTabBar*,
                                                                   const std::string& controllerName,
                                                                   OFTabBarItem*);
    virtual void tabBarDidSelectViewController(OFTabBar*, ui::ViewController*) {}

protected:
    ~OFTabBarDelegate() = default;
};

// A controller that keeps the tab hosting it, so its badge value reaches
// that tab's badge.
class OFTabBarItemOwner {
public:
    virtual OFTabBarItem* owningTabBarItem() const = 0;
    virtual void setOwningTabBarItem(OFTabBarItem* item) = 0;

protected:
    ~OFTabBarItemOwner() = default;
};

// Sends `value` to the badge of the tab hosting `controller` (nothing when
// it keeps none).
void setTabBadgeValue(ui::ViewController* controller, int value);

class OFTabBarItem : public ui::View {
public:
    static core::Ref<OFTabBarItem> item(OFTabBar* parent, std::optional<std::string> controllerName,
                                        std::string name, ui::Image* activeImage, ui::Image* inactiveImage,
                                        ui::Image* disabledImage);

    OFTabBar* parent() const { return m_parent; }
    const std::string& name() const { return m_name; }
    const std::optional<std::string>& viewControllerName() const { return m_controllerName; }
    const std::optional<std::string>& disabledViewControllerName() const { return m_disabledControllerName; }
    void setDisabledViewControllerName(std::optional<std::string> name) {
        m_disabledControllerName = std::move(name);
    }
    ui::ViewController* viewController() const { return m_controller.get(); }
    void setViewController(ui::ViewController* controller) { m_controller = core::keepAlive(controller); }
    bool isActive() const { return m_active; }
    bool isDisabled() const { return m_disabled; }

    OFBadgeView* badgeView() const { return m_badge.get(); }
    ui::ImageView* imageView() const { return m_icon.get(); }
    ui::ImageView* backgroundView() const { return m_background.get(); }
    ui::ImageView* dividerView() const { return m_divider.get(); }
    ui::Label* nameLabel() const { return m_label.get(); }
    ui::Button* button() const { return m_button.get(); }
    ui::View* overlayView() const { return m_overlay.get(); }
    ui::ImageView* hitImageView() const { return m_hit.get(); }

    void setBadgeValue(int value);
    // Nothing happens while disabled; see OFTabBar for what showing does.
    void setActive(bool active);
    void setDisabled(bool disabled);

    void didHit();
    void didTapTabItem();
    void didCancelHit();
    void layoutSubviews() override;
    void didMoveToWindow() override;

    static constexpr double kIconFadeSeconds = 0.1;
    static constexpr double kPulseSeconds = 1.75;
    static constexpr float kPulseLowAlpha = 0.5f;

private:
    friend class OFTabBar;
    OFTabBarItem() = default;
    void build();
    void applyLook();
    // The icon's alpha to `alpha` in kIconFadeSeconds from what shows now.
    void fadeIcon(float alpha);
    // One half-beat of the pulse: to 1 from below, else down to 0.5.
    void animatePulse();
    void pulseDidStop(const std::string& name, bool finished, void* context);
    void addDisabledOverlay();
    void removeDisabledOverlay();

    OFTabBar* m_parent = nullptr;
    std::string m_name;
    std::optional<std::string> m_controllerName;
    std::optional<std::string> m_disabledControllerName;
    core::Ref<ui::ViewController> m_controller;
    core::Ref<ui::Image> m_activeImage, m_inactiveImage, m_disabledImage;
    core::Ref<ui::ImageView> m_background, m_icon, m_divider, m_hit;
    core::Ref<ui::Label> m_label;
    core::Ref<ui::Button> m_button;
    core::Ref<OFBadgeView> m_badge;
    core::Ref<ui::View> m_overlay;
    bool m_active = false;
    bool m_disabled = false;
};

class OFTabBar : public ui::View {
public:
    static core::Ref<OFTabBar> tabBarWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    bool initWithCoder(ui::Coder& coder) override;

    // --- look (set before adding items) ---
    int style = 0;
    bool changeZOrderOnTap = true;
    float leftPadding = 0, rightPadding = 0, overlap = 0;
    gfx::Rect labelPadding{};
    int textAlignment = 1;  // 0 left, 1 centre, 2 right
    bool pulse = false;     // the selected tab's icon breathes
    gfx::Point badgeOffset = gfx::Point{20, -15};
    bool placeBadgeTopRight = true;
    std::optional<gfx::Color> inactiveTextColor = gfx::Color{0.5f, 0.5f, 0.5f, 1};
    std::optional<gfx::Color> activeTextColor = gfx::Color::white();
    std::optional<gfx::Color> disabledTextColor = gfx::Color{0.25f, 0.25f, 0.25f, 1};
    std::optional<gfx::Color> inactiveShadowColor, activeShadowColor, disabledShadowColor;
    core::Ref<ui::Image> dividerImage, activeItemBackgroundImage, inactiveItemBackgroundImage,
        disabledItemBackgroundImage, hitOverlayImage, disabledOverlayIconImage;

    ui::Image* backgroundImage() const { return m_backgroundView->image(); }
    void setBackgroundImage(ui::Image* image) { m_backgroundView->setImage(image); }
    OFTabBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(OFTabBarDelegate* delegate) { m_delegate = delegate; }

    const std::vector<core::Ref<OFTabBarItem>>& items() const { return m_items; }
    OFTabBarItem* selectedTab() const { return m_selected; }
    ui::ViewController* selectedViewController() const;
    // The index of `item` in items(), or items().size() when absent.
    size_t indexOf(const OFTabBarItem* item) const;

    // --- adding (appended; nothing is selected) ---
    OFTabBarItem* addViewController(const std::string& controllerName, const std::string& name,
                                    ui::Image* activeImage, ui::Image* inactiveImage,
                                    ui::Image* disabledImage,
                                    std::optional<std::string> disabledControllerName = std::nullopt);
    OFTabBarItem* addSegmentNamed(const std::string& name, ui::Image* activeImage = nullptr,
                                  ui::Image* inactiveImage = nullptr, ui::Image* disabledImage = nullptr);

    // --- selecting ---
    void showTab(OFTabBarItem* item, bool showAtRoot = false, bool notifyDelegate = true);
    // An index out of range is refused with a log line.
    void showTabAtIndex(size_t index, bool showAtRoot = false, bool notifyDelegate = true);
    // Every item of that name (controller name) in order.
    void showTabNamed(const std::string& name, bool showAtRoot = false, bool notifyDelegate = true);
    void showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot = false,
                                    bool notifyDelegate = true);

    // --- disabling ---
    void disableTab(OFTabBarItem* item, bool notifyDelegate = true);
    void disableTabAtIndex(size_t index, bool notifyDelegate = true);
    void disableTabNamed(const std::string& name, bool notifyDelegate = true);
    void disableTabViewControllerNamed(const std::string& controllerName, bool notifyDelegate = true);
    void enableAllTabs();

    // --- unloading ---
    // The selected tab is shown again afterwards (reloaded), unless it is
    // the only tab: then it stays loaded and a line is logged.
    void unloadTabBarItemNamed(const std::string& controllerName);
    void unloadAllInactiveTabs();
    void forceUnloadAllTabs();

    void setBadgeValueForItemNamed(int value, const std::string& name);

    // Slides the bar out of sight below its place, or back.
    void hideTabBar();
    void showTabBar();

    void layoutSubviews() override;

    // Used by items.
    core::Ref<ui::ViewController> loadTabItemViewController(const std::string& name, OFTabBarItem* item);

private:
    void setDefaults();
    void updateZOrder();
    void unloadTabBarItem(OFTabBarItem* item);
    OFTabBarItem* addItem(core::Ref<OFTabBarItem> item);
    void tabBarAnimationDidStop(const std::string& name, bool finished, void* context);

    core::Ref<ui::ImageView> m_backgroundView;
    std::vector<core::Ref<OFTabBarItem>> m_items;
    OFTabBarItem* m_selected = nullptr;
    OFTabBarDelegate* m_delegate = nullptr;
};
