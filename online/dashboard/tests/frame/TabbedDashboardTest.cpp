// The dashboard's main screen as a configured tab bar controller: three
// image tabs on a 36-point bar in the variant's widths, lazily made stacks
// (plain titled pages until the dashboard's pages exist), the offline and
// online modes with the badges' sums, hidden-tab marks and error screens
// onto the selected stack; the interface file's form and the one built in
// code (the strip over the tabs, each tab once, the landscape touch-taking
// view), and the ticker's messages following each other in the strip.
#include <gtest/gtest.h>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

// Builds a real dashboard controller in a 320 by 480 window and checks what its tab bar, page
// stacks, badges and ticker strip do. Tests get their dashboard from shown() or shownAs(), which
// put its view in the window and run one frame; they then change the mode, the selected tab or the
// class-wide counts and read the result back from the views. The main bundle, the user defaults,
// the ticker proxy and the loader's device query are shared by the process, so they have to be set
// before the dashboard is built.
class TabbedDashboard : public ::testing::Test {
protected:
    // Runs after the members are constructed, so dashboardState is already alive when the loader's
    // prefix and suffix are set; without live settings those setters change nothing.
    void SetUp() override {
        core::testing::useBuildAssetsAsMainBundle();
        core::UserDefaults::resetStandard();
        // Has to follow the reset above, so that the approval is in the defaults by the time a
        // dashboard is built.
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        // The proxy's source and message index are class-wide: what an earlier test left there
        // would change the strip's first text and the expected index.
        OFTickerProxy::reset();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    // The test's own references are gone by now, so the fixture lets go of the window while the
    // bundle and the defaults are still in place, and resets those afterwards.
    void TearDown() override {
        window = nullptr;
        OFTickerProxy::reset();
        core::UserDefaults::resetStandard();
        core::Bundle::setMainBundle(nullptr);
    }
    core::Ref<OFTabbedDashboardController> shown() { return shownAs(Form::Any); }
    enum class Form { Any, Code, File };
    // Form::Any leaves the choice between the file and the code to dashboard(); the other two
    // force one, so a test can compare them. Returns null, with a failure recorded, when nothing
    // could be built.
    core::Ref<OFTabbedDashboardController> shownAs(Form form) {
        // The interface file names its classes as text, so they must be in the registry before the
        // file is read. This runs again for a second file-form dashboard, so repeated registration
        // has to stay harmless.
        if (form == Form::File) OFTabbedDashboardController::registerClasses(ui::ClassRegistry::shared());
        core::Ref<OFTabbedDashboardController> d =
            form == Form::Code   ? OFTabbedDashboardController::dashboardInCode()
            : form == Form::File ? OFTabbedDashboardController::dashboardFromFile()
                                 : OFTabbedDashboardController::dashboard();
        // EXPECT and an explicit return, because the fatal ASSERT macros can't be used in a
        // function that returns a value.
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        window->addSubview(d->view());
        ui.frame();
        return d;
    }
    // The ticker's messages, answered at once as though fetched.
    static void tickerAnswers(std::vector<std::string> messages) {
        // The messages are captured by value and handed over inside the fetch call itself, with no
        // wait. Call this before shown(), since the dashboard asks for its first message while it
        // is being built.
        OFTickerProxy::setSource({.isOnline = [] { return true; },
                                  .fetchFirstPage = [messages](auto received) { received(messages); }});
    }

    // Declared first and so destroyed last: the window and the driver go while the dashboard's and
    // the loader's state still exists.
    OFDashboardState dashboardState;  // the dashboard's and the loader's for the test
    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
};

// The widths belong to the variant and are not worked out from the window, which stays 320 wide in
// all three cases. Portrait tabs start at 0, 106 and 212 and end at 318; landscape ones start at
// 0, 160 and 320, the last beyond the window's edge.
TEST_F(TabbedDashboard, ThreeImageTabsFillTheBarInTheVariantsWidths) {
    struct Case {
        const char* what;
        OFControllerLoader::Device device;
        float width;
    };
    const Case cases[] = {
        {"portrait", {false, false}, 106},
        {"landscape", {false, true}, 160},
        {"large screen", {true, true}, 213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the dashboard is built, so that the build sees this row's device.
        OFControllerLoader::setDeviceQuery([&c] { return c.device; });
        core::Ref<OFTabbedDashboardController> d = shown();
        OFTabBar* bar = d->tabBar();
        EXPECT_EQ(bar->style, 2);
        // The frame is in the container's coordinates: the container is 480 - 24 = 456 high, so a
        // 36-point bar at its foot starts at 420, which is 444 in the window.
        EXPECT_EQ(bar->frame(), gfx::makeRect(0, 480 - 24 - 36, 320, 36)) << "below the 24-point strip";
        EXPECT_FALSE(bar->changeZOrderOnTap);
        ASSERT_EQ(bar->items().size(), 3u);
        const char* names[] = {"GameProfile", "MyRuzez", "GameDiscovery"};
        // The items' frames come from the bar's layout, so it is brought up to date before they
        // are read.
        bar->layoutIfNeeded();
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(bar->items()[i]->viewControllerName(), names[i]);
            EXPECT_EQ(bar->items()[i]->frame(), gfx::makeRect(c.width * float(i), 0, c.width, 36)) << i;
            EXPECT_NE(bar->items()[i]->backgroundView()->image(), nullptr) << "the inactive picture " << i;
        }
        EXPECT_EQ(bar->items()[0]->disabledViewControllerName(), "EnableZaruZudivInDashboard");
        EXPECT_EQ(d->selectedTab(), "") << "nothing loads before a tab shows";
        for (const auto& item : bar->items()) EXPECT_EQ(item->viewController(), nullptr);
        // The window holds the view it was given; without this the next case's dashboard would be
        // stacked on top of this one's.
        d->view()->removeFromSuperview();
    }
}

// Follows one dashboard from its offline build to online mode: the last two tabs become usable,
// the selected tab stays selected but gets a new stack, and the badges are filled from the counts
// as they stand at that moment.
TEST_F(TabbedDashboard, OfflineTabsWaitAndGoingOnlineRebuildsTheGameTab) {
    core::Ref<OFTabbedDashboardController> d = shown();
    OFTabBar* bar = d->tabBar();
    EXPECT_TRUE(bar->items()[1]->isDisabled()) << "built offline (no client)";
    EXPECT_TRUE(bar->items()[2]->isDisabled());
    EXPECT_FALSE(bar->items()[0]->isDisabled());

    d->showTabViewControllerNamed(OFTabbedDashboardController::offlineTab());
    // Held weakly: the rebuilt stack may take the freed one's address, so
    // only the old one's end tells that the stack was made again.
    core::Weak<OFNavigationController> game(d->navigationController());
    ASSERT_NE(game.lock(), nullptr);
    EXPECT_EQ(game.lock()->topViewController()->title(), "GameProfile")
        << "a titled page until the page exists";
    // Calls the item's own tap handler and not a touch through the window, so the refusal has to
    // come from the tab's disabled state.
    bar->items()[1]->didTapTabItem();
    EXPECT_EQ(d->selectedTab(), "GameProfile") << "a disabled tab ignores taps";

    // Set before setOnlineMode(), which is what copies the counts into the badges: 2 challenges go
    // to the first tab, 1 pending friend to the second.
    ZaruZudiv::setUnviewedChallengesCount(2);
    ZaruZudiv::setPendingFriendsCount(1);
    d->setOnlineMode();
    EXPECT_FALSE(bar->items()[1]->isDisabled());
    EXPECT_FALSE(bar->items()[2]->isDisabled());
    EXPECT_EQ(d->selectedTab(), "GameProfile");
    ASSERT_NE(d->navigationController(), nullptr);
    EXPECT_EQ(game.lock(), nullptr) << "the game tab's stack is made again";
    EXPECT_EQ(bar->items()[0]->badgeView()->valueText(), "2") << "the counts are read again";
    EXPECT_EQ(bar->items()[1]->badgeView()->valueText(), "1");
}

// The first badge adds challenges and announcements, the second adds friends, messages, posts and
// invites: the middle row gives 3 + 4 = 7 and 1 + 2 + 3 + 4 = 10. One dashboard serves all the
// rows, so a sum must replace the one before: the last row expects 12, not 19.
TEST_F(TabbedDashboard, GoingOnlineSetsBothBadgesToTheirDecimalSums) {
    struct Case {
        int64_t challenges;
        unsigned announcements;
        int64_t friends, ims, posts, invites;
        const char* gameTab;
        const char* myRuzez;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, "0", "0"},
        {3, 4, 1, 2, 3, 4, "7", "10"},
        {12, 0, 0, 0, 0, 9, "12", "9"},
    };
    core::Ref<OFTabbedDashboardController> d = shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameTab);
        ZaruZudiv::setUnviewedChallengesCount(c.challenges);
        // Announcements come from a callback and not a stored count, so it has to be in place
        // before setOnlineMode() as well.
        dashboardState.setUnreadAnnouncementsCounter([&c] { return c.announcements; });
        ZaruZudiv::setPendingFriendsCount(c.friends);
        ZaruZudiv::setUnreadIMCount(c.ims, c.posts, c.invites);
        d->setOnlineMode();
        EXPECT_EQ(d->tabBar()->items()[0]->badgeView()->valueText(), c.gameTab);
        EXPECT_EQ(d->tabBar()->items()[1]->badgeView()->valueText(), c.myRuzez);
        // A sum of zero still leaves the text "0" in the badge, but the badge itself is hidden.
        EXPECT_EQ(d->tabBar()->items()[0]->badgeView()->isHidden(), std::string(c.gameTab) == "0");
        EXPECT_TRUE(d->tabBar()->items()[2]->badgeView()->isHidden()) << "the games tab has no badge";
    }
}

// Runs the same checks on both ways of building the screen, so that the layout file and the code
// can't drift apart in frames, nesting or number of tabs.
TEST_F(TabbedDashboard, BothFormsPutTheStripOverTheTabsAndAddEachTabOnce) {
    for (const Form form : {Form::Code, Form::File}) {
        SCOPED_TRACE(form == Form::Code ? "in code" : "from the file");
        core::Ref<OFTabbedDashboardController> d = shownAs(form);
        ASSERT_NE(d, nullptr);
        // Proves that the requested form was really the one built; a silent switch to the other
        // would otherwise pass the frame checks below.
        EXPECT_EQ(d->decodedFromLayout(), form == Form::File);
        ASSERT_NE(d->hostView(), nullptr);
        EXPECT_EQ(d->view(), d->hostView());
        EXPECT_EQ(d->hostView()->frame(), gfx::makeRect(0, 0, 320, 480));
        ASSERT_NE(d->tickerView(), nullptr);
        EXPECT_EQ(d->tickerView()->frame(), gfx::makeRect(0, 0, 320, 24));
        EXPECT_EQ(d->containerView()->superview(), d->hostView());
        // The container takes what the 24-point strip leaves: 480 - 24 = 456.
        EXPECT_EQ(d->containerView()->frame(), gfx::makeRect(0, 24, 320, 456));
        // The last subview is drawn in front, so this checks the stacking order and not just that
        // the strip is present.
        EXPECT_EQ(d->hostView()->subviews().back().get(), d->tickerView()) << "the strip in front";
        d->viewDidLoad();  // the file form's set-up asked for again: no second set of tabs
        ASSERT_EQ(d->tabBarItems().size(), 3u);
        EXPECT_EQ(d->touchTakingView(), nullptr) << "portrait";

        // The strip's close button reaches the dashboard (nothing shows: nothing closes).
        ui.tap(d->tickerView()->closeButton());
        d->view()->removeFromSuperview();
    }
}

// Landscape adds a small view at the right end of the strip; the exception is the file form on a
// large screen, which goes without it. Portrait has none.
TEST_F(TabbedDashboard, InLandscapeAViewTakesTheTouchesAtTheStripsRightEndButNotOnALargeScreensFile) {
    struct Case {
        const char* what;
        OFControllerLoader::Device device;
        Form form;
        bool touchTaker;
    };
    const Case cases[] = {
        {"small landscape, in code", {false, true}, Form::Code, true},
        {"small landscape, from the file", {false, true}, Form::File, true},
        {"large landscape, in code", {true, true}, Form::Code, true},
        {"large landscape, from the file", {true, true}, Form::File, false},
        {"small portrait, in code", {false, false}, Form::Code, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OFControllerLoader::setDeviceQuery([&c] { return c.device; });
        core::Ref<OFTabbedDashboardController> d = shownAs(c.form);
        ASSERT_NE(d, nullptr);
        // Fatal on a mismatch, so the pointer is known to be non-null wherever it is used below.
        ASSERT_EQ(d->touchTakingView() != nullptr, c.touchTaker);
        if (c.touchTaker) {
            ui::View* taker = d->touchTakingView();
            EXPECT_EQ(taker->superview(), d->hostView());
            // Spans x 280 to 320 and y 19 to 29, so it covers the strip's last 5 points and the
            // first 5 of the container below.
            EXPECT_EQ(taker->frame(), gfx::makeRect(320 - 40, 19, 40, 10));
            EXPECT_TRUE(taker->isUserInteractionEnabled());
            // The point lies at y 24, just past the strip's 24 points, where the container would
            // otherwise receive the touch.
            EXPECT_EQ(d->hostView()->hitTest(gfx::Point{300, 24}, nullptr), taker)
                << "it takes the touches there";
        }
        d->view()->removeFromSuperview();
    }
}

TEST_F(TabbedDashboard, TheTickerShowsTheMessagesOneAfterAnotherAndStopsAskingOnceGone) {
    tickerAnswers({"Road works on the coast", "New leaderboard: Longest Drift"});
    core::Ref<OFTabbedDashboardController> d = shown();
    EXPECT_EQ(d->tickerView()->text(), "Road works on the coast") << "asked for as it was built";
    // The text has to travel its own width plus the window's 320 points at 75 points a second, and
    // 0.1 seconds is added to be past the end. A 205-point label would need 525 / 75 = 7 seconds.
    ui.advance((d->tickerView()->label()->frame().size.width + 320) / 75.0 + 0.1);
    EXPECT_EQ(d->tickerView()->text(), "New leaderboard: Longest Drift") << "the next one at once";
    EXPECT_EQ(d->tickerTimer(), nullptr) << "no modal screen: no retry";
    EXPECT_EQ(OFTickerProxy::nextIndex(), 2u);

    // Both holds on the dashboard are given up, the window's and then the local one; the weak
    // reference then shows that neither the strip nor a pending callback keeps it alive.
    d->view()->removeFromSuperview();
    core::Weak<OFTabbedDashboardController> gone(d.get());
    d = nullptr;
    EXPECT_EQ(gone.lock(), nullptr);
    ui.advance(10);  // the strip's scroll would have ended
    EXPECT_EQ(OFTickerProxy::nextIndex(), 2u) << "nobody asks for more";
}

// A page with the chat room list's three kinds of rooms as properties.
class RoomsProbeController : public ui::ViewController {
public:
    void setIncludeGlobalRooms(bool on) { global = on; }
    void setIncludeDeveloperRooms(bool on) { developer = on; }
    void setIncludeApplicationRooms(bool on) { application = on; }
    // These defaults are the reverse of what the lobby tab sets, so a setter that did not run
    // shows up in its row. The other tab's row expects exactly these values.
    bool global = false, developer = true, application = true;
};

// A tab labelled "Ruzez Lobby" sets its page to global rooms only when it
// loads; a tab with another label and the same page leaves it as it is.
TEST_F(TabbedDashboard, TheLobbyTabListsGlobalRoomsOnly) {
    // The registered name is the prefix "OF", the short name "RoomsProbe" used for the tabs, and
    // "Controller". The property names are how the dashboard reaches the setters without knowing
    // this class.
    ui::ClassRegistry::shared()
        .add<RoomsProbeController, ui::ViewController>(
            "OFRoomsProbeController",
            [] { return core::Ref<RoomsProbeController>(new RoomsProbeController); })
        .property("includeGlobalRooms", &RoomsProbeController::setIncludeGlobalRooms)
        .property("includeDeveloperRooms", &RoomsProbeController::setIncludeDeveloperRooms)
        .property("includeApplicationRooms", &RoomsProbeController::setIncludeApplicationRooms);
    core::Ref<OFTabbedDashboardController> d = shown();
    d->setOnlineMode();
    EXPECT_STREQ(globalChatRoomTabName, "Ruzez Lobby");
    // Added after the three built-in tabs, so this one has index 3 and the next index 4; they
    // share a page class and differ only in label.
    d->addViewController("RoomsProbe", globalChatRoomTabName, "", "", "");
    d->addViewController("RoomsProbe", "Rooms", "", "", "");
    struct Case {
        size_t tab;
        bool global, developer, application;
    };
    for (const Case& c : {Case{3, true, false, false}, Case{4, false, true, true}}) {
        SCOPED_TRACE(c.tab);
        // Showing the tab is what makes its page, so the properties can't be read before this.
        d->showTabAtIndex(c.tab);
        auto* page = dynamic_cast<RoomsProbeController*>(d->navigationController()->visibleViewController());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->global, c.global);
        EXPECT_EQ(page->developer, c.developer);
        EXPECT_EQ(page->application, c.application);
    }
}

// A tab's stack brings the visible page's right bar button, when it has a
// view of its own, in front of the bar's other views (the title view the
// framework lifts among them) once the page change has settled.
TEST_F(TabbedDashboard, ARightBarButtonsOwnViewComesToTheFrontOfTheBar) {
    core::Ref<OFTabbedDashboardController> d = shown();
    d->setOnlineMode();
    d->showTabViewControllerNamed("MyRuzez");
    OFNavigationController* stack = d->navigationController();
    ASSERT_NE(stack, nullptr);
    core::Ref<ui::ViewController> page = ui::ViewController::viewController();
    page->setTitle("Rooms");
    // A title view is supplied too, as a rival for the front place; without one the check could
    // pass by the order of adding alone.
    core::Ref<ui::View> title = ui::View::viewWithFrame(gfx::makeRect(0, 0, 200, 30));
    page->navigationItem()->setTitleView(title.get());
    core::Ref<ui::View> custom = ui::View::viewWithFrame(gfx::makeRect(0, 0, 60, 30));
    page->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithCustomView(custom.get()).get());
    stack->pushViewController(page.get(), false);
    // The button is lifted after the page change, not during the push, so time has to pass even
    // though the push is not animated.
    ui.advance(0.5);
    // The custom view is placed in the bar by the framework, and its superview is used in the next
    // check.
    ASSERT_NE(custom->superview(), nullptr);
    EXPECT_EQ(custom->superview()->subviews().back().get(), custom.get());
}

TEST_F(TabbedDashboard, OtherStacksAreMarkedHiddenAndErrorsGoOntoTheSelectedOne) {
    core::Ref<OFTabbedDashboardController> d = shown();
    d->setOnlineMode();
    d->showTabViewControllerNamed("GameProfile");
    // Plain pointers are enough here: going online, which makes the game tab's stack again, is
    // already done, and later switches keep the stacks.
    OFNavigationController* game = d->navigationController();
    d->showTabViewControllerNamed("MyRuzez");
    OFNavigationController* mine = d->navigationController();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(game->isInHiddenTab());
    EXPECT_FALSE(mine->isInHiddenTab());

    core::Ref<ui::ViewController> error = ui::ViewController::viewController();
    // The target stands for whichever stack is selected: the error screen lands on the second
    // tab's stack, while the game tab's still holds its one page.
    d->navigationTarget().pushViewController(error.get(), false);
    EXPECT_EQ(mine->topViewController(), error.get());
    EXPECT_EQ(d->navigationTarget().lastViewController(), error.get());
    EXPECT_EQ(game->viewControllers().size(), 1u);

    d->showTabViewControllerNamed("GameProfile");
    EXPECT_FALSE(game->isInHiddenTab());
    EXPECT_TRUE(mine->isInHiddenTab());
    // With the other tab selected the same target answers from that tab's stack, so it follows the
    // selection and doesn't keep the stack it last pushed to.
    EXPECT_EQ(d->navigationTarget().lastViewController(), game->topViewController());
}

}  // namespace
