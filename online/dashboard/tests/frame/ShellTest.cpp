// The dashboard's shell on the dashboard stage with its manual clock: the
// root controller's show and hide (container, dimming overlay, the end
// reported once), a second show, the large screen's shadow, modal and
// keyboard shift; the framed stack's banner strip, content frame and
// per-page player context; the player banner's texts and layout; the
// shell's interface files loaded through the controller loader; the
// first-run frame on a large screen.
#include <gtest/gtest.h>

#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFColors.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFPatternedGradientView.h"
#include "online/dashboard/frame/OFPlayerBannerCell.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/testing/DashboardStage.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/views/Notifications.h"

namespace {

using core::Ref;

// The tests stop the manual clock here, at the middle of a show or hide, to see that the overlay
// is partly faded and that no end has been reported yet.
constexpr double kHalf = OFRootController::kTransitionSeconds / 2;
// The extra 0.05 seconds carry a step beyond the transition's last moment, so its end callback has
// run. After a stop at kHalf the tests advance by kPastEnd - kHalf, which lands on this same
// moment.
constexpr double kPastEnd = OFRootController::kTransitionSeconds + 0.05;

// Remembers the appearance calls it hears.
class Screen : public ui::ViewController {
public:
    // Construction takes two steps: the object is made, then init() is called on it before anyone
    // else sees it. The returned Ref owns the screen, so a test must hold it for as long as it
    // reads calls.
    static Ref<Screen> make() {
        Ref<Screen> s(new Screen);
        s->init();
        return s;
    }
    // The four overrides drop the animated flag and write down just the name, so a test compares
    // the order and number of calls. A test clears the list between phases to look at one show or
    // hide by itself.
    void viewWillAppear(bool) override { calls.push_back("willAppear"); }
    void viewDidAppear(bool) override { calls.push_back("didAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }
    std::vector<std::string> calls;
};

// A page with a right bar button (so the bar shows) that keeps room for the
// keyboard.
class KeyboardPage : public ui::ViewController, public OFKeyboardAdjustment {
public:
    // The keyboard test expects the stack's frame to lose exactly this height in landscape, so the
    // 120 here and the 120 there must change together.
    float _keyboardAdjustment() override { return 120; }
};

// The screen size is a template parameter because the stage is built in the fixture's constructor,
// before a test body could choose one. 320 x 480 gives the shell's small-screen behaviour and 768
// x 1024 its large-screen one.
template <int W, int H>
class ShellOn : public ::testing::Test {
protected:
    ShellOn() : stage(ui::testing::DriverOptions{{W, H}}) {}
    // Runs before the test body, so the bundle and the loader's naming are in place before an
    // interface file is asked for. Tests then use short names such as "Root" or "PlayerBanner",
    // and the class names carry the "OF" prefix.
    void SetUp() override {
        core::testing::useBuildAssetsAsMainBundle();
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
    }
    // Tests that never call showRoot leave root null, hence the first check. The isViewLoaded
    // check keeps view() from being asked of a controller that has no view yet. The view leaves
    // the stage's window while both still exist, and the bundle set in SetUp is taken back last.
    void TearDown() override {
        if (root && root->isViewLoaded()) root->view()->removeFromSuperview();
        core::Bundle::setMainBundle(nullptr);
    }
    // The root over the stage's window, as the dashboard puts it there.
    OFRootController& showRoot() {
        root = OFRootController::rootController();
        // Set before the view enters the window, so an end reported from then on is recorded. One
        // entry per reported end lets the tests check both that it came once and that it finished.
        root->onAnimationEnd = [this](bool finished) { ends.push_back(finished); };
        stage.window()->addSubview(root->view());
        // The appearance call is made by hand, after the view is in the window and before a test
        // shows content.
        root->viewWillAppear(true);
        return *root;
    }
    // Reads the alpha as it stands on screen at the clock's present moment, which passes through
    // values between 0 and 1 during a fade. bgOverlay()->alpha() is the value set on the view, and
    // the show test checks both at the end.
    float overlayAlpha() { return root->bgOverlay()->presentation().alpha; }

    // Members are built in this order and destroyed in reverse: the state exists before the stage
    // and outlives it, and root lets go of its controller while the stage is still there. Keep the
    // order when adding fields.
    OFDashboardState dashboardState;  // the dashboard's and the loader's for the test
    dashboardtesting::DashboardStage stage;
    Ref<OFRootController> root;
    std::vector<bool> ends;
};

using Shell = ShellOn<320, 480>;
using LargeShell = ShellOn<768, 1024>;

TEST_F(Shell, ShowMovesTheContainerInAndDimsTheGameInHalfASecond) {
    OFRootController& r = showRoot();
    ASSERT_NE(r.containerView(), nullptr) << "from the Root file";
    ASSERT_NE(r.bgOverlay(), nullptr);
    EXPECT_EQ(r.bgDropShadow(), nullptr) << "no shadow on a small screen";
    Ref<Screen> content = Screen::make();
    // The content hears willAppear inside this call, before the clock moves; didAppear comes with
    // the end of the transition. That is why the list holds one entry here and two after kPastEnd.
    r.showController(content.get());
    EXPECT_EQ(content->calls, std::vector<std::string>{"willAppear"});
    EXPECT_TRUE(content->view()->isDescendantOfView(r.containerView()));
    EXPECT_EQ(content->view()->frame(), gfx::makeRect(0, 0, 320, 480)) << "the dashboard's bounds";

    stage.driver().advance(kHalf);
    // The bounds are wide on purpose: they prove the fade is under way at half time without fixing
    // its curve. An overlay that jumped straight to 0 or 1 would fail one of them.
    EXPECT_GT(overlayAlpha(), 0.2f);
    EXPECT_LT(overlayAlpha(), 0.8f);
    EXPECT_TRUE(ends.empty()) << "still moving in";

    stage.driver().advance(kPastEnd - kHalf);
    EXPECT_FALSE(r.containerView()->isHidden());
    EXPECT_EQ(overlayAlpha(), 1.0f);
    EXPECT_EQ(r.bgOverlay()->alpha(), 1.0f);
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(r.contentController(), content.get());
}

TEST_F(Shell, HideRevealsTheDashboardAwayThenReportsItsEnd) {
    OFRootController& r = showRoot();
    Ref<Screen> content = Screen::make();
    r.showController(content.get());
    stage.driver().advance(kPastEnd);
    // Forgets what the show recorded, so the checks below count the hide's own end and calls.
    ends.clear();
    content->calls.clear();

    r.hideController();
    EXPECT_EQ(content->calls, std::vector<std::string>{"willDisappear"});
    // The container is hidden at once, yet the content stays stored until the reveal finishes. The
    // visible state and contentController() therefore disagree for the length of the transition.
    EXPECT_TRUE(r.containerView()->isHidden());
    stage.driver().advance(kHalf);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(r.contentController(), content.get()) << "kept until the reveal ends";

    stage.driver().advance(kPastEnd - kHalf);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(r.contentController(), nullptr);
    // By the end the content is out of the container as well as forgotten, so the same
    // controller's view is free to be placed elsewhere.
    EXPECT_EQ(content->view()->superview(), nullptr);
    EXPECT_EQ(overlayAlpha(), 0.0f);

    // With no content a hide starts no transition and reports no end: the count stays at the 1
    // left by the real hide, even after a full transition's time.
    r.hideController();  // nothing to hide
    stage.driver().advance(kPastEnd);
    EXPECT_EQ(ends.size(), 1u);
}

// A second show used to drop the first content without a word, its view
// left in the container under the new one.
TEST_F(Shell, ASecondShowTellsTheOldContentItDisappears) {
    OFRootController& r = showRoot();
    Ref<Screen> first = Screen::make();
    Ref<Screen> second = Screen::make();
    r.showController(first.get());
    stage.driver().advance(kPastEnd);
    first->calls.clear();

    r.showController(second.get());
    // Both calls have come before the clock advances, so the old content is told it is gone at the
    // moment of replacement and not when the new one has moved in.
    EXPECT_EQ(first->calls, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(first->view()->superview(), nullptr);
    stage.driver().advance(kPastEnd);
    EXPECT_EQ(second->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(r.contentController(), second.get());
    EXPECT_EQ(first->calls.size(), 2u) << "nothing more for the old one";
}

TEST_F(Shell, ASmallScreenUsesTheToolkitsModalAndNeverMovesForTheKeyboard) {
    OFRootController& r = showRoot();
    Ref<Screen> content = Screen::make();
    r.showController(content.get());
    stage.driver().advance(kPastEnd);
    // Taken before the notification is posted, so the comparison below holds whatever position the
    // container has on a small screen.
    const gfx::Point centre = r.containerView()->center();
    core::NotificationCenter::defaultCenter().postNotificationName(ui::kKeyboardWillShowNotification,
                                                                   nullptr);
    EXPECT_FALSE(r.keyboardShowing());
    EXPECT_EQ(r.containerView()->center(), centre);
}

// On a large screen the first-run frame stands in the 640 x 480 dashboard
// on the intro pattern, 55 points of it below; the stack keeps its 6-point
// inset and a loading view is 10 points shorter than the frame.
TEST_F(LargeShell, TheFirstRunFrameOnALargeScreen) {
    Ref<Screen> page = Screen::make();
    // The heights follow from the 480-point dashboard: the frame takes 480 - 55 = 425, the stack
    // 425 - 2 * 6 = 413 and the loading view 425 - 10 = 415. The stack's width is 640 - 2 * 6 =
    // 628.
    Ref<OFIntroNavigationController> flow =
        OFIntroNavigationController::controllerWithRootViewController(page.get());
    stage.window()->addSubview(flow->view());
    EXPECT_NE(dynamic_cast<OFPatternedGradientView*>(flow->view()), nullptr);
    EXPECT_EQ(flow->contentFrameView()->frame(), gfx::makeRect(0, 0, 640, 425));
    EXPECT_EQ(flow->navController()->view()->frame(), gfx::makeRect(6, 6, 628, 413));
    // The 10 x 10 size is a throwaway: displayLoadingView gives the view its real frame, and
    // setFullscreenFrame resizes it again while it is showing.
    Ref<ui::View> loading = ui::View::viewWithFrame(gfx::makeRect(0, 0, 10, 10));
    flow->displayLoadingView(loading.get());
    EXPECT_EQ(loading->frame(), gfx::makeRect(0, 0, 640, 415));
    // Full screen gives the 55 points back, so the frame counts as 480 high: the stack becomes 480
    // - 12 = 468 and the loading view 480 - 10 = 470.
    flow->setFullscreenFrame(true, false);
    EXPECT_EQ(flow->navController()->view()->frame(), gfx::makeRect(6, 6, 628, 468));
    EXPECT_EQ(loading->frame(), gfx::makeRect(0, 0, 640, 470));
    // TearDown removes just the root controller's view, so this test takes its own view out of the
    // window itself.
    flow->view()->removeFromSuperview();
}

TEST_F(LargeShell, TheShadowTheModalInsideAndItsClearingAfterTheReveal) {
    OFRootController& r = showRoot();
    ui::ImageView* shadow = r.bgDropShadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->frame(), gfx::makeRect(0, 0, 646, 486)) << "(3, 3, 640, 480) grown by its margins";
    // Subviews are kept from back to front, so the first one is drawn behind the rest.
    EXPECT_EQ(r.containerView()->subviews().front().get(), shadow) << "behind everything";
    ASSERT_NE(shadow->image(), nullptr);

    Ref<Screen> content = Screen::make();
    r.showController(content.get());
    stage.driver().advance(kPastEnd);
    // The content starts at (3, 3), which leaves the shadow's 3-point margin visible on all four
    // sides: 3 + 640 + 3 = 646 across and 3 + 480 + 3 = 486 down.
    EXPECT_EQ(content->view()->frame(), gfx::makeRect(3, 3, 640, 480));

    Ref<Screen> modal = Screen::make();
    r.presentModalViewController(modal.get(), true);
    EXPECT_EQ(r.modalViewController(), modal.get());
    EXPECT_EQ(modal->view()->superview(), content->view()) << "inside the dashboard, not over the screen";
    EXPECT_EQ(modal->view()->frame(), content->view()->bounds());
    // Lets the modal finish arriving before it is dismissed, so the next checks see the
    // dismissal's transition alone.
    stage.driver().advance(kPastEnd);

    // A dismissed modal used to stay stored (and so keep answering).
    r.dismissModalViewControllerAnimated(true);
    EXPECT_TRUE(modal->view()->isHidden());
    // As with hideController, the view is hidden first and the controller released at the
    // transition's end. Code that asks for the modal in between still gets it.
    EXPECT_EQ(r.modalViewController(), modal.get()) << "while it is revealed away";
    stage.driver().advance(kPastEnd);
    EXPECT_EQ(r.modalViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
}

TEST_F(LargeShell, TheKeyboardLiftsTheDashboardInLandscapeAndMakesRoomInItsStack) {
    OFRootController& r = showRoot();
    // KeyboardPage has no factory of its own, so the two steps that Screen::make wraps are written
    // out: construct, then init().
    Ref<KeyboardPage> page(new KeyboardPage);
    page->init();
    Ref<OFFramedNavigationController> stack =
        OFFramedNavigationController::controllerWithRootViewController(page.get());
    r.showController(stack.get());
    stage.driver().advance(kPastEnd);
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // Posts the dashboard's orientation change the way its listeners read it, with both the new
    // and the old orientation as 64-bit integers under their own keys. In the calls below 1 is
    // portrait, and 3 and 4 are the two landscapes.
    auto rotate = [&](int to, int from) {
        core::Value::Dictionary info;
        info.set("OFNSNotificationInfoNewOrientation", core::Value(int64_t(to)));
        info.set("OFNSNotificationInfoOldOrientation", core::Value(int64_t(from)));
        center.postNotificationName("OFNSNotificationDashboardOrientationChanged", nullptr,
                                    core::Value(info));
    };

    center.postNotificationName(ui::kKeyboardWillShowNotification, nullptr);
    ASSERT_TRUE(r.keyboardShowing());
    EXPECT_EQ(r.containerView()->center().y, 491) << "portrait";
    // Measured with the keyboard already up in portrait. The same height is expected once the
    // keyboard has gone, so portrait takes no room from the stack and the 120 points belong to
    // landscape.
    const float frameHeight = stack->frameView()->frame().size.height;
    rotate(3, 1);
    EXPECT_EQ(r.containerView()->center().y, r.containerView()->bounds().midY() + 30);
    EXPECT_EQ(stack->frameView()->frame().size.height, frameHeight - 120) << "room for the keyboard";
    const gfx::Point lifted = r.containerView()->center();
    // Going from 3 to 4 must not add a second lift to the first, so the centre is compared with
    // the one saved before the turn.
    rotate(4, 3);
    EXPECT_EQ(r.containerView()->center(), lifted) << "landscape to landscape moves nothing";
    center.postNotificationName(ui::kKeyboardWillHideNotification, nullptr);
    EXPECT_FALSE(r.keyboardShowing());
    // Hiding the keyboard undoes both effects, though the last orientation posted was a landscape:
    // the centre returns to 491 and the frame to its full height.
    EXPECT_EQ(r.containerView()->center().y, 491);
    EXPECT_EQ(stack->frameView()->frame().size.height, frameHeight);
}

// ---- the framed stack

class FramedStack : public Shell {
protected:
    // The arguments are the player's id, name, points, game and whether he is online. The ids
    // differ, which matters where a changed player is matched against the ones on show.
    Ref<OFUser> ada = OFDashboardSamples::bannerPlayer(7, "Ada", 1250, "Varnotrek", true);
    Ref<OFUser> bo = OFDashboardSamples::bannerPlayer(8, "Bo", 40, "Night Drive", false);

    // The root page about Ada, then a page pushed in Bo's context (animated).
    void showTwoPlayers() {
        Ref<OFSamplePlayerPage> first = OFSamplePlayerPage::page();
        stage.show(first.get());
        // Setting the user and refreshing the banner are two calls in this order, so that the
        // strip is built for Ada before the second page goes on top.
        stage.navigation()->setCurrentUser(ada.get());
        stage.navigation()->refreshBanner();
        second = OFSamplePlayerPage::page();
        // The third argument makes Bo the pushed page's context, while the page beneath keeps Ada
        // as its own. The 1.5 seconds that follow let the slide and the banner change finish.
        stage.navigation()->pushViewController(second.get(), true, bo.get());
        stage.driver().advance(1.5);
    }
    // Gives "(none)" when the strip is empty, holds another kind of cell or has no name label yet,
    // so a wrong state shows up as a readable text mismatch instead of a crash.
    std::string bannerName() {
        auto* cell = dynamic_cast<OFPlayerBannerCell*>(stage.navigation()->bannerView()->bannerSubview());
        return cell && cell->playerNameLabel() ? cell->playerNameLabel()->text() : "(none)";
    }
    // Null until showTwoPlayers has run. It is a field because later tests pop back to this page
    // or measure its view.
    Ref<OFSamplePlayerPage> second;
};

TEST_F(FramedStack, APushInAnotherPlayersContextAndThePopRestoreTheFirstPlayerAndBanner) {
    showTwoPlayers();
    OFFramedNavigationController* stack = stage.navigation();
    EXPECT_EQ(stack->currentUser(), bo.get());
    EXPECT_EQ(stack->comparisonUser(), nullptr);
    EXPECT_EQ(bannerName(), "Bo");
    EXPECT_EQ(stack->controllerInfos().size(), 2u);

    // Each page has its own info record, so the pop drops Bo's and Ada's becomes current again
    // without anyone setting her. The count goes from 2 to 1 along with the page.
    stack->popViewControllerAnimated(true);
    stage.driver().advance(1.5);
    EXPECT_EQ(stack->currentUser(), ada.get());
    EXPECT_EQ(bannerName(), "Ada");
    EXPECT_EQ(stack->controllerInfos().size(), 1u);
    EXPECT_TRUE(stack->visibility().showBanner);
}

TEST_F(FramedStack, APlainPushKeepsThePlayerAndAComparisonPushKeepsTheLocalPlayer) {
    showTwoPlayers();
    OFFramedNavigationController* stack = stage.navigation();
    Ref<OFSamplePlayerPage> third = OFSamplePlayerPage::page();
    // The form without a user takes the context of the page it is pushed from, so Bo is carried
    // over and not the root's Ada.
    stack->pushViewController(third.get(), false);
    EXPECT_EQ(stack->currentUser(), bo.get()) << "a plain push from Bo's page";
    EXPECT_EQ(bannerName(), "Bo");
    Ref<OFSamplePlayerPage> fourth = OFSamplePlayerPage::page();
    stack->pushViewControllerInContextOfLocalUserComparedTo(fourth.get(), false, ada.get());
    EXPECT_EQ(stack->comparisonUser(), ada.get());
    // Takes two pages off in one call, the comparison page and the plain one. Four info records
    // must shrink to two, and the comparison must go with the page that brought it.
    stack->popToViewController(second.get(), false);
    EXPECT_EQ(stack->currentUser(), bo.get());
    EXPECT_EQ(stack->comparisonUser(), nullptr);
    EXPECT_EQ(stack->controllerInfos().size(), 2u) << "one info per page";
}

TEST_F(FramedStack, TheContentFrameSitsBelowTheStripByItsNumbers) {
    showTwoPlayers();
    OFFramedNavigationController* stack = stage.navigation();
    ASSERT_TRUE(stack->visibility().showNavBar) << "a pushed page shows the bar";
    const gfx::Rect bar = stack->navigationBar()->frame();
    const gfx::Rect strip = stack->bannerView()->frame();
    const gfx::Rect frame = stack->frameView()->frame();
    // The strip hangs directly under the bar, and the frame overlaps its lowest 9 points. Were the
    // bar to end at 44, the strip would run from 44 to 102, the frame would start at 93 and be 480
    // - 93 = 387 high.
    EXPECT_EQ(strip, gfx::makeRect(0, bar.maxY(), 320, 58));
    EXPECT_EQ(frame, gfx::makeRect(0, strip.maxY() - 9, 320, 480 - (strip.maxY() - 9)))
        << "9 points over the strip";
    // The page's content starts inside the frame: 8 down, 6 in.
    auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(second->view());
    ASSERT_NE(wrapper, nullptr);
    // The wrapped view lies inside the wrapper, so its corners are converted to the stack's
    // coordinates before they are compared with the frame.
    const gfx::Point origin = wrapper->wrappedView()->convertPointToView({0, 0}, stack->view());
    EXPECT_EQ(origin, (gfx::Point{6, frame.origin.y + 8}));
    const gfx::Point end = wrapper->wrappedView()->convertPointToView(
        {wrapper->wrappedView()->bounds().size.width, wrapper->wrappedView()->bounds().size.height},
        stack->view());
    // The same insets hold on the far side: 320 - 6 = 314 across and 480 - 8 = 472 down.
    EXPECT_EQ(end, (gfx::Point{314, 480 - 8}));
    // In depth: the page, then the frame, then the strip, the bar on top.
    const auto& views = stack->view()->subviews();
    // A view's depth is its index among the stack's subviews, so a larger number is nearer the
    // front. A view that is not among them gets the number of subviews.
    auto depth = [&](const ui::View* v) {
        return std::find_if(views.begin(), views.end(),
                            [&](const Ref<ui::View>& s) { return s.get() == v; }) -
               views.begin();
    };
    EXPECT_LT(depth(wrapper), depth(stack->frameView()));
    EXPECT_LT(depth(stack->frameView()), depth(stack->bannerView()));
    EXPECT_LT(depth(stack->bannerView()), depth(stack->navigationBar()));
    // The indicator must cover the page but stay under the frame's border, hence a place exactly
    // one below the frame and above the wrapper.
    stack->showLoadingIndicator();
    ui::View* loading = stack->loadingIndicator()->view();
    EXPECT_EQ(depth(loading) + 1, depth(stack->frameView())) << "directly below the frame";
    EXPECT_GT(depth(loading), depth(wrapper)) << "over the page";
    stack->hideLoadingIndicator();
}

TEST_F(FramedStack, ARootPageWithoutBannerShowsNeitherBarNorStrip) {
    Ref<Screen> plain = Screen::make();
    stage.show(plain.get());
    OFFramedNavigationController* stack = stage.navigation();
    EXPECT_FALSE(stack->visibility().showNavBar);
    EXPECT_FALSE(stack->visibility().showBanner);
    EXPECT_TRUE(stack->isNavigationBarHidden());
    EXPECT_EQ(stack->frameView()->frame(), gfx::makeRect(0, 0, 320, 480));
    // The strip still exists but ends at y = 0, so it lies wholly above the screen, and it holds
    // no banner cell.
    EXPECT_EQ(stack->bannerView()->frame().maxY(), 0) << "tucked above";
    EXPECT_EQ(stack->bannerView()->bannerSubview(), nullptr);
}

// Back at the root (no bar), the bar slides out; a page pushed at any moment
// of that — while the pop still slides, while the bar slides out, after —
// shows the bar with a back button that works.
TEST_F(FramedStack, APagePushedAsTheBarLeavesShowsItWithAWorkingBackButton) {
    // The delays pick three moments after the pop begins: 0.1 seconds falls within the slide,
    // kSlideDuration + 0.05 just after it, and 1.5 when nothing moves any more.
    const struct {
        const char* when;
        double afterPop;
    } cases[] = {{"while the pop slides", 0.1},
                 {"while the bar slides out", ui::NavigationController::kSlideDuration + 0.05},
                 {"once all has settled", 1.5}};
    Ref<Screen> root = Screen::make();
    stage.show(root.get());
    OFFramedNavigationController* stack = stage.navigation();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        // The temporary Ref lives just until the end of this statement; afterwards the page
        // depends on the stack's own reference.
        stack->pushViewController(Screen::make().get(), true);
        stage.driver().advance(1.5);
        ASSERT_FALSE(stack->navigationBar()->isHidden());
        stack->popToRootViewControllerAnimated(true);
        stage.driver().advance(c.afterPop);
        Ref<Screen> next = Screen::make();
        next->setTitle("Find User");
        stack->pushViewController(next.get(), true);
        stage.driver().advance(1.5);
        EXPECT_TRUE(stack->visibility().showNavBar);
        EXPECT_FALSE(stack->isNavigationBarHidden());
        EXPECT_FALSE(stack->navigationBar()->isHidden()) << "the bar shows as the stack says";
        // The bar must be fully back in place and not left part of the way through its slide out.
        // The two hidden flags alone would not show that.
        EXPECT_EQ(stack->navigationBar()->frame().origin.y, 0);
        ui::Button* back = stack->navigationBar()->backButton();
        ASSERT_NE(back, nullptr);
        // The tap goes through the driver like a real touch, so the button has to be reachable as
        // well as present. It also returns the stack to the root, which is where the next case
        // starts.
        stage.driver().tap(back);
        stage.driver().advance(1.5);
        EXPECT_EQ(stack->topViewController(), root.get()) << "the back button pops";
        EXPECT_TRUE(stack->isNavigationBarHidden()) << "the root shows no bar";
    }
}

TEST_F(FramedStack, PushingNullIsALoggedNoOp) {
    showTwoPlayers();
    OFFramedNavigationController* stack = stage.navigation();
    core::LogCapture log{"null page"};
    stack->pushViewController(nullptr, true);
    // The form with a player must refuse a null page before it takes up the context: Ada is passed
    // here, yet the current player is still Bo afterwards.
    stack->pushViewController(nullptr, true, ada.get());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines().front().find("null page"), std::string::npos) << log.lines().front();
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(stack->controllerInfos().size(), 2u);
    EXPECT_EQ(stack->currentUser(), bo.get());
}

// A root page that hears of its context.
class ContextListeningPage : public ui::ViewController, public OFProfileFrame {
public:
    // Stores the bare pointers without owning the players, which is enough to compare identity:
    // they belong to the fixture and outlive the page.
    void profileUsersChanged(OFUser* user, OFUser* comparedTo) override {
        told.emplace_back(user, comparedTo);
    }
    std::vector<std::pair<OFUser*, OFUser*>> told;
};

// Popping to the root tells the root page its context only when that
// context is not the one the popped pages had (a page reloads when told);
// a plain pop never tells.
TEST_F(FramedStack, PoppingToTheRootTellsTheRootPageOnlyWhenItsContextDiffers) {
    enum class Push { Plain, InBosContext, ComparedToBo };
    struct Case {
        const char* what;
        Push push;
        bool toRoot;
        bool told;
    };
    // The last two rows that push in Bo's context or compare with him show the rule best when read
    // together: popping to the root tells the page, popping once does not, though both end on the
    // same root page.
    const Case cases[] = {
        {"a plain push, popped to the root", Push::Plain, true, false},
        {"a push in Bo's context, popped to the root", Push::InBosContext, true, true},
        {"a comparison with Bo, popped to the root", Push::ComparedToBo, true, true},
        {"a push in Bo's context, popped once", Push::InBosContext, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<ContextListeningPage> root(new ContextListeningPage);
        Ref<OFFramedNavigationController> stack =
            OFFramedNavigationController::controllerWithRootViewController(root.get());
        // Called for its effect and not its result: the view is there before the user is set and
        // pages are pushed. The stack is new for each case, so told starts out empty.
        stack->view();
        stack->setCurrentUser(ada.get());
        Ref<OFSamplePlayerPage> pushed = OFSamplePlayerPage::page();
        switch (c.push) {
            case Push::Plain:
                stack->pushViewController(pushed.get(), false);
                break;
            case Push::InBosContext:
                stack->pushViewController(pushed.get(), false, bo.get());
                break;
            case Push::ComparedToBo:
                stack->pushViewControllerInContextOfLocalUserComparedTo(pushed.get(), false, bo.get());
                break;
        }
        if (c.toRoot)
            stack->popToRootViewControllerAnimated(false);
        else
            stack->popViewControllerAnimated(false);
        EXPECT_EQ(stack->currentUser(), ada.get());
        EXPECT_EQ(stack->comparisonUser(), nullptr);
        // An ASSERT, since front() below needs an entry. It also shows that neither setCurrentUser
        // nor the push told the root page anything.
        ASSERT_EQ(root->told.size(), c.told ? 1u : 0u);
        if (c.told) {
            // The cast gives make_pair a second type of OFUser*. A bare nullptr would be deduced
            // as std::nullptr_t, and the two pairs would have different types.
            EXPECT_EQ(root->told.front(), std::make_pair(ada.get(), static_cast<OFUser*>(nullptr)));
        }
    }
}

// A row cell that is no banner cell, and a page naming it as its banner.
class OFPlainRowCell : public ui::TableViewCell {
public:
    OFPlainRowCell() = default;
};

class PlainRowBannerPage : public ui::ViewController, public OFBannerProvider {
public:
    PlainRowBannerPage() = default;
    bool isBannerAvailableNow() override { return true; }
    // A short name without prefix or ending; the class registered for it below is OFPlainRowCell.
    std::string bannerCellControllerName() override { return "PlainRow"; }
    core::Object* getBannerResource() override { return nullptr; }
    void onBannerClicked() override {}
};

// A banner name that loads another kind of cell shows no banner, and the
// log names the cell's class.
TEST_F(FramedStack, ABannerNameOfAnotherKindOfCellShowsNoBannerAndNamesItsClass) {
    ui::ClassRegistry& shared = ui::ClassRegistry::shared();
    // The registry is shared by the whole process and outlasts this test, so the class is added
    // just when it is not there yet, for instance when the tests are repeated in one run.
    if (!shared.find("OFPlainRowCell"))
        shared.add<OFPlainRowCell, ui::View>("OFPlainRowCell",
                                             [] { return Ref<OFPlainRowCell>(new OFPlainRowCell); });
    Ref<PlainRowBannerPage> page(new PlainRowBannerPage);
    core::LogCapture log{"isn't an OFTableViewCell"};
    EXPECT_EQ(OFFramedNavigationController::loadBannerFromController(page.get()), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front(), "An OFPlainRowCell isn't an OFTableViewCell");
}

TEST_F(FramedStack, TheLocalPlayerChangingFeedsEveryPlayerBanner) {
    showTwoPlayers();
    OFFramedNavigationController* stack = stage.navigation();
    Ref<OFUser> renamed = OFDashboardSamples::bannerPlayer(8, "Bo Two", 40, "Night Drive", false);
    // The old and new records are separate objects with the same id, 8. The stack has to swap in
    // the new one, which is why the name is read through currentUser() and not through bo.
    ZaruZudivNotifications::postUserChanged(bo.get(), renamed.get());
    EXPECT_EQ(stack->currentUser()->name(), "Bo Two");
    EXPECT_EQ(bannerName(), "Bo Two");
    auto* rootBanner = dynamic_cast<OFPlayerBannerCell*>(stack->controllerInfos().front()->banner.get());
    ASSERT_NE(rootBanner, nullptr);
    EXPECT_EQ(rootBanner->user()->name(), "Bo Two") << "every player banner";
    EXPECT_EQ(stack->controllerInfos().front()->user.get(), ada.get()) << "Ada's page stays Ada's";
}

// ---- the player banner

TEST_F(FramedStack, ThePlayerBannerSaysWhatThePlayerPlays) {
    // The local player's line begins with a capital because it stands alone, with no ONLINE label
    // even when he is online. For another player who is online the lowercase "playing" goes with
    // that label.
    const struct {
        int id;  // 0: the player of a device that never logged in, so the local player
        const char* name;
        bool online;
        const char* nowPlaying;
        bool onlineLabel;
    } cases[] = {
        {0, "Me", true, "Playing Varnotrek", false},
        {20, "Ada", true, "playing Varnotrek", true},
        {21, "Bo", false, "Last played Varnotrek", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<OFUser> player = OFDashboardSamples::bannerPlayer(c.id, c.name, 987, "Varnotrek", c.online);
        Ref<OFSamplePlayerPage> page = OFSamplePlayerPage::page();
        // The first round puts a root page on the stage; later rounds push onto the same stack,
        // which each round leaves with just its root again.
        if (!stage.navigation()) stage.show(Screen::make().get());
        stage.navigation()->pushViewController(page.get(), false, player.get());
        // Keeps the cell alive past the pop at the end of the round, where it is asked once more
        // for its picture frame.
        Ref<OFPlayerBannerCell> cell = core::keepAlive(
            dynamic_cast<OFPlayerBannerCell*>(stage.navigation()->bannerView()->bannerSubview()));
        ASSERT_NE(cell, nullptr);
        // The labels' positions are read below, so a pending layout has to be carried out first.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->playerNameLabel()->text(), c.name);
        EXPECT_EQ(cell->ruzezPtsLabel()->text(), "987");
        EXPECT_EQ(cell->nowPlayingLabel()->text(), c.nowPlaying);
        ASSERT_EQ(cell->onlineStatusLabel() != nullptr, c.onlineLabel);
        if (c.onlineLabel) {
            EXPECT_EQ(cell->onlineStatusLabel()->text(), "ONLINE");
            EXPECT_EQ(*cell->onlineStatusLabel()->textColor(),
                      (gfx::Color{140 / 255.0f, 235 / 255.0f, 140 / 255.0f, 1}));
        }
        ASSERT_NE(cell->pictureFrameView(), nullptr) << "the strip holds the picture's frame";
        // The picture's frame sits in another view than the labels, so its right edge is converted
        // to the cell's coordinates before the 9-point gap is measured.
        const float frameRight =
            cell->pictureFrameView()
                ->superview()
                ->convertPointToView({cell->pictureFrameView()->frame().maxX(), 0}, cell.get())
                .x;
        EXPECT_EQ(cell->playerNameLabel()->frame().origin.x, frameRight + 9);
        if (!c.onlineLabel) {
            EXPECT_EQ(cell->nowPlayingLabel()->frame().origin.x, frameRight + 9);
        }
        stage.navigation()->popViewControllerAnimated(false);
        EXPECT_EQ(cell->pictureFrameView(), nullptr) << "the frame leaves with the cell";
    }
}

// A player whose record names no game (he plays none, or the record came
// without it) gets no "Playing" line with nothing after it.
TEST_F(FramedStack, ABannerOfAPlayerWithoutAGameLeavesThePlayingLineEmpty) {
    // The ids and online flags repeat the three kinds of player from the test above, so each of
    // the three wordings is tried with an empty game. The pairs are spelled out because a braced
    // list in a loop needs elements of one known type.
    for (const auto& [id, online] : {std::pair{0, true}, std::pair{20, true}, std::pair{21, false}}) {
        SCOPED_TRACE(id);
        Ref<OFUser> player = OFDashboardSamples::bannerPlayer(id, "Cy", 12, "", online);
        Ref<OFSamplePlayerPage> page = OFSamplePlayerPage::page();
        if (!stage.navigation()) stage.show(Screen::make().get());
        stage.navigation()->pushViewController(page.get(), false, player.get());
        auto* cell = dynamic_cast<OFPlayerBannerCell*>(stage.navigation()->bannerView()->bannerSubview());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nowPlayingLabel()->text(), "");
        stage.navigation()->popViewControllerAnimated(false);
    }
}

TEST_F(FramedStack, ABannerWithoutAPlayerShowsOnlyTheOfflinePlate) {
    // The registration comes before the load because the loader creates the cell from its
    // registered class.
    OFFramedNavigationController::registerClasses(
        ui::ClassRegistry::shared());  // as the dashboard's installation does
    core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell("PlayerBanner");
    auto* cell = dynamic_cast<OFPlayerBannerCell*>(loaded.get());
    ASSERT_NE(cell, nullptr) << "the loader makes it by its class";
    // A null player is a valid resource: the cell keeps its background, stretched over its whole
    // bounds, and makes no name or playing label.
    cell->changeResource(nullptr);
    cell->layoutIfNeeded();
    ASSERT_NE(cell->backgroundView(), nullptr);
    EXPECT_EQ(cell->playerNameLabel(), nullptr);
    EXPECT_EQ(cell->nowPlayingLabel(), nullptr);
    EXPECT_EQ(cell->pictureFrameView(), nullptr) << "not two levels deep";
    EXPECT_EQ(cell->backgroundView()->frame(), cell->bounds());
}

TEST_F(Shell, TheShellsInterfaceFilesLoadWithTheirOutletsConnected) {
    // Opened before the first load, so a message logged while any of the three files loads is
    // caught by the last check.
    core::LogCapture log;
    OFFramedNavigationController::registerClasses(ui::ClassRegistry::shared());
    Ref<ui::View> frame = OFControllerLoader::loadView("ContentFrame");
    ASSERT_NE(dynamic_cast<OFContentFrameView*>(frame.get()), nullptr);
    // The cast needs no check of its own, since the ASSERT above has already stopped the test if
    // the view is of another class.
    EXPECT_NE(static_cast<OFContentFrameView*>(frame.get())->image(), nullptr) << "its border picture";
    Ref<ui::View> strip = OFControllerLoader::loadView("BannerFrame");
    ASSERT_NE(dynamic_cast<OFBannerFrame*>(strip.get()), nullptr);
    EXPECT_NE(static_cast<OFBannerFrame*>(strip.get())->border(), nullptr);
    OFRootController::registerClasses(ui::ClassRegistry::shared());
    Ref<ui::ViewController> loaded = OFControllerLoader::load("Root");
    auto* r = dynamic_cast<OFRootController*>(loaded.get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->decodedFromLayout());
    ASSERT_NE(r->containerView(), nullptr);
    ASSERT_NE(r->bgOverlay(), nullptr);
    EXPECT_TRUE(r->containerView()->isDescendantOfView(r->view()));
    EXPECT_TRUE(r->bgOverlay()->isDescendantOfView(r->view()));
    EXPECT_EQ(r->bgOverlay()->alpha(), 0.0f) << "faded in by a show";
    // The text after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST(DashboardColours, TheEightNamedColoursAndOnlyOneTranslucent) {
    const gfx::Color all[] = {
        OFColors::darkGreen(),   OFColors::middleGreen(),          OFColors::brightGreen(),
        OFColors::yellow(),      OFColors::semiTransparentBlack(), OFColors::lightBlue(),
        OFColors::navBarColor(), OFColors::defaultGreyColor()};
    EXPECT_EQ(OFColors::darkGreen(), (gfx::Color{24 / 255.0f, 81 / 255.0f, 80 / 255.0f, 1}));
    EXPECT_EQ(OFColors::defaultGreyColor(), (gfx::Color{186 / 255.0f, 186 / 255.0f, 186 / 255.0f, 1}));
    int translucent = 0;
    for (const gfx::Color& c : all) {
        if (c.a < 1) ++translucent;
    }
    // Exactly one colour is below full alpha, and the next line shows which: semiTransparentBlack
    // at 0.5. A new colour has to be added to the list by hand to be counted.
    EXPECT_EQ(translucent, 1);
    EXPECT_EQ(OFColors::semiTransparentBlack().a, 0.5f);
}

}  // namespace
