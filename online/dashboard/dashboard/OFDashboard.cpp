// Sections: screens · presentation · error screens · modes · hosting
#include "online/dashboard/dashboard/OFDashboard.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/resource/OFServerNotification.h"
#include "online/dashboard/banners/OFNotificationView.h"
#include "online/dashboard/banners/OFStatusBanners.h"
#include "online/dashboard/dashboard/OFApprovalFlow.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFErrorScreen.h"
#include "online/dashboard/dashboard/OFExtendedCredentialFlow.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/frame/OFPatternedGradientView.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Window.h"

// What the dashboard remembers between its static calls. The default values describe a closed
// dashboard, so closeState can reset everything by assigning a fresh object.
struct OFDashboardState::Parts {
    core::Ref<OFRootController> root;
    // True from dismissRootController until the closing animation ends. The root still exists in
    // that time but no longer counts as showing.
    bool dismissing = false;
    // A screen asked for while another shows or is leaving. There is one place: a later request
    // replaces an earlier one.
    core::Ref<ui::ViewController> queued;
    bool queuedOverlay = false;
    bool showingOverlay = false;
    // Borrowed. It takes precedence over the client's registered delegate until the dashboard is
    // destroyed.
    ZaruZudivDelegate* launchDelegate = nullptr;
    // Follows the animations: set once the opening one has ended, cleared in destroyDashboard. It
    // therefore lags behind isShowingFullScreen at both ends.
    bool visible = false;
    bool previousStatusBarHidden = false;
    ui::Orientation previousOrientation = ui::Orientation::Portrait;
    // Borrowed. When set, error screens go here and not to the tabbed dashboard's own stack.
    OFNavigationTarget* navigation = nullptr;
    // Covers the delay between scheduling an error screen and pushing it, so that a burst of
    // failed requests yields a single screen.
    bool errorPending = false;
    bool allowErrorScreens = true;
    core::Ref<core::Timer> pendingPush;
    bool onlineMode = true;
};

namespace {

using DashboardState = OFDashboardState::Parts;

// The chain of the states alive (not owned: their owners keep them).
OFNewestAlive<OFDashboardState>::Head& stateChain() {
    static OFNewestAlive<OFDashboardState>::Head newest = nullptr;
    return newest;
}

// The newest state alive; null when none is.
OFDashboardState* newestState() {
    return OFNewestAlive<OFDashboardState>::newest(stateChain());
}

// Without any state, queries read these defaults: nothing showing, error screens allowed, online
// mode.
const DashboardState kClosed{};

// What the dashboard answers from: the newest state, else a closed dashboard.
const DashboardState& shownState() {
    return newestState() ? newestState()->parts() : kClosed;
}

// The newest state to change; null (logged) without any.
DashboardState* liveState(const char* change) {
    // Queries fall back on kClosed silently, but a change has nowhere to go, so the loss is logged
    // under the name the caller gives.
    if (!newestState()) {
        core::log("OFDashboard: no dashboard state is alive; %s changes nothing", change);
        return nullptr;
    }
    return &newestState()->parts();
}

// Back to closed, no queue: the pending error push cancelled, the root's view taken away.
void closeState(DashboardState& s) {
    // The waiting push holds a plain pointer to this state, so it must be cancelled before the
    // state is overwritten or freed.
    if (s.pendingPush) s.pendingPush->invalidate();
    if (s.root && s.root->isViewLoaded()) s.root->view()->removeFromSuperview();
    // Drops the root, the queue and the delegate without the disappearance calls that
    // destroyDashboard makes.
    s = DashboardState{};
}

ZaruZudivDelegate* gameDelegate() {
    // The delegate given at launch wins over the registered one. The result can be null, so
    // callers check it.
    if (shownState().launchDelegate) return shownState().launchDelegate;
    const OFDelegatesContainer* d = ZaruZudiv::delegates();
    return d ? d->zaruZudivDelegate : nullptr;
}

int orientation() {
    return OFDashboard::dashboardOrientation();
}

// Answers false without a client too, so a client that has not started is treated like a server
// out of reach.
bool reachable() {
    ZaruZudiv* client = ZaruZudiv::sharedInstance();
    return client && client->isGameServerReachable();
}

// The running client's offline store holds the game's leaderboards.
bool hasOfflineLeaderboards() {
    return newestState() && newestState()->hasOfflineLeaderboards();
}

// Whether the local game offers what `page` shows: achievements for the
// achievement list; leaderboards, by its profile or the store, for the
// leaderboard and high-score pages; anything else always.
bool gameOffers(const ui::ViewController& page) {
    const ui::ClassRegistry& registry = ui::ClassRegistry::shared();
    const bool achievements = registry.isKindOf(page, "OFAchievementListController");
    const bool leaderboards = registry.isKindOf(page, "OFLeaderboardController") ||
                              registry.isKindOf(page, "OFHighScoreController");
    if (!achievements && !leaderboards) return true;
    const core::Ref<OFGameProfilePageInfo> game = ZaruZudiv::localGameProfileInfo();
    // The conditional binds more loosely than the ||, so the offline store counts for leaderboard
    // pages only and never stands in for achievements.
    return achievements ? game->hasAchievements() : game->hasLeaderboards() || hasOfflineLeaderboards();
}

void dashboardWillAppear(DashboardState& s) {
    ui::Application& app = ui::Application::sharedApplication();
    // Both values are read before the setters below change them; dashboardWillDisappear restores
    // from what is saved here.
    s.previousStatusBarHidden = app.isStatusBarHidden();
    s.previousOrientation = app.statusBarOrientation();
    app.setStatusBarHidden(!ui::Screen::mainScreen().isLargeScreen());
    app.setStatusBarOrientation(static_cast<ui::Orientation>(orientation()), true);
    if (ZaruZudivDelegate* d = gameDelegate()) d->dashboardWillAppear();
}

void dashboardDidAppear(DashboardState& s) {
    s.visible = true;
    if (ZaruZudiv::sharedInstance()) ZaruZudiv::dashboardLaunched();
    if (ZaruZudivDelegate* d = gameDelegate()) d->dashboardDidAppear();
}

void dashboardWillDisappear(const DashboardState& s) {
    ui::Application& app = ui::Application::sharedApplication();
    if (!ui::Screen::mainScreen().isLargeScreen()) app.setStatusBarOrientation(s.previousOrientation, true);
    app.setStatusBarHidden(s.previousStatusBarHidden);
    if (ZaruZudivDelegate* d = gameDelegate()) d->dashboardWillDisappear();
}

void dashboardDidDisappear(DashboardState& s) {
    s.visible = false;
    if (ZaruZudiv::sharedInstance()) ZaruZudiv::dashboardClosed();
    if (ZaruZudivDelegate* d = gameDelegate()) d->dashboardDidDisappear();
}

void fadeOverlay(ui::View* root, float alpha) {
    // Finds the dark backing by its tag. An overlay shown without one has no such view, and then
    // nothing is animated.
    for (const auto& v : root->subviews()) {
        if (v->tag() != OFDashboard::kOverlayTag) continue;
        ui::ViewAnimation::beginAnimations("OFOverlayFade", nullptr);
        ui::ViewAnimation::setAnimationDuration(OFDashboard::kOverlayFadeSeconds);
        v->setAlpha(alpha);
        ui::ViewAnimation::commitAnimations();
    }
}

// The banners' host in the program: the front object's answers.
class ProgramBannerHost final : public OFNotificationHost {
public:
    virtual ~ProgramBannerHost() = default;
    bool isDashboardHubOpen() override { return OFDashboard::isDashboardHubOpen(); }
    // Without a client there is nothing to disable, so the banners may show.
    bool isDisabled() override { return ZaruZudiv::sharedInstance() && ZaruZudiv::isClientDisabled(); }
    ui::View* topApplicationWindow() override { return OFDashboard::getTopApplicationWindow(); }
    int notificationPosition() override {
        ZaruZudiv* client = ZaruZudiv::sharedInstance();
        return client ? client->notificationPosition() : 1;
    }
    int dashboardOrientation() override { return orientation(); }
    OFNotificationDelegate* notificationDelegate() override {
        const OFDelegatesContainer* d = ZaruZudiv::delegates();
        return d ? d->notificationDelegate : nullptr;
    }
};

// The front object's screens and reply banners, served by the dashboard and
// the installation's dispatcher.
class ProgramScreens final : public OFScreensPresenter {
public:
    explicit ProgramScreens(OFNotification& notifications) : m_notifications(notifications) {}
    virtual ~ProgramScreens() = default;
    bool isShowingFullScreen() override { return OFDashboard::isShowingFullScreen(); }
    bool isDashboardHubOpen() override { return OFDashboard::isDashboardHubOpen(); }
    void displayErrorMessage(const std::string& message, bool offlineButton) override {
        if (offlineButton)
            OFDashboard::displayErrorMessageAndOfflineButton(message);
        else
            OFDashboard::displayErrorMessage(message);
    }
    void displayUpgradeRequiredErrorMessage(const std::string& body) override {
        OFDashboard::displayUpgradeRequiredErrorMessage(body);
    }
    void displayServerMaintenanceNotice(const std::string& body) override {
        OFDashboard::displayServerMaintenanceNotice(body);
    }
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                       const OFNotificationData* notice) override {
        m_notifications.showBackgroundNoticeForLoader(loader, const_cast<OFNotificationData*>(notice));
    }
    void showServerNotification(OFServerNotification& notification) override {
        m_notifications.showServerNotification(notification);
    }
    void applyStartupSettings(const core::Value::Dictionary& settings) override {
        OFDashboard::applyStartupSettings(settings);
    }
    void setDefaultNotice(const OFNotificationData& notice, OFNotificationStatus status) override {
        // The caller's notice is const, so the dispatcher gets a copy; the temporary reference
        // holds that copy until the call returns.
        m_notifications.setDefaultBackgroundNotice(
            notice.copy().get(), status == OFNotificationStatus::Failure ? OFNotificationStatusFailure
                                                                         : OFNotificationStatusSuccess);
    }
    void showDefaultNotice() override { m_notifications.showDefaultNotice(); }
    bool launchExtendedCredentialsFlow(OFActionRequest& request, const std::string& replyBody,
                                       core::Object* noticeUserData) override {
        return OFExtendedCredentialFlow::launch(request, replyBody, noticeUserData);
    }
    void launchConversationWithUser(OFUser* user, const std::string& initialText) override {
        OFDashboardShortcuts::launchIMToUser(user, initialText);
    }
    void switchToOnlineDashboard() override { OFDashboard::switchToOnlineDashboard(); }
    void switchToOfflineDashboard() override { OFDashboard::switchToOfflineDashboard(); }

private:
    // Borrowed from OFDashboardInstallation::Parts, which declares the dispatcher ahead of this
    // object and so destroys it later.
    OFNotification& m_notifications;
};

}  // namespace

// --- screens --------------------------------------------------------------------------------

void OFNavigationControllerTarget::pushViewController(ui::ViewController* controller, bool animated) {
    // The stack is held weakly. Once it is gone a push is dropped, and the queries below answer
    // null or an empty list.
    if (core::Ref<ui::NavigationController> nav = m_nav.lock()) nav->pushViewController(controller, animated);
}

ui::ViewController* OFNavigationControllerTarget::visibleViewController() {
    core::Ref<ui::NavigationController> nav = m_nav.lock();
    return nav ? nav->visibleViewController() : nullptr;
}

ui::ViewController* OFNavigationControllerTarget::lastViewController() {
    core::Ref<ui::NavigationController> nav = m_nav.lock();
    return nav ? nav->topViewController() : nullptr;
}

// The pointers are borrowed from the stack and stay good only while it keeps those pages. A null
// stack gives an empty list.
std::vector<ui::ViewController*> pagesOfStack(ui::NavigationController* nav) {
    std::vector<ui::ViewController*> pages;
    if (nav)
        for (const auto& page : nav->viewControllers()) pages.push_back(page.get());
    return pages;
}

std::vector<ui::ViewController*> OFNavigationControllerTarget::stackedViewControllers() {
    return pagesOfStack(m_nav.lock().get());
}

// --- presentation ---------------------------------------------------------------------------

void OFDashboard::launchDashboard(ZaruZudivDelegate* delegate, const std::string& tab,
                                  const std::vector<Entry>& controllers) {
    // Three checks come before the dashboard. A client without a server goes straight in, a player
    // who has not approved is asked first, and one without a login is sent to log in or told to go
    // online. An offline store with leaderboards lifts the last two, since there is something to
    // show without an account.
    DashboardState* s = liveState("launching the dashboard");
    if (!s) return;
    // Kept before the checks below return early, so that the delegate is still known when the
    // approval or the login opens the dashboard later.
    s->launchDelegate = delegate;
    if (isOfflineForGood()) {
        // Nothing to approve, no account to make.
        presentRootControllerWithTabbedDashboard(tab, controllers);
        return;
    }
    if (!ZaruZudiv::hasUserApprovedRuzez() && !hasOfflineLeaderboards()) {
        // Approved: the dashboard, or nothing offline; denied: nothing.
        auto answer = OFCallbackBridge<core::Object>::make([](core::Object*) {
            // The connection is read when the answer arrives, not at launch. The requested tab and
            // pages are not captured, so the dashboard then opens on its initial or default tab.
            if (!ZaruZudiv::isOnline())
                OFDashboard::destroyDashboard();
            else
                OFDashboard::presentRootControllerWithTabbedDashboard({});
        });
        ZaruZudiv::presentUserRuzezApprovalModal(answer->onSuccess(), answer->onFailure());
        return;
    }
    ZaruZudiv* client = ZaruZudiv::sharedInstance();
    const bool authenticated = client && client->provider() && client->provider()->isAuthenticated();
    // Either sign missing, authentication or a remembered user id, counts as not logged in.
    if ((!authenticated || ZaruZudiv::lastLoggedInUserId().empty()) && !hasOfflineLeaderboards()) {
        if (!reachable()) {
            core::Ref<ui::AlertView> alert =
                ui::AlertView::alertWithTitle("No ZaruZudiv Account", kGoOnlineOnce, nullptr, "OK", {});
            alert->show();
        } else {
            ZaruZudiv::launchLoginFlowToDashboard();
        }
        return;
    }
    presentRootControllerWithTabbedDashboard(tab, controllers);
}

void OFDashboard::presentRootControllerWithTabbedDashboard(const std::string& tab,
                                                           const std::vector<Entry>& controllers) {
    const bool wasOpen = isDashboardHubOpen();
    // An open dashboard is reused and a new one made otherwise. The static_cast holds because
    // isDashboardHubOpen has just checked the content's type.
    core::Ref<OFTabbedDashboardController> dashboard =
        wasOpen ? core::keepAlive(
                      static_cast<OFTabbedDashboardController*>(getRootController()->contentController()))
                : OFTabbedDashboardController::dashboard();
    const bool online = ZaruZudiv::isOnline();
    // Without a tab: the one the login named for an approved player, else the default.
    const std::optional<std::string> initial =
        ZaruZudiv::hasUserApprovedRuzez() ? ZaruZudiv::userText(ZaruZudivKeys::kInitialDashboardScreen)
                                          : std::nullopt;
    std::string chosen = !tab.empty()                   ? tab
                         : initial && !initial->empty() ? *initial
                                                        : OFTabbedDashboardController::defaultTab();
    // Being offline overrides even a tab that the caller named.
    if (!online) chosen = OFTabbedDashboardController::offlineTab();
    if (!wasOpen) {
        // A tabbed dashboard made offline starts with its online tabs
        // disabled: the mode is offline until the next login switches it.
        if (DashboardState* s = liveState("the dashboard's mode")) s->onlineMode = online;
        presentRootControllerWithModal(dashboard.get());
    }
    // This works on a dashboard that was merely queued as well: the local reference and the queue
    // hold the same object, so the tab and pages set now appear with it later.
    dashboard->showTabViewControllerNamed(chosen);
    if (!online) return;  // nothing is pushed offline
    const OFDashboardState* state = newestState();
    core::Ref<ui::ViewController> previous;
    for (const Entry& entry : controllers) {
        core::Ref<ui::ViewController> controller;
        if (const auto* name = std::get_if<std::string>(&entry)) {
            // There are three answers. No value means that the state has no rule for this pair and
            // the name is loaded as usual; a value holding null skips the entry; a value holding a
            // page is pushed.
            std::optional<core::Ref<ui::ViewController>> after =
                previous && state ? state->launchEntryAfter(*previous, *name) : std::nullopt;
            if (after && !*after) continue;  // nothing of this game's has that name
            controller = after ? *after : loadController(*name);
            if (!controller) {
                core::log("ZaruZudiv: no screen named %s", name->c_str());
                continue;
            }
        } else {
            controller = std::get<core::Ref<ui::ViewController>>(entry);
            if (!controller) continue;
        }
        // On the game's tab a game without achievements (or leaderboards)
        // gets no such page, nor anything after it.
        if (chosen == OFTabbedDashboardController::kTabNowPlaying && !gameOffers(*controller)) break;
        dashboard->navigationController()->pushViewController(controller.get(), true);
        // Only pushed pages count, so after a skipped entry the next one is judged against the
        // page before it.
        previous = controller;
    }
}

core::Ref<ui::ViewController> OFDashboard::loadController(const std::string& name) {
    return OFControllerLoader::load(name);
}

OFNavigationTarget* OFDashboard::activeNavigationTarget() {
    // A target set explicitly wins over the tabbed dashboard's. With other content, such as an
    // intro frame, the result is null and the error screens below do not show.
    if (shownState().navigation) return shownState().navigation;
    OFRootController* root = getRootController();
    auto* dashboard = root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    return dashboard ? &dashboard->navigationTarget() : nullptr;
}

// True means that the root is in the window and the caller must now put its controller into it.
// False means that the caller must leave the root alone: the controller was queued, or there is no
// state or window.
bool OFDashboard::tryCreateDashboardWithModal(ui::ViewController* controller, bool overlay) {
    DashboardState* live = liveState("showing a screen");
    if (!live) return false;
    DashboardState& s = *live;
    if (isShowingFullScreen() || (s.root && s.dismissing)) {
        s.queued = core::keepAlive(controller);
        s.queuedOverlay = overlay;
        return false;
    }
    // Looked for before dashboardWillAppear, so that the game is not told of a dashboard that has
    // nowhere to show and the status bar stays as it was.
    ui::View* window = getTopApplicationWindow();
    if (!window) {
        core::log("ZaruZudiv: no window to show the dashboard in");
        return false;
    }
    s.dismissing = false;
    dashboardWillAppear(s);
    if (!s.root) {
        s.root = OFRootController::rootController();
        // Both callbacks look the state up when they run and hold no pointer to it, so they do
        // nothing to the dashboard once it has been closed.
        s.root->onAnimationEnd = [](bool finished) { animationDidStop(finished); };
        s.root->onCancel = &dismissRootControllerOrItsModal;
    }
    ui::View* rootView = s.root->view();
    transformViewToOrientation(*rootView, orientation());
    s.root->viewWillAppear(true);
    window->addSubview(rootView);
    s.root->viewDidAppear(true);
    return true;
}

void OFDashboard::presentRootControllerWithModal(ui::ViewController* controller) {
    // Tested before the attempt, so that a disabled client does not queue the screen either.
    if (ZaruZudiv::sharedInstance() && ZaruZudiv::isClientDisabled()) return;
    if (!tryCreateDashboardWithModal(controller, false)) return;
    // Looked up again and not carried over, because the attempt above has called the game's
    // delegate in the meantime.
    OFDashboardState* state = newestState();
    if (!state) return;  // made it: a state is alive
    DashboardState& s = state->parts();
    s.showingOverlay = false;
    const gfx::Rect b = s.root->view()->bounds();
    controller->view()->setFrame(gfx::makeRect(0, 0, b.size.width, b.size.height));
    // Full pages and overlays move in opposite directions: presentModalOverlay sets the same two
    // transitions the other way round.
    s.root->setTransitionIn(OFRootController::Subtype::FromTop);
    s.root->setTransitionOut(OFRootController::Subtype::FromBottom);
    s.root->showController(controller);
}

void OFDashboard::presentModalOverlay(ui::ViewController* controller, bool opaque) {
    if (ZaruZudiv::sharedInstance() && ZaruZudiv::isClientDisabled()) return;
    const bool large = ui::Screen::mainScreen().isLargeScreen();
    // A large screen gets no dark backing, whatever the caller asked for.
    if (large) opaque = false;
    if (!tryCreateDashboardWithModal(controller, true)) return;
    OFDashboardState* state = newestState();
    if (!state) return;  // made it: a state is alive
    DashboardState& s = state->parts();
    // Tells dismissRootController that there may be a backing to fade out.
    s.showingOverlay = true;
    const gfx::Rect bounds = dashboardBounds(large, orientation(), ui::Screen::mainScreen().bounds().size);
    ui::View* root = s.root->view();
    if (opaque) {
        core::Ref<ui::View> dark = ui::View::viewWithFrame(bounds);
        dark->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        dark->setBackgroundColor(ui::Color::blackColor());
        // The tag is how fadeOverlay finds this view, so it must be set and the view added before
        // the fade starts. The alpha of 0 gives the animation its starting point.
        dark->setTag(kOverlayTag);
        dark->setAlpha(0);
        root->addSubview(dark.get());
        fadeOverlay(root, kOverlayAlpha);
    } else if (ui::View* shadow = s.root->bgDropShadow()) {
        shadow->removeFromSuperview();
    }
    ui::View* v = controller->view();
    // Read before showController and set again after it, so that a resize in that call does not
    // stick. A panel 320 wide in bounds 480 wide gets x = 80; its y is left alone.
    gfx::Rect f = v->frame();
    f.origin.x = (bounds.size.width - f.size.width) * 0.5f;
    s.root->setTransitionIn(OFRootController::Subtype::FromBottom);
    s.root->setTransitionOut(OFRootController::Subtype::FromTop);
    s.root->showController(controller);
    v->setFrame(f);  // the panel keeps its size, centred across
}

void OFDashboard::dismissRootController() {
    // A second call during the closing animation ends here, because a dashboard being dismissed no
    // longer counts as showing. The game thus hears of the disappearance once.
    if (!isShowingFullScreen()) return;
    OFDashboardState* state = newestState();
    if (!state) return;  // showing: a state is alive
    DashboardState& s = state->parts();
    // Set before hideController, since animationDidStop reads this flag to tell a closing from an
    // opening.
    s.dismissing = true;
    if (s.showingOverlay) fadeOverlay(s.root->view(), 0);
    s.root->hideController();
    dashboardWillDisappear(s);
}

void OFDashboard::dismissRootControllerOrItsModal() {
    if (!isShowingFullScreen()) return;
    OFRootController* root = getRootController();
    // One call takes away one layer: with a modal up the dashboard stays, and it takes another
    // call to close it.
    if (root->modalViewController())
        root->dismissModalViewControllerAnimated(true);
    else
        dismissRootController();
    // An account screen that was up has ended: the logged-in call it held follows.
    if (ZaruZudiv::sharedInstance()) ZaruZudiv::accountFlowDismissed();
}

void OFDashboard::animationDidStop(bool) {
    DashboardState* live = liveState("the end of the dashboard's animation");
    if (!live) return;
    DashboardState& s = *live;
    // Opening and closing end in this same callback, and the flag tells them apart. The argument
    // is ignored, so an interrupted animation is completed like a finished one.
    if (!s.dismissing) {
        dashboardDidAppear(s);
        if (auto* tabbed = dynamic_cast<OFTabbedDashboardController*>(s.root->contentController()))
            tabbed->scheduleModalContentController();
        return;
    }
    // The flag and the old root must be gone before the queued screen is presented, or
    // tryCreateDashboardWithModal would find a dismissal running and queue it again.
    s.dismissing = false;
    destroyDashboard();
    // Moving the screen out empties the queue first, so a request made while this one is being
    // presented is not overwritten. The state itself outlives destroyDashboard, which clears
    // fields and frees no state.
    if (core::Ref<ui::ViewController> queued = std::move(s.queued)) {
        if (s.queuedOverlay)
            presentModalOverlay(queued.get());
        else
            presentRootControllerWithModal(queued.get());
    }
}

void OFDashboard::destroyDashboard() {
    if (!newestState()) return;  // nothing is open
    DashboardState& s = newestState()->parts();
    // Sent whether or not a root was ever made, as when an approval is given while offline and no
    // dashboard opens.
    dashboardDidDisappear(s);
    // Taken out of the state first: anything that asks during the teardown finds no dashboard,
    // while the local reference keeps the root alive to the end of the block.
    if (core::Ref<OFRootController> root = std::move(s.root)) {
        root->cleanupSubviews();
        if (root->modalViewController()) root->dismissModalViewControllerAnimated(false);
        if (root->isViewLoaded()) root->view()->removeFromSuperview();
    }
    s.showingOverlay = false;
    s.launchDelegate = nullptr;
    if (ZaruZudiv::sharedInstance()) core::UserDefaults::standard().synchronize();
}

bool OFDashboard::isOfflineForGood() {
    // Without a client the answer is false; it takes a running client that has no server.
    return ZaruZudiv::sharedInstance() && !ZaruZudiv::hasServer();
}

bool OFDashboard::isShowingFullScreen() {
    const DashboardState& s = shownState();
    // The root alone proves nothing: it stays during the closing animation and may not have its
    // content yet.
    return s.root && !s.dismissing && s.root->contentController();
}

bool OFDashboard::isDashboardHubOpen() {
    // The first test guarantees a root and its content, so the second can follow the pointer
    // unchecked.
    return isShowingFullScreen() &&
           dynamic_cast<OFTabbedDashboardController*>(shownState().root->contentController()) != nullptr;
}

OFRootController* OFDashboard::getRootController() {
    // Still answers the root during a dismissal. Callers that need a dashboard on screen ask
    // isShowingFullScreen as well.
    return shownState().root.get();
}

ui::View* OFDashboard::getTopLevelView() {
    OFRootController* root = getRootController();
    if (!root) return nullptr;
    return root->contentController() ? root->contentController()->view() : root->view();
}

ui::View* OFDashboard::getTopApplicationWindow() {
    // The game's window: the sheet window of an alert (or the keyboard's) is
    // key only while it is up, and hides with it.
    ui::Application& app = ui::Application::sharedApplication();
    if (ui::Window* key = app.keyWindow(); key && key->windowLevel() == ui::kWindowLevelNormal) return key;
    // Without a key window of normal level the first normal one serves, and failing that the front
    // window of whatever level. Null comes back only when the application has no windows.
    for (ui::Window* w : app.windows())
        if (w->windowLevel() == ui::kWindowLevelNormal) return w;
    return app.windows().empty() ? nullptr : app.windows().front();
}

bool OFDashboard::isVisible() {
    return shownState().visible;
}

// --- error screens --------------------------------------------------------------------------

void OFDashboard::setActiveNavigationTarget(OFNavigationTarget* target) {
    // The target is not owned: whoever sets it must set null, or another target, before it goes
    // away.
    if (DashboardState* s = liveState("the error screens' target")) s->navigation = target;
}

void OFDashboard::allowErrorScreens(bool allow) {
    // Applies to screens asked for from now on; a push already waiting still takes place.
    if (DashboardState* s = liveState("allowing error screens")) s->allowErrorScreens = allow;
}

bool OFDashboard::areErrorScreensAllowed() {
    return shownState().allowErrorScreens;
}

std::string OFDashboard::elementTextOfReply(const std::string& replyBody, const std::string& element) {
    // The parse budget bounds the work spent on a server's reply. Without a document the text is
    // empty, and the error screen is still shown, with an empty message.
    core::Ref<OFXmlDocument> document =
        OFXmlDocument::xmlDocumentWithData(replyBody, OFResponseLimits{}.parseBudget());
    return document ? document->getElementValue(element.c_str()) : std::string();
}

core::Ref<ui::ViewController> OFDashboard::loadErrorScreen(const std::string& name,
                                                           const std::string& message) {
    core::Ref<ui::ViewController> screen = loadController(name);
    auto* error = dynamic_cast<OFErrorScreen*>(screen.get());
    // A missing page and one that cannot take a message both give null. Callers pass that on, and
    // displayErrorMessageInNavController ignores it.
    if (!error) {
        if (screen) core::log("%s is no error screen", name.c_str());
        return nullptr;
    }
    error->setMessage(message);
    return screen;
}

void OFDashboard::displayErrorMessage(const std::string& message) {
    // With the server out of reach an open tabbed dashboard offers the way into its offline mode
    // as well.
    if (!reachable() && isDashboardHubOpen()) return displayErrorMessageAndOfflineButton(message);
    OFNavigationTarget* nav = activeNavigationTarget();
    if (!isShowingFullScreen() || !nav) return;
    displayErrorMessageInNavController(loadErrorScreen("DeadEndError", message).get(), *nav);
}

void OFDashboard::displayErrorMessageAndOfflineButton(const std::string& message) {
    OFNavigationTarget* nav = activeNavigationTarget();
    if (!isShowingFullScreen() || !nav) return;
    core::Ref<ui::ViewController> screen = loadErrorScreen("DeadEndError", message);
    // The cast gives null when no screen was loaded, so the button is skipped and the null goes on
    // to be ignored.
    if (auto* error = dynamic_cast<OFErrorScreen*>(screen.get())) error->setOfflineButtonShown(true);
    displayErrorMessageInNavController(screen.get(), *nav);
}

void OFDashboard::displayUpgradeRequiredErrorMessage(const std::string& replyBody) {
    OFNavigationTarget* nav = activeNavigationTarget();
    if (!isShowingFullScreen() || !nav) return;
    std::string text = elementTextOfReply(replyBody, "error_message");
    // Only the first "%@" stands for the display name: the server's text is
    // never used as a format.
    text = core::withObject(std::move(text), ZaruZudiv::applicationDisplayName());
    core::Ref<ui::ViewController> screen = loadErrorScreen("DeadEndError", text);
    if (auto* error = dynamic_cast<OFErrorScreen*>(screen.get())) error->setHidesBackButton(true);
    displayErrorMessageInNavController(screen.get(), *nav);
}

void OFDashboard::displayServerMaintenanceNotice(const std::string& replyBody) {
    OFNavigationTarget* nav = activeNavigationTarget();
    if (!isShowingFullScreen() || !nav) return;
    displayErrorMessageInNavController(
        loadErrorScreen("ServerMaintenanceNotice",
                        elementTextOfReply(replyBody, "server_interruption_notice"))
            .get(),
        *nav);
}

void OFDashboard::displayErrorMessageInNavController(ui::ViewController* screen, OFNavigationTarget& target) {
    // One error screen at a time: a further failure adds nothing while a screen is shown, stacked
    // or waiting to be pushed.
    if (!screen || !shownState().allowErrorScreens || isShowingErrorScreenInNavController(target)) return;
    DashboardState* s = liveState("an error screen");
    if (!s) return;
    s->errorPending = true;
    core::Ref<ui::ViewController> keep = core::keepAlive(screen);
    // Unlike the screen, the target is not kept alive, so it must last through the delay or the
    // state must be closed first.
    OFNavigationTarget* t = &target;
    // The state outlives the push: closing it cancels the push.
    s->pendingPush = core::RunLoop::main()->postAfter(kErrorPushDelay, [keep, t, s] {
        // Lowered before the push; from then on the page in the stack itself answers that an error
        // is showing.
        s->errorPending = false;
        s->pendingPush = nullptr;
        t->pushViewController(keep.get(), true);
    });
}

bool OFDashboard::isShowingErrorScreenInNavController(OFNavigationTarget& target) {
    // The whole stack counts, not just its top, because another page may cover the error screen.
    // The pending flag fills the gap before the push.
    if (dynamic_cast<OFErrorScreen*>(target.visibleViewController()) ||
        dynamic_cast<OFErrorScreen*>(target.lastViewController()))
        return true;
    for (ui::ViewController* page : target.stackedViewControllers())
        if (dynamic_cast<OFErrorScreen*>(page)) return true;
    return shownState().errorPending;
}

// --- modes ----------------------------------------------------------------------------------

void OFDashboard::switchToOfflineDashboard() {
    DashboardState* live = liveState("the offline mode");
    // Repeated calls end here, so the notification is posted once for each change of mode.
    if (!live || !live->onlineMode) return;
    DashboardState& s = *live;
    core::NotificationCenter::defaultCenter().postNotificationName("OFNSNotificationUserOffline");
    ZaruZudiv::setUnviewedChallengesCount(0);
    ZaruZudiv::setUnreadIMCount(0, 0, 0);
    ZaruZudiv::setPendingFriendsCount(0);
    if (const OFDashboardState* state = newestState()) state->clearLocalAnnouncements();
    if (auto* dashboard =
            s.root ? dynamic_cast<OFTabbedDashboardController*>(s.root->contentController()) : nullptr) {
        // The offline tab comes up before the mode changes, so that the dashboard is not left on a
        // tab that offline mode disables.
        dashboard->showTabViewControllerNamed(OFTabbedDashboardController::offlineTab(), true);
        dashboard->setOfflineMode();
        OFNavigationController* stack = dashboard->navigationController();
        // Both a missing stack and a page of another kind give null here, and nothing is
        // refreshed.
        if (auto* page = dynamic_cast<OFGameTabRootPage*>(stack ? stack->topViewController() : nullptr))
            page->refreshView();
    }
    if (s.root && s.root->modalViewController()) s.root->dismissModalViewControllerAnimated(true);
    // Changed last: observers of the notification above, and the steps in between, still read
    // online from isInOnlineMode.
    s.onlineMode = false;
}

void OFDashboard::switchToOnlineDashboard() {
    DashboardState* live = liveState("the online mode");
    if (!live || live->onlineMode) return;
    DashboardState& s = *live;
    core::NotificationCenter::defaultCenter().postNotificationName("OFNSNotificationUserOnline");
    if (auto* dashboard =
            s.root ? dynamic_cast<OFTabbedDashboardController*>(s.root->contentController()) : nullptr)
        dashboard->setOnlineMode();
    // Tabs not on screen may hold pages built while offline; unloading them has them built anew
    // when next opened.
    reloadInactiveTabBars();
    s.onlineMode = true;
}

bool OFDashboard::isInOnlineMode() {
    return shownState().onlineMode;
}

void OFDashboard::reloadInactiveTabBars() {
    const DashboardState& s = shownState();
    if (auto* tabs = s.root ? dynamic_cast<OFTabBarController*>(s.root->contentController()) : nullptr)
        tabs->unloadAllInactiveTabs();
}

// --- hosting ----------------------------------------------------------------------------------

void OFDashboard::updateApplicationBadge() {
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(
        static_cast<int>(ZaruZudiv::unviewedChallengesCount()));
}

void OFDashboard::applyStartupSettings(const core::Value::Dictionary& settings) {
    OFControllerLoader::setOverrideAssetFileSuffix(
        ZaruZudivSettings::text(settings, ZaruZudivSettings::kOverrideSuffixString));
    OFControllerLoader::setOverrideClassNamePrefix(
        ZaruZudivSettings::text(settings, ZaruZudivSettings::kOverrideClassNamePrefixString));
}

// Members are built in this order and destroyed in reverse. The dispatcher must stay ahead of the
// banners and screens, which hold references to it, and the badge observer goes first of all,
// before anything it could outlast.
struct OFDashboardInstallation::Parts {
    OFDashboardState state;  // first: the dashboard's for the installation's whole life
    std::shared_ptr<ProgramBannerHost> host = std::make_shared<ProgramBannerHost>();
    OFNotification notifications{host};  // the banners' dispatcher, with the dashboard as host
    OFStatusBanners banners{notifications};
    ProgramScreens screens{notifications};
    OFApprovalFlow approval;                // the first-run flow's screens
    core::Ref<core::Object> badgeObserver;  // the observer stops with its token
};

OFDashboardInstallation::OFDashboardInstallation() : m_parts(std::make_unique<Parts>()) {
    m_parts->badgeObserver = core::NotificationCenter::defaultCenter().addObserverForName(
        OFNSNotificationUnviewedChallengeCountChanged, nullptr,
        [](core::Notification*) { OFDashboard::updateApplicationBadge(); });
    OFControllerLoader::setClassNamePrefix("OF");
    OFControllerLoader::setAssetFileSuffix("Of");
    // The classes are registered here so that layouts and the loader can make them by name; this
    // has to precede the first screen loaded.
    OFNotificationView::registerClasses(ui::ClassRegistry::shared());
    OFBadgeView::registerClasses(ui::ClassRegistry::shared());
    OFPatternedGradientView::registerClasses(ui::ClassRegistry::shared());
    OFTabbedPageHeaderController::registerClasses(ui::ClassRegistry::shared());
    OFRootController::registerClasses(ui::ClassRegistry::shared());
    OFFramedNavigationController::registerClasses(ui::ClassRegistry::shared());
    OFTabbedDashboardController::registerClasses(ui::ClassRegistry::shared());
}

OFDashboardInstallation::~OFDashboardInstallation() {
    // The parts are destroyed only after this body, so the dashboard's view is taken away while
    // the dispatcher and the host still exist. When the state's destructor closes it once more it
    // finds the defaults and has nothing left to do.
    OFDashboard::reset();
}

OFNotificationHost& OFDashboardInstallation::notificationHost() {
    return *m_parts->host;
}

OFNotification& OFDashboardInstallation::notifications() {
    return m_parts->notifications;
}

OFDashboardState& OFDashboardInstallation::state() {
    return m_parts->state;
}

OFFrontSeams OFDashboardInstallation::seams() {
    // The pointers lead into this installation's parts, so the front must let go of them before
    // the installation is destroyed.
    OFFrontSeams seams;
    seams.banners = &m_parts->banners;
    seams.screens = &m_parts->screens;
    seams.approval = &m_parts->approval;
    return seams;
}

unsigned OFDashboard::unreadAnnouncements() {
    return newestState() ? newestState()->unreadAnnouncements() : 0;
}

void OFDashboard::reset() {
    if (newestState()) closeState(newestState()->parts());
}

// Once linked, this is the newest state and the static calls of OFDashboard act on it, until a
// newer one is made or this one goes.
OFDashboardState::OFDashboardState() : m_parts(std::make_unique<Parts>()), m_alive(stateChain(), *this) {}

OFDashboardState::~OFDashboardState() {
    // Cancels a waiting error push before the parts it points to are freed.
    closeState(*m_parts);  // then unlinked (m_alive), wherever it is
}
