// What the dashboard skeleton does over time and around its pages, in a
// headless window on the stepped clock: the tab icons' fades and pulse read
// halfway, the slid page's room for the status bar, the rounded panel's
// fill and border picture, loading overlays (a page's own, the stack's and
// the first-run flow's), the page's context user and the record views.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFPatternedGradientView.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "online/dashboard/loader/OFResourceViewHelper.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/testing/DashboardStage.h"
#include "platform/core/Bundle.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

// The pushed page of the status bar test. It hands out its own view as the custom bottom view, so
// measuring page->view() measures exactly what the stack has laid out as the bottom view.
class BottomPage : public ui::ViewController, public OFCustomBottomView {
public:
    ui::View* getBottomView() override { return view(); }
};

// Pages made in code, so no loader is needed.
class CodedTabs : public OFTabBarController {
public:
    // Sets the flag before anything can ask for a page: tabBarLoadViewController reads it to
    // decide whether "Home" gets a navigation stack. The 320 by 480 frame matches the window made
    // in SetUp.
    static core::Ref<CodedTabs> make(bool withStack) {
        core::Ref<CodedTabs> c(new CodedTabs);
        c->m_withStack = withStack;
        c->initWithFrame(gfx::makeRect(0, 0, 320, 480));
        return c;
    }
    // Stands in for the loader: the requested name becomes the title of an empty page. With the
    // flag set, "Home" comes back wrapped in a navigation stack, also kept in the stack member so
    // that a test can push onto it later; the other names still get a bare page.
    core::Ref<ui::ViewController> tabBarLoadViewController(OFTabBar*, const std::string& name,
                                                           OFTabBarItem*) override {
        core::Ref<ui::ViewController> page = ui::ViewController::viewController();
        page->setTitle(name);
        if (!m_withStack || name != "Home") return page;
        stack = OFNavigationController::controllerWithRootViewController(page.get());
        return stack;
    }
    // Null until "Home" has been loaded with the flag set, so a test has to show that tab before
    // using it.
    core::Ref<OFNavigationController> stack;

private:
    bool m_withStack = false;
};

// Logs the name at each call of the hook instead of drawing it, which lets a test check both how
// often the hook ran and in what order.
class NamePlate : public OFResourceViewHelper {
public:
    static core::Ref<NamePlate> make() {
        core::Ref<NamePlate> v(new NamePlate);
        v->initWithFrame(gfx::makeRect(0, 0, 100, 20));
        return v;
    }
    std::vector<std::string> shown;

protected:
    void onResourceChanged(OFResource* resource) override {
        // The cast is unchecked, so this view may be given nothing but a non-null OFUser.
        shown.push_back(static_cast<OFUser*>(resource)->name());
    }
};

// A record view without its one hook cannot be made.
class Bare : public OFResourceViewHelper {};
// Checked while compiling, not when the tests run: if the hook gained a default body, the build
// would stop here.
static_assert(std::is_abstract_v<Bare>);

core::Ref<OFUser> userNamed(const std::string& name) {
    core::Ref<OFUser> user = OFUser::user();
    user->setName(name);
    return user;
}

// Gives each test a fresh window on the stepped clock. Animations move when a test calls
// ui.advance, so the values read between two steps are repeatable.
class DashboardMotion : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before any view is made, because icons and border pictures are looked up by file
        // name in the main bundle.
        core::testing::useBuildAssetsAsMainBundle();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        ui::Application& app = ui::Application::sharedApplication();
        // The application object is shared and outlives the test, so the status bar settings
        // changed by one test are put back before the next one starts.
        app.setStatusBarHidden(false);
        app.setStatusBarOrientation(ui::Orientation::Portrait);
        // The window and the views it holds go before the bundle their pictures came from is
        // unset.
        window = nullptr;
        core::Bundle::setMainBundle(nullptr);
    }
    // Builds a three-tab screen and puts it in the window. Pulse and style are set before the tabs
    // are added, and the caller then picks a tab with showTabAtIndex.
    core::Ref<CodedTabs> tabs(bool withStack, bool pulse, int style = 0) {
        core::Ref<CodedTabs> screen = CodedTabs::make(withStack);
        screen->tabBar()->pulse = pulse;
        screen->tabBar()->style = style;
        for (const char* name : {"Home", "Scores", "Friends"})
            screen->addViewController(name, name, "OFUnlockedAchievementIcon.png",
                                      "OFDefaultChallengeIcon.png", "");
        window->addSubview(screen->containerView());
        // Draws once so that the views have a shown state before a test starts a fade from it.
        ui.frame();
        return screen;
    }
    // Reads the alpha as drawn at this moment of an animation. imageView()->alpha() gives the
    // model value instead, which jumps to the end value as soon as the animation is set up.
    static float shownAlpha(OFTabBarItem* item) { return item->imageView()->presentation().alpha; }

    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
};

TEST_F(DashboardMotion, StyleTwoIconsFadeInAndOutInATenthOfASecond) {
    core::Ref<CodedTabs> screen = tabs(false, false, 2);
    OFTabBar* bar = screen->tabBar();
    OFTabBarItem* home = bar->items()[0].get();
    OFTabBarItem* scores = bar->items()[1].get();
    screen->showTabAtIndex(0);
    // Twice the length of the fade, so the first tab has settled and the next switch starts from
    // clean values of 1 and 0.
    ui.advance(0.2);
    ASSERT_FLOAT_EQ(shownAlpha(home), 1);

    screen->showTabAtIndex(1);
    EXPECT_FLOAT_EQ(scores->imageView()->alpha(), 1) << "the model at once";
    EXPECT_FLOAT_EQ(shownAlpha(scores), 0) << "the picture still shows the old state";
    // Half of the 0.1 second fade: one icon has climbed from 0 to about 0.5 while the other has
    // dropped from 1 to about 0.5.
    ui.advance(0.05);
    EXPECT_NEAR(shownAlpha(scores), 0.5f, 0.02f) << "halfway in";
    EXPECT_NEAR(shownAlpha(home), 0.5f, 0.02f) << "halfway out";
    ui.advance(0.05);
    EXPECT_FLOAT_EQ(shownAlpha(scores), 1);
    EXPECT_FLOAT_EQ(shownAlpha(home), 0);
}

// A half-beat takes 1.75 seconds between alpha 1 and 0.5, so a whole breath lasts 3.5 seconds.
// Steps of 0.875 seconds land on the middle and the end of each half-beat, where the expected
// values are easy to name.
TEST_F(DashboardMotion, TheSelectedIconBreathesAndStopsWhenAnotherTabShows) {
    core::Ref<CodedTabs> screen = tabs(false, true);
    OFTabBar* bar = screen->tabBar();
    OFTabBarItem* home = bar->items()[0].get();
    screen->showTabAtIndex(0);
    struct Beat {
        double after;  // seconds since the previous check
        float alpha;
        const char* what;
    };
    // The times add up: the last row is read 4.375 seconds after the tab was shown, 0.875 seconds
    // into the second breath, which proves that the pulse repeats.
    const Beat beats[] = {
        {0.875, 0.75f, "halfway down"},   {0.875, 0.5f, "at the bottom"},   {0.875, 0.75f, "halfway up"},
        {0.875, 1.0f, "back at the top"}, {0.875, 0.75f, "and down again"},
    };
    for (const Beat& b : beats) {
        ui.advance(b.after);
        EXPECT_NEAR(shownAlpha(home), b.alpha, 0.03f) << b.what;
    }

    // A tab shown away and back in one go (unloading the selected tab does
    // that) pulses once, not in a chain of replacements.
    bar->unloadTabBarItemNamed("Home");
    // Unloading drops the page but keeps the tab selected, so the pulse has to start again on the
    // same icon.
    ASSERT_EQ(bar->selectedTab(), home);
    ui.advance(0.875);
    // The new half-beat starts from the 0.75 on show and heads for 0.5 over a full 1.75 seconds.
    // Its middle is therefore 0.625, not the 0.75 of a beat that starts at full alpha.
    EXPECT_NEAR(shownAlpha(home), 0.625f, 0.03f) << "one half-beat down from where it showed (0.75)";
    ui.advance(0.875);
    EXPECT_NEAR(shownAlpha(home), 0.5f, 0.03f);
    ui.advance(0.875);
    EXPECT_NEAR(shownAlpha(home), 0.75f, 0.03f) << "and up again";

    screen->showTabAtIndex(1);
    ui.advance(0.05);
    // The icon was at about 0.75 when the other tab took over, so a value above that halfway
    // through the 0.1 second fade shows it rising and no longer following its beat.
    EXPECT_GT(shownAlpha(home), 0.75f) << "fading back to full";
    ui.advance(0.05);
    EXPECT_FLOAT_EQ(shownAlpha(home), 1);
    ui.advance(2.0);
    EXPECT_FLOAT_EQ(shownAlpha(home), 1) << "an inactive tab does not breathe";
    EXPECT_FLOAT_EQ(home->imageView()->alpha(), 1);
    // By now 2.1 seconds have passed since this tab was chosen: 1.75 down to 0.5, then 0.35 into
    // the rise. The wider tolerance covers that small climb.
    EXPECT_NEAR(shownAlpha(bar->items()[1].get()), 0.5f, 0.1f) << "the new tab breathes instead";
}

// Builds its tabs by hand because the tabs() helper puts the screen in the window before a tab can
// be shown, and here the selection has to come first.
TEST_F(DashboardMotion, ATabSelectedOffScreenStartsBreathingOnScreen) {
    core::Ref<CodedTabs> screen = CodedTabs::make(false);
    screen->tabBar()->pulse = true;
    screen->addViewController("Home", "Home", "OFUnlockedAchievementIcon.png", "", "");
    screen->addViewController("Scores", "Scores", "OFUnlockedAchievementIcon.png", "", "");
    screen->showTabAtIndex(0);  // off screen a beat would end at once and start the next, without end
    OFTabBarItem* home = screen->tabBar()->items()[0].get();
    // Running a beat would already have moved the model to 0.5, so a value of 1 means none has
    // begun.
    EXPECT_FLOAT_EQ(home->imageView()->alpha(), 1);
    window->addSubview(screen->containerView());
    // Half of a 1.75 second half-beat, counted from the moment the screen joined the window: 1 has
    // fallen to 0.75.
    ui.advance(0.875);
    EXPECT_NEAR(shownAlpha(home), 0.75f, 0.03f);
}

// Checks the height left to a pushed bottom view: the stack's height less the navigation bar and
// the status bar offset. With the bar hidden the offset is 0; when it shows, it is 20 in both
// orientations.
TEST_F(DashboardMotion, TheSlidPageLeavesRoomForTheBarsAboveIt) {
    struct Case {
        const char* what;
        bool hidden;
        ui::Orientation orientation;
        float offset;
    };
    const Case cases[] = {
        {"hidden", true, ui::Orientation::Portrait, 0},
        {"portrait", false, ui::Orientation::Portrait, 20},
        {"landscape: its width", false, ui::Orientation::LandscapeLeft, 20},
    };
    ui::Application& app = ui::Application::sharedApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The status bar is set before the screen is built, so that the first layout already uses
        // this case's offset.
        app.setStatusBarHidden(c.hidden);
        app.setStatusBarOrientation(c.orientation);
        EXPECT_FLOAT_EQ(OFNavigationController::getStatusBarOffset(), c.offset);

        core::Ref<CodedTabs> screen = tabs(true, false);
        screen->showTabAtIndex(0);
        ASSERT_NE(screen->stack, nullptr);
        // Lays out the stack that showing "Home" has just loaded, before a page is pushed onto it.
        ui.frame();
        core::Ref<BottomPage> page(new BottomPage);
        page->init();
        screen->stack->pushViewController(page.get(), false);
        ui.advance(0.5);
        const float stackHeight = screen->stack->view()->frame().size.height;
        EXPECT_FLOAT_EQ(stackHeight, 480) << "the container's page grows by the bar";
        const float navBar = screen->stack->navigationBar()->frame().size.height;
        // In portrait this is 480 less the navigation bar less 20; with the status bar hidden the
        // last term drops out and the page is 20 points taller.
        EXPECT_FLOAT_EQ(page->view()->frame().size.height, stackHeight - navBar - c.offset);
        // The window is shared by all the cases, so each screen leaves before the next one is
        // added.
        screen->containerView()->removeFromSuperview();
    }
}

TEST_F(DashboardMotion, TheRoundedPanelFillsInsideItsCornersUnderItsBorder) {
    struct Case {
        const char* what;
        // Empty leaves the panel's built-in colour in place, which is how the default itself gets
        // tested.
        std::optional<gfx::Color> panel;
        // Packed as red, green, blue, alpha from the top byte down. Black at 40 % over white
        // leaves 0.6 * 255 = 153, which is 0x99 in each colour channel.
        uint32_t centre;
    };
    const Case cases[] = {
        {"40 % black over white", std::nullopt, 0x999999FFu},
        {"a colour set", gfx::Color{1, 0, 0, 1}, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An opaque white sheet behind the panel gives the translucent default a known colour to
        // mix with.
        core::Ref<ui::View> paper = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 480));
        paper->setBackgroundColor(ui::Color::whiteColor());
        window->addSubview(paper.get());
        core::Ref<OFRoundedRectView> panel =
            OFRoundedRectView::viewWithFrame(gfx::makeRect(20, 100, 100, 60));
        if (c.panel) panel->setPanelColor(*c.panel);
        paper->addSubview(panel.get());
        ASSERT_NE(panel->borderView(), nullptr) << "OFRoundedRectBorder.png is in the bundle";
        EXPECT_EQ(panel->borderView()->frame(), panel->bounds());
        ui.frame();
        // The middle of the panel: 20 + 100 / 2 and 100 + 60 / 2.
        const uint32_t centre = ui.pixel(70, 130);
        // Compares red, green and blue one at a time, each within 2 levels, so that rounding in
        // the blend does not fail the test. Alpha, in the lowest byte, is left out.
        for (int shift : {24, 16, 8})
            EXPECT_NEAR(double((centre >> shift) & 0xFF), double((c.centre >> shift) & 0xFF), 2) << shift;
        // Half a point in from the panel's own corner at (20, 100). Plain white there means that
        // the fill follows the rounding and does not cover the full rectangle.
        EXPECT_EQ(ui.pixel(20.5f, 100.5f), 0xFFFFFFFFu) << "outside the rounded corner";
        const uint32_t edge = ui.pixel(70, 100.5f);
        EXPECT_NE(edge, centre) << "the border's line along the top";
        paper->removeFromSuperview();
    }
}

TEST_F(DashboardMotion, InterfaceFilesNameTheBackgroundsAndTheirClassSetsThemUp) {
    // The layouts below name their classes as text, so the classes have to be registered before
    // the first one is loaded.
    OFPatternedGradientView::registerClasses(ui::ClassRegistry::shared());
    struct Case {
        const char* className;
        bool gradient;
        const char* pattern;  // the pattern's size names it: 16, 12 or 8 points
        float patternSize;
        bool framed;
    };
    const Case cases[] = {
        {"OFUnframedIntroPatternedGradientView", true, "intro", 16, false},
        {"OFIntroPatternedGradientView", true, "intro", 16, true},
        {"OFButtonPanelPatternedGradientView", false, "button panel", 12, false},
        {"OFProfilePatternedGradientView", false, "profile", 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const std::string text = std::string("<layout version=\"1\"><object id=\"bg\" class=\"") +
                                 c.className + "\" frame=\"0 0 200 100\"/></layout>";
        const ui::Layout::Objects objects = ui::Layout::loadOrThrow("Backgrounds", text, nullptr);
        ASSERT_EQ(objects.size(), 1u);
        auto* view = dynamic_cast<OFPatternedGradientView*>(objects[0].get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->hasGradient(), c.gradient);
        ASSERT_NE(view->patternImage(), nullptr) << c.pattern;
        EXPECT_FLOAT_EQ(view->patternImage()->size().width, c.patternSize) << c.pattern;
        EXPECT_TRUE(view->isOpaque());
        if (c.gradient) {
            // The direction is a unit vector, the cosine and sine of the angle, so it is compared
            // by component with a small tolerance.
            EXPECT_NEAR(view->direction().x, std::cos(OFPatternedGradientView::kIntroAngle), 1e-6);
            EXPECT_NEAR(view->direction().y, std::sin(OFPatternedGradientView::kIntroAngle), 1e-6);
        }
        // Looks the frame up by tag and then through the accessor. Both have to agree, including
        // on null for the backgrounds without a frame.
        ui::View* frame = view->viewWithTag(OFIntroPatternedGradientView::kContentFrameTag);
        EXPECT_EQ(frame != nullptr, c.framed);
        EXPECT_EQ(view->contentFrameView(), frame);
        if (frame) {
            EXPECT_EQ(frame->frame(), view->bounds());
        }
    }

    // Framed, the gradient keeps out of the 8-point margin the frame draws.
    const ui::Layout::Objects framed =
        ui::Layout::loadOrThrow("Framed",
                                "<layout version=\"1\"><object id=\"bg\" "
                                "class=\"OFIntroPatternedGradientView\" frame=\"0 0 320 480\"/>"
                                "</layout>",
                                nullptr);
    // A plain pointer into the objects held by framed, which stays in scope until the view has
    // been taken out of the window.
    auto* intro = dynamic_cast<ui::View*>(framed[0].get());
    window->addSubview(intro);
    ui.frame();
    // One point in the middle and one 3 points from the left edge, well within the 8-point margin.
    // The checks below read the top byte, red, which is high in the light gradient and low in the
    // navy frame.
    const uint32_t inside = ui.pixel(160, 240), margin = ui.pixel(3, 240);
    EXPECT_GT((inside >> 24) & 0xFF, 150u) << "the light gradient inside";
    EXPECT_LT((margin >> 24) & 0xFF, 60u) << "the navy frame in the margin";
    intro->removeFromSuperview();
}

TEST_F(DashboardMotion, TheGradientRunsAlongItsAngleOverTheWholeArea) {
    struct Case {
        const char* what;
        float angle;
        // All the points lie 1 or 2 points inside the 200 by 100 view. At angle 0, one point in is
        // 1/200 of the way from 128 to 87, about 0.2 of a level, far below the tolerance of 3.
        gfx::Point start, end, across;  // the first and last points along it, one beside the start
    };
    const Case cases[] = {
        {"0: left to right", 0, {1, 50}, {199, 50}, {1, 98}},
        {"a right angle: top to bottom", 1.5707964f, {100, 1}, {100, 99}, {198, 1}},
    };
    // Reads the red byte alone, which is enough for a grey gradient because its three channels are
    // equal.
    const auto grey = [this](gfx::Point p) { return float((ui.pixel(p.x, p.y) >> 24) & 0xFF); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<OFPatternedGradientView> view = OFPatternedGradientView::viewWithGradient(
            gfx::makeRect(0, 0, 200, 100), OFPatternedGradientView::createDefaultGradient(), "");
        view->setGradientAngle(c.angle);
        window->addSubview(view.get());
        ui.frame();
        EXPECT_NEAR(grey(c.start), 128, 3) << "the first stop at the start";
        EXPECT_NEAR(grey(c.end), 87, 3) << "the last stop at the far edge";
        EXPECT_NEAR(grey(c.across), grey(c.start), 2) << "constant across the direction";
        view->removeFromSuperview();
    }
}

TEST_F(DashboardMotion, APageShowsOneLoadingScreenOfItsOwnAndNoText) {
    core::Ref<OFViewController> page(new OFViewController);
    page->init();
    core::Ref<OFNavigationController> nav =
        OFNavigationController::controllerWithRootViewController(page.get());
    window->addSubview(nav->view());
    ui.frame();
    page->showLoadingScreenWithMessage("Downloading");
    // Holds the first loading screen past the second call, which replaces it on the page; the
    // checks on it further down need it alive.
    const core::Ref<OFLoadingController> first = core::keepAlive(page->loadingScreen());
    ASSERT_NE(first, nullptr);
    page->showLoadingScreenWithMessage("Saving");
    OFLoadingController* second = page->loadingScreen();
    // Read before the clock moves: isShowing turns false at once, while the removal of the view is
    // checked after the disappearing time has passed.
    EXPECT_FALSE(first->isShowing()) << "the older one leaves";
    EXPECT_EQ(second->view()->superview(), page->view());
    EXPECT_EQ(dashboardtesting::labelTexts(*second->view()), "") << "one loading screen for every page";
    EXPECT_TRUE(second->spinner()->isAnimating());
    EXPECT_EQ(second->view()->frame(), page->view()->bounds());
    // Long enough for a full appearance followed by a full disappearance, with 0.05 seconds to
    // spare, so both animations are over whichever of them is running.
    constexpr double kInAndOut = OFLoadingView::kAppearSeconds + OFLoadingView::kDisappearSeconds + 0.05;
    ui.advance(kInAndOut);
    EXPECT_EQ(first->view()->superview(), nullptr);

    page->hideLoadingScreen();
    EXPECT_EQ(second->view()->superview(), page->view()) << "the stack's indicator only";
    // The page's own loading screen has to be hidden through its controller, since
    // hideLoadingScreen has just left it in place.
    second->hide();
    ui.advance(kInAndOut);
    EXPECT_EQ(second->view()->superview(), nullptr);
    EXPECT_FALSE(second->spinner()->isAnimating());
}

TEST_F(DashboardMotion, TheFirstRunFlowShowsItsStacksIndicatorInsideItsFrame) {
    core::Ref<OFViewController> page(new OFViewController);
    page->init();
    core::Ref<OFIntroNavigationController> flow =
        OFIntroNavigationController::controllerWithRootViewController(page.get());
    // Being active depends on the flow's view being in a window, not on the flow existing: null
    // here, set once the view is added, and null again after it is removed at the end.
    EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), nullptr) << "not shown yet";
    EXPECT_FALSE(page->isCurrentlyInIntroFlow());

    window->addSubview(flow->view());
    ui.frame();
    EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), flow.get());
    EXPECT_TRUE(page->isCurrentlyInIntroFlow());
    OFNavigationController* stack = flow->navController();
    EXPECT_EQ(stack->view()->frame(), flow->contentFrame());
    // The frame is 320 by 430, the window's 480 less 50, and the content sits 6 points in on each
    // side: 320 - 12 = 308 and 430 - 12 = 418.
    EXPECT_EQ(flow->contentFrame(), gfx::makeRect(6, 6, 308, 418)) << "50 points of background below";
    EXPECT_EQ(flow->contentFrameView()->frame(), gfx::makeRect(0, 0, 320, 430));
    ASSERT_NE(flow->cardView(), nullptr) << "a small screen's";
    EXPECT_EQ(flow->cardView()->backgroundColor(), ui::Color::colorWithWhite(0.93f, 1));
    EXPECT_EQ(flow->cardView()->frame(), flow->contentFrameView()->frame()) << "the padding is not painted";
    EXPECT_EQ(flow->view()->backgroundColor(), std::nullopt) << "the game shows below the frame";
    flow->setFullscreenFrame(true, false);
    // Fullscreen gives the 50 points back: 480 - 12 = 468.
    EXPECT_EQ(flow->contentFrame(), gfx::makeRect(6, 6, 308, 468));
    EXPECT_EQ(stack->view()->frame(), flow->contentFrame());
    EXPECT_EQ(flow->cardView()->frame(), gfx::makeRect(0, 0, 320, 480));

    // Counted after the switch to fullscreen, so that any later difference comes from the loading
    // indicator alone.
    const size_t stackViews = stack->view()->subviews().size();
    const size_t flowViews = flow->view()->subviews().size();
    stack->showLoadingIndicator();
    stack->showLoadingIndicator();
    ASSERT_NE(flow->loadingView(), nullptr);
    EXPECT_EQ(flow->loadingView(), stack->loadingIndicator()->view());
    EXPECT_EQ(flow->loadingView()->superview(), flow->view());
    EXPECT_EQ(flow->loadingView()->frame(), gfx::makeRect(0, 0, 320, 480)) << "the frame's whole rectangle";
    EXPECT_TRUE(flow->loadingView()->clipsToBounds());
    std::vector<ui::View*> layers;
    for (const auto& v : flow->view()->subviews()) layers.push_back(v.get());
    // Subviews are listed from back to front, so this order is also the drawing order.
    EXPECT_EQ(layers, (std::vector<ui::View*>{flow->cardView(), stack->view(), flow->loadingView(),
                                              flow->contentFrameView()}))
        << "the border over the loading view, the loading view over the stack, the stack on the card";
    EXPECT_EQ(stack->view()->subviews().size(), stackViews) << "nothing over the stack alone";
    EXPECT_EQ(flow->view()->subviews().size(), flowViews + 1) << "shown twice, one indicator";
    // One hide undoes both shows: the calls are not counted, so they need not be paired.
    stack->hideLoadingIndicator();
    EXPECT_EQ(flow->loadingView(), nullptr);
    EXPECT_FALSE(stack->isShowingLoadingIndicator());

    flow->view()->removeFromSuperview();
    EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), nullptr);
    EXPECT_FALSE(page->isCurrentlyInIntroFlow());
}

TEST_F(DashboardMotion, APageKnowsWhosePagesItsFramedStackShows) {
    core::Ref<OFViewController> page(new OFViewController);
    page->init();
    EXPECT_EQ(page->getPageContextUser(), nullptr) << "no stack";
    core::Ref<OFNavigationController> plain =
        OFNavigationController::controllerWithRootViewController(page.get());
    EXPECT_EQ(page->getPageContextUser(), nullptr) << "a stack without a frame";
    // Empties the first stack so that the page belongs to a single stack when the framed one takes
    // it as its root.
    plain->setViewControllers({}, false);

    core::Ref<OFFramedNavigationController> framed =
        OFFramedNavigationController::controllerWithRootViewController(page.get());
    EXPECT_EQ(page->getPageContextUser(), nullptr) << "nobody set yet";
    core::Ref<OFUser> ada = userNamed("Ada");
    // The user is set on the stack, not on the page; the page finds it by asking the stack that
    // holds it.
    framed->setCurrentUser(ada.get());
    EXPECT_EQ(page->getPageContextUser(), ada.get());
}

TEST_F(DashboardMotion, RecordViewsKeepTheirRecordAndFillThemselves) {
    core::Ref<NamePlate> plate = NamePlate::make();
    core::Ref<OFUser> ada = userNamed("Ada");
    core::Ref<OFUser> bo = userNamed("Bo");
    plate->changeResource(ada.get());
    plate->changeResource(bo.get());
    // No window and no frame are involved: changeResource calls the hook before it returns, once
    // for each record, in order.
    EXPECT_EQ(plate->shown, (std::vector<std::string>{"Ada", "Bo"}));
    EXPECT_EQ(plate->resource(), bo.get());
}

}  // namespace
