// The dashboard over the game in a headless window on a stepped clock: the
// launch without an account while unreachable, the launch with no server
// (the offline dashboard) and Escape closing it, an overlay's darkening and
// the game's delegate, a screen queued while the dashboard closes, error
// screens one at a time, the upgrade message's display name, and the
// dashboard turning on a large screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <vector>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFErrorScreen.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/shell/OFShellPages.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Find.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

// Keeps the delegate's calls in the order they came, so a test compares a whole sequence and
// catches a missing, doubled or misplaced call. As a fixture member it is still there when
// TearDown shuts the client down.
class Game : public ZaruZudivDelegate {
public:
    void dashboardWillAppear() override { calls.push_back("willAppear"); }
    void dashboardDidAppear() override { calls.push_back("didAppear"); }
    void dashboardWillDisappear() override { calls.push_back("willDisappear"); }
    void dashboardDidDisappear() override { calls.push_back("didDisappear"); }
    std::vector<std::string> calls;
};

// A navigation target reduced to a vector: a push appends at once and ignores the animation flag,
// so the stack's size tells exactly how many screens were pushed.
class Navigation : public OFNavigationTarget {
public:
    virtual ~Navigation() = default;
    void pushViewController(ui::ViewController* c, bool) override { stack.emplace_back(c); }
    ui::ViewController* visibleViewController() override {
        // back() on an empty vector is undefined, so an empty stack answers null, which also tells
        // the caller that no screen is showing.
        return stack.empty() ? nullptr : stack.back().get();
    }
    ui::ViewController* lastViewController() override { return visibleViewController(); }
    std::vector<core::Ref<ui::ViewController>> stack;
};

// Makes a bare controller whose view is w by h at the origin. The returned Ref is the sole owner
// here: where a test writes screen(...).get() inside a call, its own reference ends with that
// statement.
core::Ref<ui::ViewController> screen(float w, float h) {
    core::Ref<ui::ViewController> c = ui::ViewController::viewController();
    c->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, w, h)).get());
    return c;
}

// The fixture on a screen of W x H points (768 x 1024 is a large screen).
template <int W, int H>
class DashboardOn : public core::testing::LogChecked<> {
protected:
    // The order matters: the environment and the stored approval are in place before the client is
    // initialized, and the window is key before a test opens a dashboard over it.
    void SetUp() override {
        // The client says its version as it starts, offline without a server.
        expectLog("Using ZaruZudiv version");
        // setenv copies its value, so the temporary path may go at the end of the statement; the 1
        // replaces a value inherited from the shell. Paths under the temporary directory keep the
        // test away from the user's own files.
        setenv("XDG_CONFIG_HOME", (std::filesystem::path(dir.path()) / "config").c_str(), 1);
        setenv("VARNOTREK_DOCUMENTS", (std::filesystem::path(dir.path()) / "Documents").c_str(), 1);
        // Nothing here creates none.xml, so the client starts without settings from a file, and
        // hasServer() is false until a test configures a server.
        setenv("VARNOTREK_ONLINE_SETTINGS", (std::filesystem::path(dir.path()) / "none.xml").c_str(), 1);
        core::UserDefaults::resetStandard();
        // Approval is stored beforehand so that the launch does not stop at the approval question.
        // The no-server test removes it again to show that this launch doesn't ask.
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        auto delegates = OFDelegatesContainer::containerWithZaruZudivDelegate(&game);
        // The third argument is the display name that the upgrade message later puts in place of
        // its %@. The tokens go to a file in the temporary directory.
        ZaruZudiv::initialize("key", "secret", "Varnotrek", {}, &delegates,
                              {.secretStore = std::make_shared<OFFileSecretStore>(
                                   (std::filesystem::path(dir.path()) / "tokens").string())});
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, W, H));
        window->makeKeyAndVisible();
        // The error screens, made by name as the running client has them.
        OFControllerLoader::setClassNamePrefix("OF");
        OFShellPages::registerClasses(ui::ClassRegistry::shared());
    }
    // Takes down the dashboard and the ticker while the client still exists, then the client, then
    // the defaults. It runs before the members are destroyed, so the window, the game and the
    // dashboard's state are still alive here.
    void TearDown() override {
        OFDashboard::reset();
        OFTickerProxy::reset();
        ZaruZudiv::shutdown();
        core::UserDefaults::resetStandard();
        for (const char* name : {"XDG_CONFIG_HOME", "VARNOTREK_DOCUMENTS", "VARNOTREK_ONLINE_SETTINGS"})
            unsetenv(name);
    }
    // A server the client started without: it stays unreachable and unasked.
    static void configureAServer() {
        OFSettings::Instance()->setSetting("server-url", "https://api.zz.test/");
    }
    // Finds the darkening view by its tag among the root view's direct subviews. Null means either
    // that no dashboard is open or that its root has no overlay, so a test that expects null first
    // asserts that the root exists.
    ui::View* overlay() {
        OFRootController* root = OFDashboard::getRootController();
        if (!root) return nullptr;
        for (const auto& v : root->view()->subviews())
            if (v->tag() == OFDashboard::kOverlayTag) return v.get();
        return nullptr;
    }

    // An optional, so that a test can end the state early and make another. std::in_place builds
    // it before SetUp runs, and being declared first in this class it is destroyed after the
    // members below it.
    std::optional<OFDashboardState> dashboardState{std::in_place};  // the dashboard's and the loader's
    core::testing::TempDir dir;
    // The driver's screen has the same W x H as the window. A member called ui does not hide the
    // namespace in ui::, since lookup before :: ignores objects.
    ui::testing::Driver ui{ui::testing::DriverOptions{{W, H}}};
    Game game;
    core::Ref<ui::Window> window;
};

using Dashboard = DashboardOn<320, 480>;
using LargeDashboard = DashboardOn<768, 1024>;

TEST_F(Dashboard, LaunchingWithoutAnAccountWhileUnreachableShowsTheAlert) {
    // Done before the launch, because without a server the launch would open the offline dashboard
    // instead of showing this alert.
    configureAServer();
    OFDashboard::launchDashboard();
    ui.frame();
    std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
    // An assertion and not an expectation: sheets.front() below is undefined on an empty vector,
    // so the test has to stop here if no alert came.
    ASSERT_EQ(sheets.size(), 1u);
    auto* alert = dynamic_cast<ui::AlertView*>(sheets.front());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "No ZaruZudiv Account");
    EXPECT_EQ(alert->message(), "You must go online once and connect to the ZaruZudiv server.");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(OFDashboard::getRootController(), nullptr) << "no dashboard";
}

TEST_F(Dashboard, AnOverlayDarkensFadesAndTellsTheGame) {
    auto panel = screen(280, 300);
    OFDashboard::presentModalOverlay(panel.get());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->alpha(), OFDashboard::kOverlayAlpha);
    // The panel is 280 wide on a 320 screen, so (320 - 280) / 2 leaves 20 on the left.
    EXPECT_EQ(panel->view()->frame().origin.x, 20) << "centred across";
    EXPECT_EQ(game.calls, std::vector<std::string>{"willAppear"});
    EXPECT_TRUE(ui::Application::sharedApplication().isStatusBarHidden());
    // The delegate hears of the start at once and of the end after the opening animation. Stepping
    // 0.6 s carries the clock past that end, which is why didAppear is checked after the step.
    ui.advance(0.6);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_TRUE(OFDashboard::isVisible());
    EXPECT_TRUE(OFDashboard::isShowingFullScreen());
    // A dashboard is visible, but its content is a plain panel; the hub counts as open for the
    // tabbed dashboard.
    EXPECT_FALSE(OFDashboard::isDashboardHubOpen());

    // Closing, a screen asked for waits and then shows.
    OFDashboard::dismissRootController();
    // The overlay is still found because the root stays in the window while closing. Its alpha is
    // already 0, since the model takes the final value at the start of the fade.
    EXPECT_EQ(overlay()->alpha(), 0);
    auto next = screen(320, 480);
    // Asked for in the middle of closing, the screen is queued: the first 0.6 s finishes the
    // closing and brings up the new root, and the second 0.6 s finishes its opening.
    OFDashboard::presentRootControllerWithModal(next.get());
    EXPECT_FALSE(OFDashboard::isShowingFullScreen());
    ui.advance(0.6);
    ASSERT_NE(OFDashboard::getRootController(), nullptr);
    EXPECT_EQ(OFDashboard::getRootController()->contentController(), next.get());
    EXPECT_EQ(overlay(), nullptr) << "a plain screen has no darkening";
    ui.advance(0.6);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear",
                                                    "didDisappear", "willAppear", "didAppear"}));
    EXPECT_EQ(ZaruZudiv::numberOfDashboardLaunches(), 2);
}

// Walks through the conditions for an error screen in turn: an open dashboard, a wait of 0.1 s, no
// error screen already showing, and error screens being allowed.
TEST_F(Dashboard, TwoErrorsWithinATenthOfASecondPushOneScreen) {
    Navigation nav;
    OFDashboard::setActiveNavigationTarget(&nav);
    OFDashboard::displayErrorMessage("closed");
    ui.advance(0.2);
    EXPECT_TRUE(nav.stack.empty()) << "no dashboard, no error screen";

    OFDashboard::presentRootControllerWithModal(screen(320, 480).get());
    ui.advance(0.6);
    OFDashboard::displayErrorMessage("first");
    // The first error comes at 0 s and the second at 0.05 s, with nothing pushed yet. The next
    // step reaches 0.15 s, past the 0.1 s wait, and the one screen carries the first message.
    ui.advance(0.05);
    OFDashboard::displayErrorMessage("second");
    EXPECT_TRUE(nav.stack.empty()) << "pushed after 0.1 s";
    ui.advance(0.1);
    ASSERT_EQ(nav.stack.size(), 1u);
    EXPECT_EQ(dynamic_cast<OFErrorScreen&>(*nav.stack[0]).message(), "first");
    OFDashboard::displayErrorMessage("third");
    ui.advance(0.2);
    EXPECT_EQ(nav.stack.size(), 1u) << "one is showing";

    // Emptied so that the error screen already showing cannot be what stops the next message; what
    // is left to stop it is the switch.
    nav.stack.clear();
    OFDashboard::allowErrorScreens(false);
    OFDashboard::displayErrorMessage("off");
    EXPECT_FALSE(OFDashboard::isShowingErrorScreenInNavController(nav)) << "nothing pending";
    ui.advance(0.2);
    EXPECT_TRUE(nav.stack.empty());
    OFDashboard::allowErrorScreens(true);
    // The target is a local and TearDown runs after it is gone, so the pointer is withdrawn before
    // the test returns.
    OFDashboard::setActiveNavigationTarget(nullptr);
}

TEST_F(Dashboard, TheUpgradeMessageNamesTheGameOnceAndNeverFormatsTheRest) {
    Navigation nav;
    OFDashboard::setActiveNavigationTarget(&nav);
    OFDashboard::presentRootControllerWithModal(screen(320, 480).get());
    ui.advance(0.6);
    // The text holds two %@ and also %s, %n and a bare %. Used as a format string it would read
    // arguments that don't exist, so the name must go in by plain replacement.
    OFDashboard::displayUpgradeRequiredErrorMessage(
        "<error_message>Please update %@ to play. %s %n %@ 100%</error_message>");
    ui.advance(0.2);
    ASSERT_EQ(nav.stack.size(), 1u);
    auto& shown = dynamic_cast<OFErrorScreen&>(*nav.stack[0]);
    // The first %@ became the name given at initialization, the second stayed, and the enclosing
    // error_message tags are gone.
    EXPECT_EQ(shown.message(), "Please update Varnotrek to play. %s %n %@ 100%");
    EXPECT_TRUE(shown.hidesBackButton());
    OFDashboard::setActiveNavigationTarget(nullptr);
}

TEST_F(Dashboard, TheTabbedDashboardOfflineShowsItsOfflineTabTakesErrorScreensAndClosesOnEscape) {
    configureAServer();
    OFDashboardInstallation installed;  // the dashboard is the banners' host
    auto extra = screen(320, 416);
    // Asks for the MyRuzez tab with two pages to push, one as a ready controller and one by name.
    // Offline, the offline tab is selected instead and neither page is pushed.
    OFDashboard::presentRootControllerWithTabbedDashboard("MyRuzez", {extra, std::string("ImportFriends")});
    ui.advance(0.6);
    ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
    // The cast is unchecked; it relies on the assertion above that the hub is open, which means
    // the root's content is the tabbed dashboard.
    auto* dashboard =
        static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    EXPECT_EQ(dashboard->selectedTab(), "GameProfile") << "offline: the offline tab";
    ui::NavigationController* nav = dashboard->navigationController();
    ASSERT_EQ(nav->viewControllers().size(), 1u) << "nothing is pushed offline";
    EXPECT_EQ(nav->topViewController()->title(), "GameProfile");

    // Banners are dropped while the hub is open.
    auto data = OFNotificationData::dataWithText("hidden", 1);
    installed.notifications().showBackgroundNotice(*data, "");
    ui.frame();

    OFDashboard::displayErrorMessage("No connection");
    OFDashboard::displayErrorMessage("Again");
    ui.advance(0.6);
    // Two controllers are the tab's own page and one error screen: the second message, sent before
    // the first was pushed, adds nothing.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto* error = dynamic_cast<OFErrorScreen*>(nav->topViewController());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), "No connection");
    EXPECT_TRUE(error->isOfflineButtonShown()) << "the hub is open and the server unreachable";

    // With a server configured too, Escape is the way out.
    ui.key(gl::Key::Escape);
    ui.advance(0.6);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    EXPECT_TRUE(window->subviews().empty()) << "the screen it was opened over shows again";
}

// No server configured: the client is offline for good. The launch asks
// nothing and opens the tabbed dashboard in its offline mode, on a page that
// says so; Escape closes what is on top: an alert, the modal, the dashboard.
TEST_F(Dashboard, WithNoServerTheLaunchOpensTheOfflineDashboardAndEscapeClosesIt) {
    core::UserDefaults::standard().removeObject(ZaruZudivKeys::kUserRuzezApproval);  // never asked
    ASSERT_FALSE(ZaruZudiv::hasServer());
    OFDashboard::launchDashboard();
    ui.advance(0.6);
    EXPECT_TRUE(ui::ModalSheet::sheets().empty()) << "no approval question, no account alert";
    ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
    auto* dashboard =
        static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    EXPECT_EQ(dashboard->selectedTab(), "GameProfile");
    ui::ViewController* page = dashboard->navigationController()->topViewController();
    EXPECT_EQ(page->title(), "You're Offline");
    EXPECT_NE(ui::testing::find(page->view(), ui::testing::By::text(OFDashboard::kGoOnlineOnce)), nullptr);
    // Compares each tab's disabled flag with whether it is another tab than GameProfile, so both a
    // wrongly enabled tab and a disabled offline tab fail, and the item's name says which.
    for (const auto& item : dashboard->tabBarItems())
        EXPECT_EQ(item->isDisabled(), item->viewControllerName() != "GameProfile") << item->name();

    // Three layers are tried from the top down: this alert over the dashboard, then a modal, then
    // the dashboard itself. After each Escape the test checks that the layer below is still there.
    core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle("Sure?", "", nullptr, "OK", {});
    alert->show();
    ui.key(gl::Key::Escape);
    ui.advance(0.3);
    EXPECT_TRUE(ui::ModalSheet::sheets().empty());
    EXPECT_TRUE(OFDashboard::isDashboardHubOpen()) << "the alert took the Escape";

    OFDashboard::getRootController()->presentModalViewController(screen(320, 480).get(), false);
    ui.key(gl::Key::Escape);
    ui.advance(0.6);
    EXPECT_EQ(OFDashboard::getRootController()->modalViewController(), nullptr);
    EXPECT_TRUE(OFDashboard::isDashboardHubOpen()) << "the modal went first";

    ui.key(gl::Key::Escape);
    ui.advance(0.6);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    EXPECT_TRUE(window->subviews().empty()) << "the screen it was opened over shows again";
    EXPECT_EQ(game.calls.back(), "didDisappear");
    gl::KeyEvent escape;
    escape.key = gl::Key::Escape;
    // handleInput tells whether the event was used. With the dashboard closed, Escape comes back
    // unused, so it is left for the game.
    EXPECT_FALSE(ui::Application::sharedApplication().handleInput(escape)) << "nothing left to close";
}

// The ticker's messages follow each other, but while a modal screen covers
// the dashboard it tries again every 5 s without taking the next one; the
// strip's close button closes the dashboard.
TEST_F(Dashboard, TheTickerWaitsWhileAModalScreenCoversTheDashboardAndItsCloseButtonClosesIt) {
    const std::vector<std::string> messages = {"Road works on the coast", "New leaderboard: Longest Drift",
                                               "Weekend cup on the Ridge"};
    // The source reports itself online and answers the fetch within the call, so the first message
    // is on the strip as soon as the dashboard has opened.
    OFTickerProxy::setSource({.isOnline = [] { return true; },
                              .fetchFirstPage = [&messages](auto received) { received(messages); }});
    OFDashboard::presentRootControllerWithTabbedDashboard({});
    ui.advance(0.6);
    ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
    auto* dashboard =
        static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    OFTickerView* strip = dashboard->tickerView();
    ASSERT_EQ(strip->text(), messages[0]);
    // A message travels its own width plus the strip's 320 points before it has left. A label 180
    // points wide would travel 500 points, and dividing by the speed gives the seconds.
    const double firstScroll = (strip->label()->frame().size.width + 320) / OFTickerView::kPointsPerSecond;

    // Covers the dashboard while the first message is still scrolling. That message runs to its
    // end; it is the next one that is held back.
    OFDashboard::getRootController()->presentModalViewController(screen(320, 480).get(), false);
    ui.advance(firstScroll);  // the first message has left the strip
    EXPECT_EQ(strip->text(), "");
    EXPECT_NE(dashboard->tickerTimer(), nullptr) << "a retry waits";
    for (int retry = 0; retry < 2; ++retry) {
        ui.advance(OFTabbedDashboardController::kTickerRetrySeconds);
        EXPECT_EQ(strip->text(), "") << "still covered: retry " << retry;
        // Index 1 means that one message, messages[0], has been taken. Were the index to advance
        // during a retry, a message would be skipped without being shown.
        EXPECT_EQ(OFTickerProxy::nextIndex(), 1u) << "nothing taken while covered";
    }

    OFDashboard::getRootController()->dismissModalViewControllerAnimated(false);
    // Uncovering does not itself start the ticker: the pending retry does, so one more retry
    // period has to pass before the next message appears.
    ui.advance(OFTabbedDashboardController::kTickerRetrySeconds);
    EXPECT_EQ(strip->text(), messages[1]) << "the next message once uncovered";
    EXPECT_EQ(dashboard->tickerTimer(), nullptr);

    ui.tap(strip->closeButton());
    ui.advance(0.6);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr) << "the close button closed the dashboard";
}

// A screen over the dashboard's root (the extended-credential screens) goes
// over a full-screen modal when one is up (the first-run frame over the
// offline dashboard), not under it.
TEST_F(Dashboard, AScreenOverTheRootGoesOverAFullScreenModal) {
    core::Ref<ui::ViewController> content = screen(320, 480);
    OFDashboard::presentRootControllerWithModal(content.get());
    ui.advance(0.6);
    OFRootController* root = OFDashboard::getRootController();
    ASSERT_NE(root, nullptr);
    core::Ref<ui::ViewController> firstRun = screen(320, 480);
    root->presentModalViewController(firstRun.get(), false);
    core::Ref<ui::ViewController> credential = screen(320, 480);
    root->presentNonFullScreenModalViewController(credential.get(), false);
    EXPECT_EQ(credential->view()->superview(), firstRun->view());
    // With both screens up, the root names the upper one as its modal controller, not the
    // full-screen one beneath it.
    EXPECT_EQ(root->modalViewController(), credential.get());
    root->dismissNonFullScreenModalViewControllerAnimated(false);
    EXPECT_EQ(credential->view()->superview(), nullptr);
    // Without a full-screen modal it goes over the content.
    root->dismissModalViewControllerAnimated(false);
    root->presentNonFullScreenModalViewController(credential.get(), false);
    EXPECT_EQ(credential->view()->superview(), content->view());
}

TEST_F(Dashboard, BannersAndTheDashboardGoIntoTheGamesWindowEvenUnderAnAlert) {
    EXPECT_EQ(OFDashboard::getTopApplicationWindow(), window.get());
    core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle("Sure?", "", nullptr, "OK", {});
    alert->show();
    // Makes sure of the premise: the alert has taken key status for the sheet window. Going by the
    // key window alone would then put a banner or dashboard into the alert's window.
    ASSERT_EQ(ui::Application::sharedApplication().keyWindow(), ui::ModalSheet::sheetWindow());
    EXPECT_EQ(OFDashboard::getTopApplicationWindow(), window.get());
}

TEST_F(Dashboard, OfflineAndOnlineModesPostOncePerChangeAndClearTheOnlineCountersAndAnnouncements) {
    int offline = 0, online = 0;
    auto& center = core::NotificationCenter::defaultCenter();
    core::Ref<core::Object> a = center.addObserverForName("OFNSNotificationUserOffline", nullptr,
                                                          [&](core::Notification*) { ++offline; });
    core::Ref<core::Object> b = center.addObserverForName("OFNSNotificationUserOnline", nullptr,
                                                          [&](core::Notification*) { ++online; });
    int announcementsCleared = 0;
    dashboardState->setLocalAnnouncementsClearer([&] { ++announcementsCleared; });
    // The counters start above zero, so that finding zero after the switch proves they were
    // cleared.
    ZaruZudiv::setUnviewedChallengesCount(3);
    ZaruZudiv::setUnreadIMCount(1, 2, 3);
    ZaruZudiv::setPendingFriendsCount(4);
    // Each switch is tried from a mode already in force as well as from the other one; a repeated
    // call must neither post nor clear again.
    OFDashboard::switchToOnlineDashboard();
    EXPECT_EQ(online, 0) << "already online";
    OFDashboard::switchToOfflineDashboard();
    OFDashboard::switchToOfflineDashboard();
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(announcementsCleared, 1) << "the local announcements go with the online mode";
    EXPECT_FALSE(OFDashboard::isInOnlineMode());
    EXPECT_EQ(ZaruZudiv::unviewedChallengesCount(), 0);
    EXPECT_EQ(ZaruZudiv::unreadInboxTotal(), 0);
    EXPECT_EQ(ZaruZudiv::pendingFriendsCount(), 0);
    OFDashboard::switchToOnlineDashboard();
    OFDashboard::switchToOnlineDashboard();
    EXPECT_EQ(online, 1);
}

// A rotation has a = cos and b = sin of its angle, so atan2(b, a) gives it back: a quarter turn
// with a = 0, b = 1 gives pi/2. A half turn may come out as pi or -pi by rounding, so the test
// compares absolute values.
float angleOf(const gfx::AffineTransform& t) {
    return std::atan2(t.b, t.a);
}

TEST_F(LargeDashboard, TurningAnimatesOnTheClockAndPostsTheChange) {
    std::vector<std::pair<int64_t, int64_t>> posted;
    core::Ref<core::Object> observer = core::NotificationCenter::defaultCenter().addObserverForName(
        "OFNSNotificationDashboardOrientationChanged", nullptr, [&](core::Notification* n) {
            const core::Value::Dictionary* info = n->userInfo().getDictionary();
            // The assertion returns from this lambda and not from the test; a missing dictionary
            // therefore also shows up as a missing pair in the final comparison.
            ASSERT_NE(info, nullptr);
            posted.emplace_back(*info->find("OFNSNotificationInfoNewOrientation")->getInteger(),
                                *info->find("OFNSNotificationInfoOldOrientation")->getInteger());
        });
    OFDashboard::presentRootControllerWithModal(screen(768, 1024).get());
    ui.advance(0.6);
    ui::View* root = OFDashboard::getRootController()->view();
    const float pi = std::numbers::pi_v<float>;

    // The rows depend on their order, since each turn starts where the last one ended. In the
    // second the angle goes from pi to pi/2, halfway 3 pi/4, and the bounds from 768 x 1024 to
    // 1024 x 768, halfway (768 + 1024) / 2 = 896 both ways.
    const struct {
        int to;
        double seconds;
        float halfwayAngle, endAngle;
        gfx::Rect halfwayBounds, endBounds;
    } turns[] = {
        // portrait to upside down: 0.8 s, half a turn
        {2, 0.8, pi / 2, pi, gfx::makeRect(0, 0, 768, 1024), gfx::makeRect(0, 0, 768, 1024)},
        // upside down to landscape: 0.4 s, the shorter way round
        {3, 0.4, 3 * pi / 4, pi / 2, gfx::makeRect(0, 0, 896, 896), gfx::makeRect(0, 0, 1024, 768)},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.to);
        OFDashboard::setDashboardOrientation(t.to);
        EXPECT_EQ(ZaruZudiv::sharedInstance()->dashboardOrientation(), t.to);
        EXPECT_EQ(ui::Application::sharedApplication().statusBarOrientation(),
                  static_cast<ui::Orientation>(t.to));
        ui.advance(t.seconds / 2);
        // The presentation is what is drawn at this moment of the animation, while the view's own
        // values already hold the end. The halfway checks allow some tolerance.
        const ui::Presentation halfway = root->presentation();
        EXPECT_NEAR(std::abs(angleOf(halfway.transform)), t.halfwayAngle, 0.05f);
        EXPECT_NEAR(halfway.bounds.size.width, t.halfwayBounds.size.width, 8);
        EXPECT_NEAR(halfway.bounds.size.height, t.halfwayBounds.size.height, 8);
        EXPECT_EQ(halfway.center, (gfx::Point{384, 512})) << "turns about the screen's centre";
        // Steps 0.05 s beyond the end so that rounding in the clock cannot leave the animation
        // unfinished; the angle is then held to 1e-4.
        ui.advance(t.seconds / 2 + 0.05);
        const ui::Presentation end = root->presentation();
        EXPECT_NEAR(std::abs(angleOf(end.transform)), t.endAngle, 1e-4f);
        EXPECT_EQ(end.bounds, t.endBounds);
        EXPECT_EQ(end.transform, root->transform()) << "the model holds the new orientation";
        EXPECT_EQ(end.bounds, root->bounds());
    }
    // The pairs are new, then old orientation: 1 to 2, then 2 to 3. The second pair shows that the
    // old value is the one just left, not the one at the start.
    EXPECT_EQ(posted, (std::vector<std::pair<int64_t, int64_t>>{{2, 1}, {3, 2}}));
    OFDashboard::setDashboardOrientation(3);
    EXPECT_EQ(posted.size(), 2u) << "the same orientation changes nothing";
}

// The same call is made twice, while the dashboard shows and after it has closed. The 0.6 s step
// between them matters, because the dashboard is still there while it closes.
TEST_F(Dashboard, ASmallScreenKeepsItsOrientationWhileTheDashboardShows) {
    OFDashboard::presentRootControllerWithModal(screen(320, 480).get());
    ui.advance(0.6);
    OFDashboard::setDashboardOrientation(3);
    EXPECT_EQ(ZaruZudiv::sharedInstance()->dashboardOrientation(), 1) << "ignored while shown";
    OFDashboard::dismissRootController();
    ui.advance(0.6);
    OFDashboard::setDashboardOrientation(3);
    EXPECT_EQ(ZaruZudiv::sharedInstance()->dashboardOrientation(), 3) << "stored while closed";
}

TEST_F(Dashboard, TheApplicationBadgeFollowsTheUnviewedChallengesWhileInstalled) {
    ui::Application& app = ui::Application::sharedApplication();
    expectLog("nothing shows challenge 77 (no challenge handler)");  // the test's game shows none
    // Held by pointer so that the test can end the installation midway and see that the badge
    // stops following the counter.
    auto installed = std::make_unique<OFDashboardInstallation>();
    ZaruZudiv::setUnviewedChallengesCount(4);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 4);
    const core::Value challenge(
        core::Value::Dictionary{{"notification_type", "challenge"}, {"resource_id", "77"}});
    // The notification names challenge 77, the one in the expected log line. It raises the
    // unviewed count from 4 to 5, and the badge follows.
    EXPECT_TRUE(ZaruZudiv::applicationDidReceiveRemoteNotification(&challenge));
    EXPECT_EQ(app.applicationIconBadgeNumber(), 5) << "a challenge pushed while running";
    installed = nullptr;
    ZaruZudiv::setUnviewedChallengesCount(0);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 5) << "not installed: untouched";
}

}  // namespace

// The dashboard's state belongs to its owner: a newer state shows its own
// dashboard, and going takes that dashboard away (its root off the window)
// and gives back the one before, as it was; with no state at all the
// dashboard is closed and showing a screen is said and shows nothing.
TEST_F(Dashboard, AStateThatGoesTakesItsDashboardAwayAndTheOneBeforeComesBackAsItWas) {
    // Marks the fixture's state with a setting that a new state doesn't have, so the checks below
    // can tell which of the two is current.
    OFDashboard::allowErrorScreens(false);
    core::Ref<OFRootController> root;
    {
        OFDashboardState newer;
        EXPECT_TRUE(OFDashboard::areErrorScreensAllowed()) << "a new state starts closed and allowing";
        OFDashboard::presentRootControllerWithModal(screen(320, 480).get());
        ui.advance(0.6);
        ASSERT_TRUE(OFDashboard::isShowingFullScreen());
        // Without this extra reference the root could be gone with its state, and its view could
        // not be asked afterwards whether it had left the window.
        root = core::keepAlive(OFDashboard::getRootController());
        ASSERT_NE(root->view()->superview(), nullptr);
    }
    EXPECT_EQ(root->view()->superview(), nullptr) << "the root's view left the window with its state";
    EXPECT_FALSE(OFDashboard::isShowingFullScreen());
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    EXPECT_FALSE(OFDashboard::areErrorScreensAllowed()) << "the fixture's state, untouched";

    dashboardState.reset();  // none alive now
    {
        // The capture covers just this block, so the message is expected for this one call.
        core::LogCapture log{"no dashboard state is alive"};
        OFDashboard::presentRootControllerWithModal(screen(320, 480).get());
        EXPECT_FALSE(OFDashboard::isShowingFullScreen());
        EXPECT_TRUE(log.contains("no dashboard state is alive")) << ::testing::PrintToString(log.lines());
    }
    dashboardState.emplace();  // for the fixture's tear-down
}
