#pragma once
// The dashboard over the game: when and how a screen shows in the root
// controller (the tabbed dashboard, a screen filling the dashboard, or an
// overlay on a darkened background, tag 489), the game's delegate and the
// statistics told as it opens and closes, one screen queued while it
// closes, and the error screens pushed into its navigation.
//
// Launch: with no server configured the client is offline for good: the
// tabbed dashboard in its offline mode (no approval question, no account
// needed). Otherwise, without approval (and no offline leaderboards: the
// dashboard state's query) the approval question; without an account (and
// no offline leaderboards), unreachable: the alert "No ZaruZudiv Account";
// reachable: the front object's login flow to the dashboard
// (ZaruZudiv::launchLoginFlowToDashboard); otherwise the tabbed dashboard,
// offline while the client is.
//
// Closing: dismissRootController (the game's call), or Escape on a desktop
// (the root controller's onCancel: the modal over the dashboard, else the
// dashboard); the screen it was opened over shows again.
//
// States: closed -> appearing -> shown -> dismissing -> destroyed, then a
// queued screen starts again. Presentation calls while the client is
// disabled do nothing.
//
// OFDashboardInstallation puts it over the game for one run of the client:
// the banners' host (OFNotificationHost: hub open, disabled, the top window,
// the position and orientation from the front object) and the front's
// banner, screens and approval presenters.
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "online/client/front/OFDelegatesContainer.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/smart/OFNewestAlive.h"
#include "platform/core/Value.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/ViewController.h"

// A navigation stack error screens are pushed onto (the dashboard's
// navigation controllers answer it).
class OFNavigationTarget {
public:
    virtual void pushViewController(ui::ViewController* controller, bool animated) = 0;
    virtual ui::ViewController* visibleViewController() = 0;
    virtual ui::ViewController* lastViewController() = 0;
    // Every page on the stack, root first (a target that cannot tell
    // answers none: only its top pages are looked at).
    virtual std::vector<ui::ViewController*> stackedViewControllers() { return {}; }

protected:
    ~OFNavigationTarget() = default;
};

// The pages of `nav`'s stack, root first; none without a stack.
std::vector<ui::ViewController*> pagesOfStack(ui::NavigationController* nav);

// The error screens' way onto a toolkit navigation stack.
class OFNavigationControllerTarget final : public OFNavigationTarget {
public:
    explicit OFNavigationControllerTarget(ui::NavigationController* nav) : m_nav(nav) {}
    virtual ~OFNavigationControllerTarget() = default;
    void pushViewController(ui::ViewController* controller, bool animated) override;
    ui::ViewController* visibleViewController() override;
    ui::ViewController* lastViewController() override;
    std::vector<ui::ViewController*> stackedViewControllers() override;

private:
    core::Weak<ui::NavigationController> m_nav;
};

// The dashboard's state (its root controller, the screen queued while it
// closes, whether it shows, the error screens' target and switch, the
// online mode) with the controller loader's settings, for the life of their
// owner: the installation keeps one while the client runs; a test or a
// scene that drives the dashboard without installing it keeps its own. The
// newest alive is the dashboard's, and the one before it again when it goes
// (going closes the dashboard as OFDashboard::reset does). Without one the
// dashboard is closed: closing it does nothing, and what would open or
// change it logs and changes nothing.
// Main thread only.
class OFDashboardState {
public:
    OFDashboardState();
    ~OFDashboardState();
    OFDashboardState(const OFDashboardState&) = delete;
    OFDashboardState& operator=(const OFDashboardState&) = delete;

    struct Parts;  // the dashboard's own (OFDashboard.cpp)
    Parts& parts() { return *m_parts; }

    // Where the game tab's badge gets the unread-announcement count (the
    // running client's announcements; empty, the default: none). Kept
    // across OFDashboard::reset. OFDashboard::unreadAnnouncements asks the
    // newest state's.
    void setUnreadAnnouncementsCounter(std::function<unsigned()> counter) {
        m_unreadAnnouncements = std::move(counter);
    }
    unsigned unreadAnnouncements() const { return m_unreadAnnouncements ? m_unreadAnnouncements() : 0; }
    // Whether the offline store holds the game's leaderboards (the running
    // client asks its leaderboard service; empty: none), which lets the
    // launch open the offline dashboard without approval or an account.
    void setOfflineLeaderboardsQuery(std::function<bool()> query) {
        m_offlineLeaderboards = std::move(query);
    }
    bool hasOfflineLeaderboards() const { return m_offlineLeaderboards && m_offlineLeaderboards(); }
    // What going offline clears of the running client's announcements (the
    // local copy and its unread count; empty: nothing).
    void setLocalAnnouncementsClearer(std::function<void()> clear) {
        m_clearAnnouncements = std::move(clear);
    }
    void clearLocalAnnouncements() const {
        if (m_clearAnnouncements) m_clearAnnouncements();
    }
    // A name in a launch's screens that the screen before it gives a meaning
    // (after the leaderboard list, a leaderboard's id, whose scores page is
    // pushed): answers the screen to push, null to push nothing for the name,
    // or nothing when the name is a screen's name for the loader. Empty, the
    // default: every name is a screen's name.
    using LaunchEntryAfter = std::function<std::optional<core::Ref<ui::ViewController>>(
        ui::ViewController& previous, const std::string& name)>;
    void setLaunchEntryAfter(LaunchEntryAfter after) { m_launchEntryAfter = std::move(after); }
    std::optional<core::Ref<ui::ViewController>> launchEntryAfter(ui::ViewController& previous,
                                                                  const std::string& name) const {
        return m_launchEntryAfter ? m_launchEntryAfter(previous, name) : std::nullopt;
    }

private:
    OFControllerLoader::Settings m_loader;  // the loader's while this state lives
    std::unique_ptr<Parts> m_parts;
    std::function<unsigned()> m_unreadAnnouncements;
    std::function<bool()> m_offlineLeaderboards;
    std::function<void()> m_clearAnnouncements;
    LaunchEntryAfter m_launchEntryAfter;
    OFNewestAlive<OFDashboardState> m_alive;  // in the states' chain (OFDashboard.cpp)
};

// The tabbed dashboard (OFTabbedDashboardController) is in its own header.
class OFDashboard {
public:
    static constexpr int kOverlayTag = 489;
    static constexpr double kOverlayFadeSeconds = 0.5;
    static constexpr float kOverlayAlpha = 0.85f;
    static constexpr double kErrorPushDelay = 0.1;
    // What the player is told while there is no session and no way online.
    static constexpr const char* kGoOnlineOnce =
        "You must go online once and connect to the ZaruZudiv server.";

    using Entry = std::variant<core::Ref<ui::ViewController>, std::string>;

    static void launchDashboard(ZaruZudivDelegate* delegate = nullptr, const std::string& tab = {},
                                const std::vector<Entry>& controllers = {});
    static void dismissDashboard() { dismissRootController(); }

    // Selects the tab (the offline tab while offline) and pushes the
    // entries in order while the client is online: screens as they are,
    // names through loadController (a name that loads nothing is skipped).
    static void presentRootControllerWithTabbedDashboard(const std::string& tab,
                                                         const std::vector<Entry>& controllers = {});
    // A screen by its short name through OFControllerLoader (install() sets
    // its prefix "OF" and suffix "Of"); null when none answers.
    static core::Ref<ui::ViewController> loadController(const std::string& name);
    // Where error screens go: the target set, else the tabbed dashboard's stack.
    static OFNavigationTarget* activeNavigationTarget();
    static void presentRootControllerWithModal(ui::ViewController* controller);
    static void presentModalOverlay(ui::ViewController* controller, bool opaque = true);
    static bool tryCreateDashboardWithModal(ui::ViewController* controller, bool overlay);
    static void dismissRootController();
    // While the dashboard shows full screen: the modal over it if any
    // (animated), else the dashboard; then the front hears that an account
    // screen that was up has ended (ZaruZudiv::accountFlowDismissed).
    static void dismissRootControllerOrItsModal();
    static void destroyDashboard();

    // ---- orientation (OFDashboardOrientation.cpp) ----
    static constexpr const char* kRotationAnimation = "OFInterfaceOrientationRotate";
    // The front object's dashboard orientation (1 without one).
    static int dashboardOrientation();
    // Nothing without a front object or for the current value; ignored on
    // a small screen while the dashboard shows. Otherwise stored; while the
    // dashboard shows (so on a large screen) the status bar turns and the
    // dashboard turns with rotateDashboard.
    static void setDashboardOrientation(int orientation);
    // On a large screen with a root controller: the root view turns and
    // resizes to `to` in one view animation (0.8 s within portrait or
    // landscape, else 0.4 s) and the orientation-changed notification is
    // posted with the new and the old value.
    static void rotateDashboard(int from, int to);
    // The root view's transform, bounds and centre for `orientation`.
    static void transformViewToOrientation(ui::View& view, int orientation);

    // The client runs with no server configured: it is offline for good
    // (false without a client: nothing is known).
    static bool isOfflineForGood();
    static bool isShowingFullScreen();
    static bool isDashboardHubOpen();
    static OFRootController* getRootController();
    static ui::View* getTopLevelView();
    // The window the dashboard and the banners go into: the key window when
    // it is an application window (normal level), else the first of those;
    // never an alert's sheet window.
    static ui::View* getTopApplicationWindow();
    static bool isVisible();

    // Error screens (only while the dashboard shows full screen).
    static void setActiveNavigationTarget(OFNavigationTarget* target);
    static void displayErrorMessage(const std::string& message);
    static void displayErrorMessageAndOfflineButton(const std::string& message);
    // "ServerMaintenanceNotice" with the reply's notice text.
    static void displayServerMaintenanceNotice(const std::string& replyBody);
    // The body's "error_message" with its first "%@" replaced by the game's
    // display name; anything else in it is shown as it stands.
    static void displayUpgradeRequiredErrorMessage(const std::string& replyBody);
    // The text of `element` in an XML reply body; empty when the body is no
    // XML document or has no such element.
    static std::string elementTextOfReply(const std::string& replyBody, const std::string& element);
    // The error screen registered as `name` ("DeadEndError",
    // "ServerMaintenanceNotice") with `message`; null (logged) when no
    // error screen answers the name.
    static core::Ref<ui::ViewController> loadErrorScreen(const std::string& name, const std::string& message);
    // Pushed 0.1 s later unless one is showing or pending; a null screen
    // is nothing.
    static void displayErrorMessageInNavController(ui::ViewController* screen, OFNavigationTarget& target);
    // An error screen anywhere on the target's stack, or one on its way.
    static bool isShowingErrorScreenInNavController(OFNavigationTarget& target);
    static void allowErrorScreens(bool allow);
    static bool areErrorScreensAllowed();

    // Online and offline modes (the front switches at each successful login
    // and at logout; a tabbed dashboard made while offline starts in the
    // offline mode): leaving posts "OFNSNotificationUserOffline", zeroes the
    // counters that only make sense online (challenges, messages, posts,
    // invitations, pending friends), clears the local announcements (the
    // state's clearer), shows the game tab at its root (its page redrawn) with the other tabs
    // disabled and dismisses a modal over the dashboard; coming back posts
    // "OFNSNotificationUserOnline", enables the tabs and reloads the
    // inactive ones. Each only from the other mode.
    static void switchToOfflineDashboard();
    static void switchToOnlineDashboard();
    static bool isInOnlineMode();
    // The tabbed dashboard's tabs other than the selected one are unloaded,
    // so each is made again for the account now logged in when next shown.
    static void reloadInactiveTabBars();

    // The game's own interface-file suffix and class-name prefix from the
    // client's start-up settings become the controller loader's overrides
    // (absent keys clear them).
    static void applyStartupSettings(const core::Value::Dictionary& settings);
    static void updateApplicationBadge();
    // The newest state's unread-announcement count; 0 without a state.
    static unsigned unreadAnnouncements();
    // The newest state back to closed, no queue.
    static void reset();

private:
    static void animationDidStop(bool finished);
};

// The dashboard installed over the game while the client runs. Making one
// registers the dashboard's view classes and the controller loader's prefix
// and suffix, makes the banners' dispatcher with the dashboard as its host
// (notifications()) and keeps the application badge at the
// unviewed-challenges count (updateApplicationBadge on each change); seams()
// gives the front its banners (the status banners over that dispatcher),
// screens (the dashboard and the dispatcher) and approval question (an
// alert, "Yes" / "No"). Destroying it closes the dashboard and takes the
// dispatcher and the badge observer away; the front must have stopped first
// (it holds the presenters). It keeps the dashboard's state
// (OFDashboardState) for its life. Owned by the running client
// (online/app); tests make their own. One at a time. Main thread.
class OFDashboardInstallation {
public:
    OFDashboardInstallation();
    ~OFDashboardInstallation();
    OFDashboardInstallation(const OFDashboardInstallation&) = delete;
    OFDashboardInstallation& operator=(const OFDashboardInstallation&) = delete;

    OFNotificationHost& notificationHost();
    // The banners' dispatcher of this installation.
    OFNotification& notifications();
    // The dashboard's state this installation keeps (its unread-announcement
    // counter is the running client's to set).
    OFDashboardState& state();
    // The presenters for ZaruZudiv::initialize (the secret store left null).
    OFFrontSeams seams();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
