#pragma once
// The dashboard's main screen: the framework's tab bar controller with
// three tabs, each its own stack of framed pages
// (OFTabbedDashboardPageController) whose root page is loaded by the tab's
// controller name:
//
//   "GameProfile"   the game's short name   (shown while the online
//                                             features wait for approval:
//                                             "EnableZaruZudivInDashboard")
//   "MyRuzez"       "My Ruzez"
//   "GameDiscovery" "Games"
//
// on a 36-point bar of image tabs (style 2) along the bottom, pictures
// "OFDashboardTab<Tab><Variant>[Hit|Disabled].png" with the variant
// "IPad" on a large screen, "Landscape" in landscape, else "Portrait".
// Offline, "MyRuzez" and "GameDiscovery" are disabled; going online enables
// them and rebuilds the game tab's stack. Selecting a tab marks the other
// loaded stacks as in a hidden tab. Error screens go onto the selected
// tab's stack (navigationTarget).
//
// Until the dashboard's pages exist, a root page the loader does not answer
// is a plain page titled with its name, so tabs and stacks work end to end.
// With the client running and no server configured (offline for good,
// OFDashboard::isOfflineForGood) every tab opens on a page titled "You're
// Offline" that says what the player must do (OFDashboard::kGoOnlineOnce).
// The opening page: when the service named one at bootstrap (the user
// option ZaruZudivUserOptionInitialDashboardModalContentURL), the dashboard
// makes it as it is built, a web-navigation stack by the loader's "WebNav"
// (online/pages/web) that closes itself when popped to its root, and shows
// it over the dashboard through the root controller kModalContentDelay
// after the dashboard has appeared (OFDashboard calls
// scheduleModalContentController).
// The ticker strip and the tab badges' counts come with the dashboard's shell.
//
// Main thread only.
#include <string>

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFTabBarController.h"

class OFTabbedDashboardPageController : public OFFramedNavigationController {
public:
    // A stack whose root page is loaded by `controllerName` (a titled plain
    // page when the loader has none).
    static core::Ref<OFTabbedDashboardPageController> pageWithController(const std::string& controllerName);
    static core::Ref<OFTabbedDashboardPageController> pageWithInstantiatedController(
        ui::ViewController* root);

protected:
    OFTabbedDashboardPageController() = default;
};

class OFTabbedDashboardController : public OFTabBarController, public OFTabBarControllerDelegate {
public:
    static constexpr float kDashboardTabBarHeight = 36;
    static constexpr const char* kTabNowPlaying = "GameProfile";
    static constexpr const char* kTabMyRuzez = "MyRuzez";
    static constexpr const char* kTabGames = "GameDiscovery";
    static constexpr const char* kApprovalTab = "EnableZaruZudivInDashboard";
    static constexpr const char* kOfflineTitle = "You're Offline";

    // Built over the dashboard's bounds, offline when the client is.
    static core::Ref<OFTabbedDashboardController> dashboard();
    static const char* defaultTab() { return kTabNowPlaying; }
    static const char* offlineTab() { return kTabNowPlaying; }

    // The selected tab's controller name; empty before one shows.
    std::string selectedTab() const;
    // The selected tab's stack; null before one shows.
    OFNavigationController* navigationController() const;
    OFNavigationTarget& navigationTarget() { return m_target; }

    void setOnlineMode();
    void setOfflineMode();

    static constexpr double kModalContentDelay = 0.5;
    static constexpr const char* kModalContentControllerName = "WebNav";
    // The opening page, or null (no address, or no "WebNav" registered).
    ui::ViewController* modalDashboardContentController() const { return m_modalContent.get(); }
    // Presents the opening page over the dashboard through the root
    // controller kModalContentDelay from now (nothing without one).
    void scheduleModalContentController();
    void presentModalContentController();

    core::Ref<ui::ViewController> tabBarLoadViewController(OFTabBar* bar, const std::string& name,
                                                           OFTabBarItem* item) override;
    void tabBarControllerDidSelectViewController(OFTabBarController*, ui::ViewController* selected) override;

protected:
    OFTabbedDashboardController();
    core::Ref<OFTabBar> createTabBar() override;
    void loadView() override;

private:
    // Error screens onto whichever stack is selected when they come.
    class SelectedStackTarget final : public OFNavigationTarget {
    public:
        explicit SelectedStackTarget(OFTabbedDashboardController& owner) : m_owner(owner) {}
        virtual ~SelectedStackTarget() = default;
        void pushViewController(ui::ViewController* controller, bool animated) override;
        ui::ViewController* visibleViewController() override;
        ui::ViewController* lastViewController() override;
        std::vector<ui::ViewController*> stackedViewControllers() override;

    private:
        OFTabbedDashboardController& m_owner;
    };

    void styleTabBar();
    void addTabs();
    void addModalContentController();

    SelectedStackTarget m_target;
    core::Ref<ui::ViewController> m_modalContent;
};
