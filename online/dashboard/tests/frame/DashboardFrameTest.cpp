// The dashboard skeleton in a headless window on a stepped clock: badges
// (hidden at "0", widening about their centre, the badge button), a tab
// controller with four tabs 80 points wide that loads pages lazily, shows
// badges, disables and unloads tabs, the segmented header's geometry and
// callbacks, and the navigation controller sliding the tab bar once for
// pages with their own bottom view.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "online/dashboard/frame/OFTestDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/loader/OFViewHelper.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Window.h"

namespace {

// Exercises the dashboard's frame classes together in a window of 320 by 480 points. The fixture
// registers page classes by name, so a tab is added with strings alone and its page is made when
// the tab is first shown; each counted page adds itself to this map on init. The map outlives a
// single test, so SetUp has to clear it. A Recorder keeps the tab controller's delegate calls and
// a Listener the segmented header's callbacks, which lets tests compare whole sequences.
// Animations move on when a test advances the driver, so a slide or a fade is checked only after
// that.
std::map<std::string, int>& made() {
    static std::map<std::string, int> counts;
    return counts;
}

// Counts under the name the subclass gives. This works because init() runs on the finished object;
// in the constructor the call to name() would not reach the override.
class CountedPage : public ui::ViewController {
public:
    bool init() override {
        ++made()[name()];
        return true;
    }
    virtual std::string name() const { return "Page"; }
};
// The loader is given "Scores"; with the "OF" prefix set in SetUp that leads to the class
// registered as "OFScoresController". The registered string must therefore keep this pattern, as
// must those of the two pages below.
class OFScoresController : public CountedPage {
    std::string name() const override { return "Scores"; }
};
class OFFriendsController : public CountedPage {
    std::string name() const override { return "Friends"; }
};
class OFGamesController : public CountedPage {
    std::string name() const override { return "Games"; }
};

// Offers its whole view as the bottom view. The tests look only at how the tab bar reacts to such
// a page, so it needs no content.
class BottomViewPage : public ui::ViewController, public OFCustomBottomView {
public:
    ui::View* getBottomView() override { return view(); }
};

// The dashboard's own tabbed screen: the "Stack" tab is a navigation stack.
class TabbedScreen : public OFTabBarController {
public:
    static core::Ref<TabbedScreen> make() {
        core::Ref<TabbedScreen> c(new TabbedScreen);
        c->initWithFrame(gfx::makeRect(0, 0, 320, 480));
        return c;
    }
    // Answers for "Stack" itself and leaves the other names to the base class, which makes the
    // registered pages. The stack is built in code because it needs a root page handed to it.
    core::Ref<ui::ViewController> tabBarLoadViewController(OFTabBar* bar, const std::string& name,
                                                           OFTabBarItem* item) override {
        if (name != "Stack") return OFTabBarController::tabBarLoadViewController(bar, name, item);
        core::Ref<ui::ViewController> root = ui::ViewController::viewController();
        root->setTitle("Home");
        stack = OFNavigationController::controllerWithRootViewController(root.get());
        return stack;
    }
    // Null until the stack's tab is first loaded, so a test has to show "Home" before it uses
    // this.
    core::Ref<OFNavigationController> stack;
};

// Load and unload entries carry the tab's name, but a selection is logged as a bare "select": the
// sequences show how often and when a selection was told, not which tab it was.
class Recorder : public OFTabBarControllerDelegate {
public:
    virtual ~Recorder() = default;
    void tabBarControllerWillUnloadViewController(OFTabBarController*, ui::ViewController*,
                                                  OFTabBarItem* item) override {
        calls.push_back("unload " + item->name());
    }
    void tabBarControllerDidLoadViewController(OFTabBarController*, ui::ViewController*,
                                               OFTabBarItem* item) override {
        calls.push_back("load " + item->name());
    }
    void tabBarControllerDidSelectViewController(OFTabBarController*, ui::ViewController*) override {
        calls.push_back("select");
    }
    std::vector<std::string> calls;
};

// A view, so that it can be registered with ui::View as its base and have its two methods called
// by action name.
class Listener : public ui::View {
public:
    void onFirst() { calls.push_back("first"); }
    void onSecond() { calls.push_back("second"); }
    std::vector<std::string> calls;
};

class DashboardFrame : public ::testing::Test {
protected:
    void SetUp() override {
        core::testing::useBuildAssetsAsMainBundle();
        ui::ClassRegistry& r = ui::ClassRegistry::shared();
        r.add<OFScoresController, ui::ViewController>("OFScoresController");
        r.add<OFFriendsController, ui::ViewController>("OFFriendsController");
        r.add<OFGamesController, ui::ViewController>("OFGamesController");
        // The action strings are the ones the header test passes to addTab, so both places must
        // change together.
        r.add<Listener, ui::View>("DashboardFrameListener")
            .action("onFirst", &Listener::onFirst)
            .action("onSecond", &Listener::onSecond);
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        // A default Device is answered on whatever machine the tests run, so the loader's choice
        // of files does not vary with it.
        OFControllerLoader::setDeviceQuery([] { return OFControllerLoader::Device{}; });
        made().clear();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    // Lets the window go while the driver and the dashboard state still exist, then takes back the
    // main bundle that SetUp put in place.
    void TearDown() override {
        window = nullptr;
        core::Bundle::setMainBundle(nullptr);
    }
    // Four tabs: a navigation stack and three pages by class name.
    core::Ref<TabbedScreen> tabbedScreen() {
        core::Ref<TabbedScreen> screen = TabbedScreen::make();
        // The recorder is a member of the fixture, so it is still there for as long as a test body
        // holds the screen.
        screen->setDelegate(&recorder);
        // The first string names the controller to load and the second the tab: the loader sees
        // "Stack", while tests show the tab as "Home".
        screen->addViewController("Stack", "Home", "OFProfileIconDefaultSelf.png", "", "");
        // The last argument is the starting badge value: 3 shows a badge here, 0 hides the one on
        // Friends, and the other two tabs leave it out.
        screen->addViewController("Scores", "Scores", "OFUnlockedAchievementIcon.png", "", "", 3);
        screen->addViewController("Friends", "Friends", "OFDefaultChallengeIcon.png", "", "", 0);
        screen->addViewController("Games", "Games", "", "", "");
        window->addSubview(screen->containerView());
        ui.frame();
        return screen;
    }

    // Being declared first, it is constructed before the driver, the window and the recorder and
    // destroyed after them.
    OFDashboardState dashboardState;  // the dashboard's and the loader's for the test
    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
    Recorder recorder;
};

TEST_F(DashboardFrame, BadgesHideAtZeroKeepTheMinimumSizeAndWidenAboutTheirCentre) {
    core::Ref<OFBadgeView> badge = OFBadgeView::redBadge();
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->valueText(), "0");
    EXPECT_GE(badge->frame().size.width, 29);
    EXPECT_GE(badge->frame().size.height, 29);
    struct Step {
        std::string text;
        bool hidden;
    };
    // Hiding goes by the text and not by its number: "0" hides the badge, but "00" leaves it
    // visible. The step to "12" shows that a hidden badge comes back.
    for (const Step& s : {Step{"3", false}, Step{"0", true}, Step{"12", false}, Step{"00", false}}) {
        badge->setValueText(s.text);
        EXPECT_EQ(badge->isHidden(), s.hidden) << s.text;
    }
    badge->setValue(9);
    badge->setFrame(gfx::makeRect(100, 100, 10, 10));
    EXPECT_EQ(badge->frame().size, (gfx::Size{29, 29})) << "raised to the minimum";
    const gfx::Rect nine = badge->frame();
    // Taken while the label still holds "9"; after the next line the old width is gone and the
    // growth could not be worked out.
    const float labelWidth = badge->label()->frame().size.width;
    badge->setValue(10);
    const float delta = gfx::sizeWithFont("10", badge->label()->font()).width - labelWidth;
    EXPECT_FLOAT_EQ(badge->frame().size.width, nine.size.width + delta);
    // The left edge moves by half the growth, rounded up. If the text grew by 7 points, the badge
    // would become 7 wider and start 4 further left, leaving 3 on the right.
    EXPECT_FLOAT_EQ(badge->frame().origin.x, nine.origin.x - std::ceil(delta * 0.5f));
    EXPECT_EQ(badge->value(), 10);
}

TEST_F(DashboardFrame, ABadgeButtonCarriesItsBadgeOnceAwake) {
    core::Ref<OFBadgeButton> button(new OFBadgeButton);
    button->initWithFrame(gfx::makeRect(50, 50, 100, 40));
    core::Ref<OFBadgeView> badge = OFBadgeView::greenBadge();
    badge->setFrame(gfx::makeRect(130, 40, 29, 29));
    button->setBadgeView(badge.get());
    window->addSubview(button.get());
    ASSERT_EQ(badge->superview(), window.get()) << "drawn over the button as its sibling";
    button->setFrame(gfx::makeRect(60, 60, 100, 40));
    button->layoutIfNeeded();
    EXPECT_EQ(badge->frame().origin, (gfx::Point{130, 40})) << "nothing moves before waking";
    // Put back where it was before waking, as the offset is taken from the positions at that
    // moment: 130 - 50 = 80 across and 40 - 50 = -10 down.
    button->setFrame(gfx::makeRect(50, 50, 100, 40));
    button->awakeFromNib();
    EXPECT_EQ(button->badgeOffset(), (gfx::Point{80, -10}));
    button->setFrame(gfx::makeRect(10, 200, 100, 40));
    // The new origin plus the offset: 10 + 80 = 90 and 200 - 10 = 190.
    EXPECT_EQ(badge->frame().origin, (gfx::Point{90, 190})) << "a move, no layout";
    button->setCenter(gfx::Point{100, 100});
    // A centre of (100, 100) puts the 100 by 40 button's origin at (50, 80); with the offset (80,
    // -10) the badge lands at (130, 70).
    EXPECT_EQ(badge->frame().origin, (gfx::Point{130, 70}));
    button->setBadgeNumber(4);
    EXPECT_EQ(button->badgeNumber(), 4);
    EXPECT_FALSE(badge->isHidden());
}

TEST_F(DashboardFrame, FourTabsAreEightyPointsWideAndLoadTheirPagesLazily) {
    core::Ref<TabbedScreen> screen = tabbedScreen();
    OFTabBar* bar = screen->tabBar();
    // The bar is 49 points high and sits on the bottom edge: 480 - 49 = 431, which is also the
    // height left for a page further down.
    EXPECT_EQ(bar->frame(), gfx::makeRect(0, 431, 320, 49));
    bar->layoutIfNeeded();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bar->items()[i]->frame(), gfx::makeRect(80.0f * float(i), 0, 80, 49)) << i;
    EXPECT_TRUE(made().empty()) << "nothing loads before its tab shows";
    EXPECT_FALSE(bar->items()[1]->badgeView()->isHidden());
    EXPECT_EQ(bar->items()[1]->badgeView()->value(), 3);
    EXPECT_TRUE(bar->items()[2]->badgeView()->isHidden()) << "hidden at 0";

    screen->showTabNamed("Scores");
    EXPECT_EQ(made(), (std::map<std::string, int>{{"Scores", 1}}));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"load Scores", "select", "select"}))
        << "the first show loads before it selects; the controller tells the selection a second time";
    ui::View* page = screen->tabBar()->selectedViewController()->view();
    EXPECT_EQ(page->superview(), screen->containerView());
    EXPECT_EQ(page->frame(), gfx::makeRect(0, 0, 320, 431));
    EXPECT_EQ(screen->containerView()->subviews().back().get(), bar) << "pages go below the bar";

    recorder.calls.clear();
    // Friends is new and loads; Scores was loaded by the show above. Two taps therefore give one
    // load and two selections.
    bar->items()[2]->didTapTabItem();
    bar->items()[1]->didTapTabItem();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"load Friends", "select", "select"}))
        << "a tap tells the selection once; a loaded tab does not load again";
    EXPECT_EQ(made()["Scores"], 1);
    // Leaving a tab hides its page but keeps it loaded, which is why going back needs no second
    // init.
    EXPECT_TRUE(bar->items()[2]->viewController()->view()->isHidden());
    // The selected tab is on top, then its left neighbours, then the right ones.
    const auto& order = bar->subviews();
    // Later subviews are drawn over earlier ones, so the back of the list is the topmost tab. With
    // tab 1 selected, tab 0 comes directly beneath it.
    EXPECT_EQ(order.back().get(), bar->items()[1].get());
    EXPECT_EQ(order[order.size() - 2].get(), bar->items()[0].get());
}

TEST_F(DashboardFrame, DisabledTabsIgnoreTapsAndUnloadingReleasesPages) {
    core::Ref<TabbedScreen> screen = tabbedScreen();
    OFTabBar* bar = screen->tabBar();
    screen->showTabNamed("Scores");
    screen->showTabNamed("Friends");
    // Games has not been shown yet, so a page made by the tap below would turn up in the counts.
    screen->disableTabNamed("Games");
    OFTabBarItem* games = bar->items()[3].get();
    EXPECT_TRUE(games->isDisabled());
    EXPECT_NE(games->overlayView(), nullptr) << "no disabled picture: the dimming overlay";
    games->didTapTabItem();
    EXPECT_EQ(bar->selectedTab()->name(), "Friends");
    // Asked with count(), as indexing the map would itself add a "Games" entry.
    EXPECT_EQ(made().count("Games"), 0u);
    screen->enableAllTabs();
    EXPECT_EQ(games->overlayView(), nullptr);

    recorder.calls.clear();
    // Scores is loaded but not selected, so its page goes without any change of selection and one
    // call is logged.
    screen->unloadTabBarItemNamed("Scores");
    EXPECT_EQ(bar->items()[1]->viewController(), nullptr);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"unload Scores"}));
    // The selected tab reloads: shown away, unloaded, shown again.
    screen->unloadTabBarItemNamed("Friends");
    // One init from the first show and one from the reload: unloading the selected tab does not
    // leave it empty.
    EXPECT_EQ(made()["Friends"], 2);
    EXPECT_EQ(bar->selectedTab()->name(), "Friends");

    // Loads Scores afresh and leaves Friends loaded but inactive, so the warning has one page to
    // drop and one to keep.
    screen->showTabNamed("Scores");
    core::NotificationCenter::defaultCenter().postNotificationName(
        core::kApplicationDidReceiveMemoryWarningNotification, nullptr);
    EXPECT_EQ(bar->items()[2]->viewController(), nullptr) << "a memory warning unloads the inactive tabs";
    EXPECT_NE(bar->items()[1]->viewController(), nullptr) << "but not the selected one";
    // Unlike unloading the selected tab by name, this does not load its page again.
    screen->forceUnloadAllTabs();
    EXPECT_EQ(bar->items()[1]->viewController(), nullptr);
    EXPECT_EQ(bar->selectedTab()->name(), "Scores") << "the selection stays on the unloaded tab";
}

TEST_F(DashboardFrame, OutOfRangeAndOnlyTabsAreRefusedWithALine) {
    core::Ref<OFTabBarController> solo =
        OFTabBarController::controllerWithFrame(gfx::makeRect(0, 0, 320, 480));
    solo->addViewController("Scores", "Scores", "", "", "");
    // Gives the only tab a loaded page, so the last checks can tell that the refused calls left it
    // alone.
    solo->showTabAtIndex(0);
    core::LogCapture log{"no tab at index 4 of 1",
                         "Couldn't unload OFTabBarItem Scores because it's the only one!"};
    solo->showTabAtIndex(4);
    solo->disableTabAtIndex(4);
    // Reloading a selected tab means showing another one in between, and with a single tab there
    // is none to go to.
    solo->unloadTabBarItemNamed("Scores");
    EXPECT_TRUE(log.contains("no tab at index 4 of 1"));
    EXPECT_TRUE(log.contains("Couldn't unload OFTabBarItem Scores because it's the only one!"));
    EXPECT_NE(solo->tabBar()->selectedViewController(), nullptr);
    solo->tabBar()->setBadgeValueForItemNamed(5, "Nobody");  // an unknown name changes nothing
    EXPECT_TRUE(solo->tabBar()->items()[0]->badgeView()->isHidden());
}

TEST_F(DashboardFrame, TheSegmentedHeaderPlacesTwoSegmentsAndCallsOnlyOnTaps) {
    core::Ref<OFSegmentedView> segments =
        OFSegmentedView::segmentedViewWithFrame(gfx::makeRect(0, 0, 320, 50));
    EXPECT_EQ(segments->frame().size.height, 33) << "whatever height it was made with";
    core::Ref<OFTabbedPageHeaderController> header(new OFTabbedPageHeaderController);
    // The header gets its bar and its target before any tab is added, because addTab puts the
    // segment on that bar and takes the name of an action on that target.
    header->init();
    header->setTabBar(segments.get());
    core::Ref<Listener> target(new Listener);
    header->setCallbackTarget(target.get());
    header->addTab("Friends", "onFirst");
    header->addTab("Everyone", "onSecond");
    segments->layoutIfNeeded();
    // Edge to edge within the bar and no further: the list's frame would cut more.
    EXPECT_EQ(segments->items()[0]->frame(), gfx::makeRect(0, 0, 160, 33));
    EXPECT_EQ(segments->items()[1]->frame(), gfx::makeRect(160, 0, 160, 33));
    // Added only after the frames are checked, since 160 points each is the share of two segments
    // in a bar of 320. The empty action means that a tap on this one calls nothing.
    header->addTab("Nobody", "");
    EXPECT_EQ(segments->selectedTab()->name(), "Friends");
    EXPECT_TRUE(target->calls.empty()) << "the first tab is selected without its callback";

    // The first segment is already selected, so the taps start with the other one. Three taps
    // leave two calls, in tap order, because the third segment has no action.
    segments->items()[1]->didTapTabItem();
    segments->items()[0]->didTapTabItem();
    segments->items()[2]->didTapTabItem();
    EXPECT_EQ(target->calls, (std::vector<std::string>{"second", "first"}));
    header->showTab("Everyone");
    EXPECT_EQ(target->calls.size(), 2u) << "showing from code selects only";
}

// The contrast ratio of two colours by their relative luminance (1 to 21).
double contrastRatio(const gfx::Color& a, const gfx::Color& b) {
    // Undoes the display curve of a channel given from 0 to 1: a straight line near black and a
    // power above it. Channels from 0 to 255 would give meaningless ratios.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto luminance = [&](const gfx::Color& c) {
        // The three weights add up to 1, so white has luminance 1 and black 0.
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    // The added 0.05 keeps black from causing a division by zero and sets the top of the range:
    // white against black is 1.05 / 0.05 = 21.
    const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
    // Larger over smaller, so the order of the arguments does not matter and two equal colours
    // give 1.
    return std::max(x, y) / std::min(x, y);
}

// The middle pixel of a segment's artwork, where its label sits.
gfx::Color middleOf(const ui::Image& artwork) {
    // The artwork is dereferenced without a check, so callers must pass a picture whose pixels are
    // loaded.
    const gfx::Image& pixels = *artwork.pixels();
    const uint8_t* p = pixels.pixel(pixels.width() / 2, pixels.height() / 2);
    // Brings the bytes to the 0 to 1 range that contrastRatio works in. Alpha is set to 1, so the
    // pixel's own transparency plays no part.
    return gfx::Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

TEST_F(DashboardFrame, EachSegmentsLabelStandsOutFromItsArtwork) {
    core::Ref<OFSegmentedView> segments =
        OFSegmentedView::segmentedViewWithFrame(gfx::makeRect(0, 0, 320, 33));
    core::Ref<OFTabbedPageHeaderController> header(new OFTabbedPageHeaderController);
    header->init();
    header->setTabBar(segments.get());
    header->addTab("Pending", "");
    header->addTab("History", "");
    // Stops the test here if a picture is missing, because the cases below read the pixels of
    // both.
    ASSERT_TRUE(segments->activeItemBackgroundImage && segments->inactiveItemBackgroundImage);
    struct Case {
        int item;
        bool active;
        const ui::Image* artwork;
        double minimum;
    };
    // The selected label is bold on bright orange; the plain segments' labels
    // are regular weight on dark blue and need the contrast of body text.
    const Case cases[] = {{0, true, segments->activeItemBackgroundImage.get(), 2.5},
                          {1, false, segments->inactiveItemBackgroundImage.get(), 4.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(segments->items()[c.item]->name());
        EXPECT_EQ(segments->items()[c.item]->isActive(), c.active);
        const std::optional<gfx::Color> text = segments->items()[c.item]->nameLabel()->textColor();
        // Must hold before the colour is dereferenced on the next line: a label without a colour
        // of its own ends the test instead.
        ASSERT_TRUE(text.has_value());
        EXPECT_GE(contrastRatio(*text, middleOf(*c.artwork)), c.minimum);
    }
}

TEST_F(DashboardFrame, APageWithItsOwnBottomViewSlidesTheTabBarOnce) {
    core::Ref<TabbedScreen> screen = tabbedScreen();
    // The stack is made by this first show; before it screen->stack is null.
    screen->showTabNamed("Home");
    OFNavigationController* stack = screen->stack.get();
    ASSERT_NE(stack, nullptr);
    ui.frame();
    OFTabBar* bar = screen->tabBar();
    const float restY = bar->frame().origin.y;
    // The bar's height of 49 and 29 more, 78 in all: from its rest at 431 the bar goes to 509,
    // below the window's bottom edge at 480.
    const float travel = 49 + 29;

    core::Ref<BottomViewPage> first(new BottomViewPage);
    first->init();
    stack->pushViewController(first.get(), false);
    // The push itself is not animated, but the bar still slides, so the clock has to run before
    // its place is read.
    ui.advance(0.5);
    EXPECT_FLOAT_EQ(bar->frame().origin.y, restY + travel);
    core::Ref<BottomViewPage> second(new BottomViewPage);
    second->init();
    stack->pushViewController(second.get(), false);
    ui.advance(0.5);
    EXPECT_FLOAT_EQ(bar->frame().origin.y, restY + travel) << "a second such page moves nothing";
    // Takes both pages off at once; the bar has moved down one travel and so comes back up by one.
    stack->popToRootViewControllerAnimated(false);
    ui.advance(0.5);
    EXPECT_FLOAT_EQ(bar->frame().origin.y, restY) << "back up for a page without one";

    // A stack outside any tab container moves nothing.
    core::Ref<OFNavigationController> loose =
        OFNavigationController::controllerWithRootViewController(ui::ViewController::viewController().get());
    // The loose stack shares the window with the tabbed screen, so the bar checked below is one it
    // could be seen to move by mistake.
    window->addSubview(loose->view());
    core::Ref<BottomViewPage> third(new BottomViewPage);
    third->init();
    loose->pushViewController(third.get(), false);
    ui.advance(0.5);
    EXPECT_FLOAT_EQ(bar->frame().origin.y, restY);
}

TEST_F(DashboardFrame, TheLoadingIndicatorShowsOnceAndPagesGetTheDashboardTitle) {
    core::Ref<ui::ViewController> root = ui::ViewController::viewController();
    root->setTitle("Leaderboards");
    core::Ref<OFNavigationController> nav =
        OFNavigationController::controllerWithRootViewController(root.get());
    window->addSubview(nav->view());
    ui.frame();
    // Counted before the indicator appears, so that both its arrival and its removal can be
    // measured against it.
    const size_t before = nav->view()->subviews().size();
    nav->showLoadingIndicator();
    nav->showLoadingIndicator();
    EXPECT_EQ(nav->view()->subviews().size(), before + 1);
    nav->hideLoadingIndicator();
    // The flag falls as soon as hiding is asked for, while the view stays in the tree until its
    // fade has run.
    EXPECT_FALSE(nav->isShowingLoadingIndicator());
    // No time passed between showing and hiding, so the wait covers the whole appearance and the
    // whole disappearance, with 0.05 seconds to spare.
    ui.advance(OFLoadingView::kAppearSeconds + OFLoadingView::kDisappearSeconds + 0.05);
    EXPECT_EQ(nav->view()->subviews().size(), before) << "faded out, then gone";

    OFNavigationController::addTitleLabelToViewController(root.get());
    // Gives null both for a missing title view and for one that is not a label; the assertion
    // after it stops the test in either case.
    auto* title = dynamic_cast<ui::Label*>(root->navigationItem()->titleView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Leaderboards");
    EXPECT_LE(title->frame().size.width, 250);
    EXPECT_LE(title->frame().size.height, 30);
}

TEST_F(DashboardFrame, ReturnKeysFollowTheTagsUpToTheFirstGap) {
    using RK = ui::ReturnKeyType;
    struct Case {
        const char* what;
        std::vector<int32_t> fieldTags;
        int32_t buttonTag;  // 0: none
        std::vector<RK> expected;
    };
    // A field gets Next while some view has the following tag, and the last in the chain gets the
    // key passed in. In the second row the button has tag 5, so field 4 still has a successor and
    // no field gets Go. In the third nothing has tag 3: the walk ends at 2, which gets Go, and
    // field 4 keeps its default key.
    const std::vector<Case> cases = {
        {"four fields", {1, 2, 3, 4}, 0, {RK::Next, RK::Next, RK::Next, RK::Go}},
        {"a button last", {1, 2, 3, 4}, 5, {RK::Next, RK::Next, RK::Next, RK::Next}},
        {"a gap after 2", {1, 2, 4}, 0, {RK::Next, RK::Go, RK::Default}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<ui::View> form = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 400));
        std::vector<core::Ref<ui::TextField>> fields;
        for (int32_t tag : c.fieldTags) {
            fields.push_back(
                ui::TextField::textFieldWithFrame(gfx::makeRect(10, 40.0f * float(tag), 200, 30)));
            fields.back()->setTag(tag);
            form->addSubview(fields.back().get());
        }
        if (c.buttonTag) {
            core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setTag(c.buttonTag);
            form->addSubview(button.get());
        }
        // Called once the whole tree is built, as a view added later would not count as a
        // successor.
        OFViewHelper::setReturnKeyForAllTextFields(RK::Go, form.get());
        for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i]->returnKeyType(), c.expected[i]) << i;
    }
}

TEST_F(DashboardFrame, ViewHelpersMeasureAndSearchTheTree) {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 400));
    core::Ref<ui::View> a = ui::View::viewWithFrame(gfx::makeRect(10, 10, 100, 50));
    core::Ref<ui::View> b = ui::View::viewWithFrame(gfx::makeRect(200, 300, 40, 20));
    core::Ref<ui::View> nested = ui::View::viewWithFrame(gfx::makeRect(0, 0, 900, 900));
    root->addSubview(a.get());
    root->addSubview(b.get());
    a->addSubview(nested.get());
    nested->setTag(7);
    // The far edges of the direct subviews decide: 200 + 40 = 240 and 300 + 20 = 320. The nested
    // view of 900 by 900 would have raised both.
    EXPECT_EQ(OFViewHelper::sizeThatFitsTight(root.get()), (gfx::Size{240, 320})) << "direct subviews only";
    EXPECT_EQ(OFViewHelper::sizeThatFitsTight(nested.get()), (gfx::Size{0, 0}));
    EXPECT_EQ(OFViewHelper::findViewByTag(root.get(), 7), nested.get());
    // The root was given no tag and still matches 0, so a search for 0 finds the first untagged
    // view rather than nothing.
    EXPECT_EQ(OFViewHelper::findViewByTag(root.get(), 0), root.get()) << "the view itself first";
    // This tree was not added to the window, so the climb through the superviews ends without a
    // match.
    EXPECT_EQ(OFViewHelper::findSuperviewByClass<ui::Window>(nested.get()), nullptr);

    // The two numbers are the size to start from and the smallest allowed. A smallest size of 0,
    // or one above the start as in the next call, gives no font.
    EXPECT_EQ(OFViewHelper::getFontToFitStringInSize("Top score", {100, 40}, "", 12, 0), nullptr);
    EXPECT_EQ(OFViewHelper::getFontToFitStringInSize("Top score", {100, 40}, "", 12, 14), nullptr);
    // With both sizes equal the result is that size, even for a box of one point by one.
    core::Ref<gfx::SystemFont> same = OFViewHelper::getFontToFitStringInSize("x", {1, 1}, "", 12, 12);
    ASSERT_NE(same, nullptr);
    EXPECT_FLOAT_EQ(same->pointSize(), 12);
    core::Ref<gfx::SystemFont> fits =
        OFViewHelper::getFontToFitStringInSize("A longer title than fits", {120, 20}, "", 30, 8);
    ASSERT_NE(fits, nullptr);
    EXPECT_LT(fits->pointSize(), 30);
    // Measured as wrapped text: the width is held at 120 and the height left practically open, so
    // the result tells whether all the lines fit into 20 points.
    EXPECT_LE(gfx::sizeWithFont("A longer title than fits", fits.get(), {120, 1e9f}).height, 20);
}

TEST_F(DashboardFrame, APageSendsItsBadgeToItsStacksTab) {
    core::Ref<TabbedScreen> screen = tabbedScreen();
    screen->showTabNamed("Home");
    core::Ref<OFViewController> page(new OFViewController);
    page->init();
    // Being on the stack is enough: the page is given no tab of its own, and its badge reaches tab
    // 0, which holds that stack.
    screen->stack->pushViewController(page.get(), false);
    page->setBadgeValue(6);
    EXPECT_EQ(screen->tabBar()->items()[0]->badgeView()->value(), 6) << "through the stack's tab";
    core::Ref<OFViewController> alone(new OFViewController);
    alone->init();
    // Without a stack to go through, the page needs its tab set by hand before the badge value is
    // sent.
    alone->setOwningTabBarItem(screen->tabBar()->items()[3].get());
    alone->setBadgeValue(2);
    EXPECT_EQ(screen->tabBar()->items()[3]->badgeView()->value(), 2) << "its own tab outside a stack";
}

// How many views hang below `view`, itself included.
size_t treeSize(ui::View* view) {
    // Starts at 1 for the view itself, so a view without subviews counts as 1.
    size_t n = 1;
    for (const auto& sub : view->subviews()) n += treeSize(sub.get());
    return n;
}

TEST_F(DashboardFrame, TheTestDashboardLoadsItsHeaderByNameAndOnlyWhatTheFirstFrameShows) {
    // Comes before the build, which looks up the header and the pages by class name.
    OFTestDashboard::registerClasses();
    core::Ref<OFTestDashboard> loaded = OFTestDashboard::build(gfx::makeRect(0, 0, 320, 480));
    window->addSubview(loaded->view());
    ui.frame();
    ASSERT_NE(loaded->header(), nullptr);
    EXPECT_TRUE(loaded->header()->decodedFromLayout()) << "from TabbedPageHeaderControllerOf";
    OFTabBar* segments = loaded->header()->tabBar();
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->items()[0]->frame(), gfx::makeRect(0, 0, 160, 33));
    EXPECT_EQ(segments->items()[1]->frame(), gfx::makeRect(160, 0, 160, 33));
    EXPECT_EQ(loaded->homeStack()->viewControllers().size(), 2u);
    const auto& tabs = loaded->tabBarItems();
    ASSERT_EQ(tabs.size(), 4u);
    // Starts at 1 because tab 0 is the one on show and has its page already.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(tabs[i]->viewController(), nullptr) << "not shown yet: " << i;
    EXPECT_EQ(tabs[3]->badgeView()->isHidden(), true);
    EXPECT_EQ(tabs[2]->badgeView()->value(), 12);

    // The code path the benchmark compares with makes the same tree.
    core::Ref<OFTestDashboard> coded = OFTestDashboard::buildInCode(gfx::makeRect(0, 0, 320, 480));
    window->addSubview(coded->view());
    // Gives the second dashboard the same single frame as the first, so whatever is added during a
    // frame is in both trees when they are counted.
    ui.frame();
    EXPECT_FALSE(coded->header()->decodedFromLayout());
    // Compares the number of views only; their classes and frames are not looked at here.
    EXPECT_EQ(treeSize(coded->view()), treeSize(loaded->view()));
}

}  // namespace
