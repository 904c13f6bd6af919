#pragma once
// The dashboard's main screen, loaded by the name "TabbedDashboard": the
// interface file (its hostView outlet holding the ticker strip), else built
// in code the same way. A host view over the dashboard's bounds holds a
// 24-point ticker strip across the top (the view class the loader finds as
// "Ticker") and, below it, the framework's tab bar controller with three
// tabs, each its own stack of framed pages (OFTabbedDashboardPageController)
// whose root page is loaded by the tab's controller name:
//
//   "GameProfile"   the game's short name   badge: unviewed challenges +
//                   (shown while the online features  unread announcements
//                   wait for approval: "EnableZaruZudivInDashboard")
//   "MyRuzez"       "My Ruzez"              badge: pending friends + unread
//                                           inbox total
//   "GameDiscovery" "Games"
//
// on a 36-point bar of image tabs (style 2) along the bottom, pictures
// "OFDashboardTab<Tab><Variant>[Hit|Disabled].png" with the variant
// "IPad" on a large screen, "Landscape" in landscape, else "Portrait".
// A tab is added once per controller name, however often the tabs are
// asked for. Badges are decimal; zero reads "0" (and the badge hides).
// Built while the client is online, both badges start from the counts (so
// they show what waits for the player from the first opening, before any
// tab's page is loaded). Offline, "MyRuzez" and "GameDiscovery" are
// disabled; going online enables them, rebuilds the game tab's stack,
// recomputes both badges and asks the ticker for a message. Selecting a tab marks the other loaded
// stacks as in a hidden tab. Error screens go onto the selected tab's stack
// (navigationTarget). When the game tab's root page is the game's profile
// page (an OFGameTabRootPage), it takes the game's short name as its title
// and follows the badge counts. A tab labelled globalChatRoomTabName ("Ruzez
// Lobby", which a game may add with addViewController, e.g. on the chat room
// list "SelectChatRoomDefinition") has its page set to list global rooms
// only (includeGlobalRooms true, includeDeveloperRooms and
// includeApplicationRooms false, through the page's registered properties)
// when it loads, and nothing more.
//
// The ticker: the dashboard is the ticker proxy's recipient and the strip's
// delegate. A message that has scrolled off asks for the next one at once;
// while the root controller shows a modal screen it tries again every
// kTickerRetrySeconds instead (tickerTimer), and the timer stops when the
// dashboard disappears. The strip's close button closes the dashboard.
// In landscape a clear 40 x 10 view at the strip's right end (y 19) takes
// the touches there; a dashboard from the interface file adds it only on a
// small screen.
//
// The root pages "MyRuzez" and "GameDiscovery" are built by later work:
// until the loader answers a root name, the tab shows a plain page titled
// with that name. With the client running and no server configured
// (offline for good, OFDashboard::isOfflineForGood) every tab opens on a
// page titled "You're Offline" that says what the player must do
// (OFDashboard::kGoOnlineOnce).
// The opening page: when the service named one at bootstrap (the user
// option ZaruZudivUserOptionInitialDashboardModalContentURL), the dashboard
// makes it as it is built, a web-navigation stack by the loader's "WebNav"
// (online/pages/web) that closes itself when popped to its root, and shows
// it over the dashboard through the root controller kModalContentDelay
// after the dashboard has appeared (OFDashboard calls
// scheduleModalContentController), which clears the stored address: the
// page opens once, not at every opening of the dashboard.
//
// Ownership: the dashboard owns its host view, strip, stacks and timer;
// the proxy and the strip hold it weakly. Main thread only.
#include <functional>
#include <string>

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "online/dashboard/ticker/OFTickerProxy.h"
#include "online/dashboard/ticker/OFTickerView.h"
#include "platform/core/Timer.h"

// The game tab's root page when it follows the tab's badge counts (the
// game's profile page).
class OFGameTabRootPage {
public:
    // Starts following the unviewed-challenge and unread-announcement counts.
    virtual void registerForBadgeNotifications() = 0;
    // Draws itself again for the client's state (the dashboard going
    // offline under it: what needs the server disabled).
    virtual void refreshView() = 0;

protected:
    ~OFGameTabRootPage() = default;
};

// The label of a tab that lists the service's global chat rooms: when such
// a tab loads, its page is told to include global rooms only.
inline constexpr const char* globalChatRoomTabName = "Ruzez Lobby";

// A tab's stack. After the framework's depth ordering, a right bar button
// of the visible page that has a custom view is brought to the front of the
// navigation bar (over the title view the framework lifts).
class OFTabbedDashboardPageController : public OFFramedNavigationController {
public:
    // A stack whose root page is loaded by `controllerName` (a titled plain
    // page when the loader has none).
    static core::Ref<OFTabbedDashboardPageController> pageWithController(const std::string& controllerName);
    static core::Ref<OFTabbedDashboardPageController> pageWithInstantiatedController(
        ui::ViewController* root);

protected:
    OFTabbedDashboardPageController() = default;
    void orderViewDepths() override;
};

class OFTabbedDashboardController : public OFTabBarController,
                                    public OFTabBarControllerDelegate,
                                    public OFTickerProxyRecipient,
                                    public OFTickerViewDelegate {
public:
    static constexpr const char* kName = "TabbedDashboard";
    static constexpr const char* kTickerViewName = "Ticker";
    static constexpr float kDashboardTabBarHeight = 36;
    static constexpr float kTickerHeight = 24;
    static constexpr double kTickerRetrySeconds = 5.0;
    // The landscape touch-taking view: kTouchTakerWidth wide at the right
    // end, kTouchTakerY down, kTouchTakerHeight high.
    static constexpr float kTouchTakerWidth = 40, kTouchTakerY = 19, kTouchTakerHeight = 10;
    static constexpr const char* kTabNowPlaying = "GameProfile";
    static constexpr const char* kTabMyRuzez = "MyRuzez";
    static constexpr const char* kTabGames = "GameDiscovery";
    static constexpr const char* kApprovalTab = "EnableZaruZudivInDashboard";
    static constexpr const char* kOfflineTitle = "You're Offline";

    // The interface file's dashboard, else the one built in code; over the
    // dashboard's bounds, offline when the client is.
    static core::Ref<OFTabbedDashboardController> dashboard();
    static core::Ref<OFTabbedDashboardController> dashboardInCode();
    // Null when the loader answers "TabbedDashboard" with no such dashboard.
    static core::Ref<OFTabbedDashboardController> dashboardFromFile();
    // The class (with its hostView and tickerView outlets) and the strip's.
    static void registerClasses(ui::ClassRegistry& registry);

    // The badges' counts now: unviewed challenges + unread announcements
    // (the dashboard state's counter, OFDashboard::unreadAnnouncements),
    // and pending friends + the unread inbox total.
    static unsigned gameTabBadgeCount();
    static unsigned myRuzezBadgeCount();
    static const char* defaultTab() { return kTabNowPlaying; }
    // The lobby tab's set-up of its page: global rooms only, through the
    // page's registered properties.
    static void setUpLobbyPage(ui::ViewController& page);
    static const char* offlineTab() { return kTabNowPlaying; }

    // The selected tab's controller name; empty before one shows.
    std::string selectedTab() const;
    // The selected tab's stack; null before one shows.
    OFNavigationController* navigationController() const;
    OFNavigationTarget& navigationTarget() { return m_target; }

    void setOnlineMode();
    void setOfflineMode();

    ui::View* hostView() const { return m_hostView.get(); }
    void setHostView(ui::View* view) { m_hostView = core::keepAlive(view); }
    OFTickerView* tickerView() const { return m_tickerView.get(); }
    void setTickerView(OFTickerView* view) { m_tickerView = core::keepAlive(view); }
    // The landscape touch-taking view; null when there is none.
    ui::View* touchTakingView() const { return m_touchTaker.get(); }
    // The pending retry of the ticker's next message; null when none waits.
    core::Timer* tickerTimer() const { return m_tickerTimer.get(); }

    // The ticker's recipient and the strip's delegate.
    void newTickerMessage(const std::string& text) override;
    void textFinishedScrolling() override;
    // Closes the dashboard while it shows.
    void onXPressed() override;

    static constexpr double kModalContentDelay = 0.5;
    static constexpr const char* kModalContentControllerName = "WebNav";
    // The opening page, or null (no address, or no "WebNav" registered).
    ui::ViewController* modalDashboardContentController() const { return m_modalContent.get(); }
    // Presents the opening page over the dashboard through the root
    // controller kModalContentDelay from now (nothing without one) and
    // clears the stored address.
    void scheduleModalContentController();
    void presentModalContentController();

    core::Ref<ui::ViewController> tabBarLoadViewController(OFTabBar* bar, const std::string& name,
                                                           OFTabBarItem* item) override;
    void tabBarControllerDidSelectViewController(OFTabBarController*, ui::ViewController* selected) override;
    void tabBarControllerDidLoadViewController(OFTabBarController*, ui::ViewController* controller,
                                               OFTabBarItem* item) override;

    void viewDidDisappear(bool animated) override;
    ~OFTabbedDashboardController() override;

    // The interface file's form: the container and bar over the dashboard's
    // bounds below the strip; the rest when its view loads.
    bool initWithCoder(ui::Coder& coder) override;
    // The file form's set-up once its view loads (built in code: nothing).
    void viewDidLoad() override;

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

    // The game tab's and the player's tab's badges from the counts now.
    void showBadgeCounts();
    // Below the strip in the dashboard's bounds.
    static gfx::Rect tabAreaFrame();
    core::Ref<OFTickerView> makeTickerView(const gfx::Rect& frame);
    void addTouchTakingView(float width);
    void styleTabBar();
    void addTabs();
    void addModalContentController();
    void stopTickerTimer();

    SelectedStackTarget m_target;
    core::Ref<ui::ViewController> m_modalContent;
    core::Ref<ui::View> m_hostView;
    core::Ref<OFTickerView> m_tickerView;
    core::Ref<ui::View> m_touchTaker;
    core::Ref<core::Timer> m_tickerTimer;
};
