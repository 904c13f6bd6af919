#pragma once
// The controller behind a tabbed screen: a container view with an OFTabBar
// 49 points high along its bottom edge; the pages go into the container
// below the bar. It is the bar's delegate and passes the bar's events on to
// its own delegate in controller terms; a memory warning unloads every tab
// but the selected one. The container is not installed as the controller's
// view: the subclass decides how it reaches the screen.
//
// Ownership: the controller keeps the container and the bar; its delegate is
// not owned and every delegate call has a default that does nothing.
// Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/frame/OFTabBar.h"
#include "platform/ui/navigation/ViewController.h"

// The view tab pages live in; OFNavigationController looks for it to slide
// the bar out of the way.
class OFTabBarContainer : public ui::View {
public:
    static core::Ref<OFTabBarContainer> containerWithFrame(const gfx::Rect& frame);
};

class OFTabBarController;

class OFTabBarControllerDelegate {
public:
    virtual void tabBarControllerWillUnloadViewController(OFTabBarController*, ui::ViewController*,
                                                          OFTabBarItem*) {}
    virtual void tabBarControllerDidLoadViewController(OFTabBarController*, ui::ViewController*,
                                                       OFTabBarItem*) {}
    virtual void tabBarControllerDidSelectViewController(OFTabBarController*, ui::ViewController*) {}

protected:
    ~OFTabBarControllerDelegate() = default;
};

class OFTabBarController : public ui::ViewController, public OFTabBarDelegate {
public:
    static constexpr float kTabBarHeight = 49;
    static float tabBarHeight() { return kTabBarHeight; }

    // A controller over `frame` (the dashboard's bounds when none is given).
    static core::Ref<OFTabBarController> controllerWithFrame(std::optional<gfx::Rect> frame = std::nullopt);
    // The dashboard's bounds for its orientation and screen.
    static gfx::Rect dashboardFrame();
    ~OFTabBarController() override;
    bool initWithFrame(const gfx::Rect& frame);

    OFTabBar* tabBar() const { return m_tabBar.get(); }
    OFTabBarContainer* containerView() const { return m_container.get(); }
    const std::vector<core::Ref<OFTabBarItem>>& tabBarItems() const { return m_tabBar->items(); }
    OFTabBarControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(OFTabBarControllerDelegate* delegate) { m_delegate = delegate; }

    // A tab: its controller's name, its label and three bundle pictures
    // (empty: none); a badge value when given.
    OFTabBarItem* addViewController(const std::string& controllerName, const std::string& name,
                                    const std::string& activeImage, const std::string& inactiveImage,
                                    const std::string& disabledImage,
                                    std::optional<int> badgeValue = std::nullopt,
                                    std::optional<std::string> disabledControllerName = std::nullopt);

    // The bar's operation, then the delegate hears the selection (so it
    // hears it twice: once through the bar).
    void showTabAtIndex(size_t index, bool showAtRoot = false);
    void showTabNamed(const std::string& name, bool showAtRoot = false);
    void showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot = false);

    void unloadTabBarItemNamed(const std::string& controllerName) {
        m_tabBar->unloadTabBarItemNamed(controllerName);
    }
    void forceUnloadAllTabs() { m_tabBar->forceUnloadAllTabs(); }
    void unloadAllInactiveTabs() { m_tabBar->unloadAllInactiveTabs(); }
    void disableTabViewControllerNamed(const std::string& name) {
        m_tabBar->disableTabViewControllerNamed(name);
    }
    void disableTabNamed(const std::string& name) { m_tabBar->disableTabNamed(name); }
    void disableTabAtIndex(size_t index) { m_tabBar->disableTabAtIndex(index); }
    void enableAllTabs() { m_tabBar->enableAllTabs(); }

    // As the bar's delegate.
    void tabBarDidLoadViewController(OFTabBar*, ui::ViewController* controller, OFTabBarItem* item) override;
    void tabBarDidSelectViewController(OFTabBar*, ui::ViewController* controller) override;
    void tabBarWillUnloadViewController(OFTabBar*, ui::ViewController* controller,
                                        OFTabBarItem* item) override;

    // The memory warning's answer.
    void memoryWarning();

protected:
    OFTabBarController() = default;
    // The bar the controller uses; subclasses may make their own.
    virtual core::Ref<OFTabBar> createTabBar();
    // The container over `frame` with its bar (initWithFrame's work after
    // init; a subclass made from an interface file calls it itself).
    void buildContainer(const gfx::Rect& frame);

private:
    void notifySelected();

    core::Ref<OFTabBar> m_tabBar;
    core::Ref<OFTabBarContainer> m_container;
    OFTabBarControllerDelegate* m_delegate = nullptr;
    bool m_observing = false;
};
