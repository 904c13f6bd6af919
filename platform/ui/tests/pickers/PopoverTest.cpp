// The popover on a large screen (768 × 1024, the headless driver): the
// placement table (first permitted way that fits, else the roomiest, kept
// on screen with the arrow at the anchor), a page shown from a bar button
// with its appearance calls and pixels, touches inside kept, a touch
// outside dismissing it (asking the delegate, telling it after the fade,
// never reaching what lies below), the program's own dismissal telling
// nothing, and the look-up by name in the class registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::Popover;
using ui::testing::channel;

// The expected numbers follow from an 8-point border on each side, a 13-point gap for the arrow
// and a 10-point margin at the screen's edge. In the first row 320 × 480 of content makes a 336 ×
// 496 panel at y 50 + 13 = 63; centred on x 725 it would run to 893, so it is pushed left to end
// at 758, which puts it at x 422.
TEST(Popover, PlacementTable) {
    const gfx::Rect screen = makeRect(0, 0, 768, 1024);
    const struct {
        const char* name;
        gfx::Rect anchor;
        gfx::Size content;
        // The order in which ways are tried matters. In the second row only 61 points are left
        // below the anchor (953 to 1014), and a panel to its right would fit (413 + 336 = 749),
        // yet the place above is taken because it comes before the sideways ones.
        uint32_t permitted;
        // The way the arrow points, which is opposite to the side the panel lies on: an Up arrow
        // means a panel below its anchor.
        uint32_t direction;
        // The outer rectangle without the arrow. In the fourth row the wanted height is 716, but
        // there are 477 points above the anchor (10 to 487) and 461 below (553 to 1014), so the
        // panel goes above and is cut to 477.
        gfx::Rect panel;
        // The middle of the anchor's near edge, unless that is too close to a corner of the panel.
        // In the last row the anchor's middle is x 2, but the tip stays 25 points inside the
        // panel's left edge at 10, so it is 35.
        gfx::Point tip;
    } cases[] = {
        {"below a bar button at the right: kept on screen, arrow at the button",
         makeRect(700, 20, 50, 30),
         {320, 480},
         ui::kPopoverArrowAny,
         ui::kPopoverArrowUp,
         makeRect(422, 63, 336, 496),
         {725, 50}},
        {"above an anchor near the bottom",
         makeRect(300, 900, 100, 40),
         {320, 480},
         ui::kPopoverArrowAny,
         ui::kPopoverArrowDown,
         makeRect(182, 391, 336, 496),
         {350, 900}},
        {"only sideways permitted: to the right of a left-hand anchor",
         makeRect(10, 400, 60, 40),
         {320, 300},
         ui::kPopoverArrowLeft | ui::kPopoverArrowRight,
         ui::kPopoverArrowLeft,
         makeRect(83, 262, 336, 316),
         {70, 420}},
        {"too tall for either side: the roomier way, shrunk",
         makeRect(300, 500, 100, 40),
         {320, 700},
         ui::kPopoverArrowUp | ui::kPopoverArrowDown,
         ui::kPopoverArrowDown,
         makeRect(182, 10, 336, 477),
         {350, 500}},
        {"the arrow keeps off the panel's corner",
         makeRect(0, 0, 4, 4),
         {200, 200},
         ui::kPopoverArrowAny,
         ui::kPopoverArrowUp,
         makeRect(10, 17, 216, 216),
         {35, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::PopoverLayout layout = Popover::layoutFor(c.anchor, c.content, screen, c.permitted);
        EXPECT_EQ(layout.direction, c.direction);
        EXPECT_EQ(layout.panel, c.panel);
        EXPECT_EQ(layout.arrowTip, c.tip);
        // The content size is what remains of the panel after any shrinking, not the size asked
        // for: the fourth row asks for a height of 700 and gets 477 - 16 = 461.
        EXPECT_EQ(layout.contentSize.width, c.panel.width() - 2 * Popover::kBorder);
        EXPECT_EQ(layout.contentSize.height, c.panel.height() - 2 * Popover::kBorder);
    }
}

// A page that records its appearance calls.
class RecordingPage : public ui::ViewController {
public:
    static Ref<RecordingPage> make() { return Ref<RecordingPage>(new RecordingPage); }
    void viewWillAppear(bool) override { calls.push_back("will appear"); }
    void viewDidAppear(bool) override { calls.push_back("did appear"); }
    void viewWillDisappear(bool) override { calls.push_back("will disappear"); }
    void viewDidDisappear(bool) override { calls.push_back("did disappear"); }
    // Tests compare the whole list, so a repeated, extra or misplaced call fails as surely as a
    // lacking one.
    std::vector<std::string> calls;

protected:
    // The frame's size matters: a popover with no content size of its own takes 320 × 480 from
    // here. The green of 0.8 comes out near 204 in a pixel, which the colour checks rely on.
    void loadView() override {
        setView(ui::View::viewWithFrame(makeRect(0, 0, 320, 480)).get());
        view()->setBackgroundColor(ui::Color::colorWithRed(0, 0.8f, 0, 1));
        button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(makeRect(10, 10, 100, 40));
        view()->addSubview(button.get());
    }

public:
    Ref<ui::Button> button;
};

// Serves as the popover's delegate and as the target of the buttons around it, so one list shows
// the order of calls across all of them.
class PopoverLog : public core::Object, public ui::PopoverDelegate {
public:
    // The question is logged before the answer is given, so a refusal leaves its line too.
    bool popoverControllerShouldDismissPopover(Popover*) override {
        lines.push_back("should dismiss");
        return allow;
    }
    void popoverControllerDidDismissPopover(Popover*) override { lines.push_back("did dismiss"); }
    void pressed() { lines.push_back("pressed below"); }
    void itemTapped() { lines.push_back("item"); }
    std::vector<std::string> lines;
    bool allow = true;
};

// A window filling the large screen, with a navigation controller whose root page offers the bar
// button and the view that popovers are anchored to.
struct LargeScreen {
    LargeScreen() : ui(options()) {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 768, 1024));
        window->setBackgroundColor(ui::Color::whiteColor());
        root = ui::ViewController::viewController();
        nav = ui::NavigationController::navigationControllerWithRootViewController(root.get());
        nav->view()->setFrame(window->bounds());
        window->addSubview(nav->view());
        // Being key from the start lets the tests check that the key window returns here once a
        // popover has gone.
        window->makeKeyAndVisible();
    }
    // Static because it runs in the constructor's initialiser list, before any member exists.
    static ui::testing::DriverOptions options() {
        ui::testing::DriverOptions o;
        o.screen = {768, 1024};
        return o;
    }
    // Declared first, so the driver is made before the window and controllers and destroyed after
    // them. The member shares its name with the namespace, but a name in front of :: is looked up
    // among namespaces and types only, so ui::Window still resolves.
    ui::testing::Driver ui;
    Ref<ui::Window> window;
    Ref<ui::ViewController> root;
    Ref<ui::NavigationController> nav;
};

TEST(Popover, FromABarButtonATouchOutsideDismissesItAndTellsTheDelegate) {
    LargeScreen s;
    Ref<PopoverLog> log(new PopoverLog);
    s.root->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle("Pick", ui::BarButtonItemStyle::Bordered, log.get(),
                                         core::CallSelector(&PopoverLog::itemTapped, "itemTapped"))
            .get());
    Ref<ui::Button> below = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // In the root view's coordinates, so the button sits lower in the window by however far the
    // root view starts below the window's top.
    below->setFrame(makeRect(20, 900, 200, 60));
    below->addTarget(log.get(), core::CallSelector(&PopoverLog::pressed, "pressed"),
                     ui::ControlEvent::TouchUpInside);
    s.root->view()->addSubview(below.get());
    s.ui.frame();

    Ref<RecordingPage> page = RecordingPage::make();
    // Watches the popover's lifetime without extending it; the inner block drops the only strong
    // reference the test holds.
    core::Weak<Popover> weak;
    {
        Ref<Popover> popover = Popover::popoverWithContentViewController(page.get());
        popover->setDelegate(log.get());
        ASSERT_TRUE(popover->presentPopoverFromBarButtonItem(s.root->navigationItem()->rightBarButtonItem(),
                                                             ui::kPopoverArrowAny, true));
        weak = core::Weak<Popover>(popover);
    }  // the opener lets go: the popover stays up
    ASSERT_TRUE(weak.lock());
    // A strong reference again for the checks below. It has to be dropped before the popover's end
    // can be observed.
    Ref<Popover> popover = weak.lock();
    // An animated presentation announces the start at once and the end only when the fade is over,
    // so the clock must move before "did appear" arrives.
    EXPECT_EQ(page->calls, std::vector<std::string>{"will appear"});
    s.ui.advance(Popover::kFadeDuration + 0.05);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"will appear", "did appear"}));
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), uint32_t(ui::kPopoverArrowUp));
    // The panel lives in a window other than the page's, and that window is key while the popover
    // is up.
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), popover->panelView()->window());

    // The page shows in the panel under the button, framed; the arrow points at the button.
    const gfx::Rect button = s.root->navigationItem()->rightBarButtonItem()->view()->convertRectToView(
        s.root->navigationItem()->rightBarButtonItem()->view()->bounds(), nullptr);
    // This frame takes in the arrow, so its top meets the button's bottom edge, whereas the panel
    // rectangle in the placement table starts 13 points lower.
    const gfx::Rect panel = popover->panelView()->frame();
    EXPECT_NEAR(panel.minY(), button.maxY(), 0.5);
    const gfx::Rect content = page->view()->convertRectToView(page->view()->bounds(), nullptr);
    EXPECT_EQ(content.size, (gfx::Size{320, 480}));
    // Pixels come from the last composed frame, so one is composed before they are read.
    s.ui.frame();
    const uint32_t inside = s.ui.pixel(content.midX(), content.midY());
    EXPECT_LT(channel(inside, 0), 10);
    EXPECT_GT(channel(inside, 1), 190);
    // Four points left of the content, the middle of the 8-point border.
    const uint32_t frame = s.ui.pixel(content.minX() - Popover::kBorder / 2, content.midY());
    EXPECT_LT(channel(frame, 0), 60);  // the dark frame, not the white page around it
    EXPECT_LT(channel(frame, 2), 90);
    // The arrow, between the button and the panel, as near the button's middle as the corner allows.
    const float tipX =
        std::min(button.midX(), panel.maxX() - Popover::kCornerRadius - Popover::kArrowBase / 2);
    // Eight points down lies within the 13-point gap, where only the arrow is dark.
    EXPECT_LT(channel(s.ui.pixel(tipX, button.maxY() + 8), 2), 90);
    const uint32_t arrow = s.ui.pixel(tipX, button.maxY() + 8);
    EXPECT_NE(s.ui.pixel(tipX + 20, button.maxY() + 8), arrow);  // beside it: what lies below,
    EXPECT_EQ(s.ui.pixel(tipX + 20, button.maxY() + 8), s.ui.pixel(100, button.maxY() + 8));  // as far away

    // Touches in the page and on the frame keep it.
    s.ui.tap({content.midX(), content.midY()});
    // Three points outside the content is still within the 8-point border, so it counts as inside
    // the popover.
    s.ui.tap({content.minX() - 3, content.midY()});
    s.ui.advance(0.5);
    EXPECT_TRUE(popover->isPopoverVisible());
    // An empty log means that the delegate was not even asked.
    EXPECT_TRUE(log->lines.empty());

    // A touch outside, over a button: asked, dismissed, told after the fade; the button never hears it.
    s.ui.tap({120, 960});
    EXPECT_EQ(log->lines, std::vector<std::string>{"should dismiss"});
    // The popover stops counting as visible as soon as the dismissal starts, while "did dismiss"
    // waits for the fade.
    EXPECT_FALSE(popover->isPopoverVisible());
    s.ui.advance(Popover::kFadeDuration + 0.05);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"should dismiss", "did dismiss"}));
    EXPECT_EQ(page->calls,
              (std::vector<std::string>{"will appear", "did appear", "will disappear", "did disappear"}));
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), s.window.get());
    EXPECT_EQ(page->view()->window(), nullptr);
    // The test's own reference goes first; otherwise the weak one could not show whether anything
    // else still holds the popover.
    popover = nullptr;
    EXPECT_FALSE(weak.lock());  // its window let go of it

    // The screen is as before: the next tap reaches the button.
    s.ui.advance(0.5);
    EXPECT_EQ(ui::Application::sharedApplication().hitTest({120, 960}), below.get());
    s.ui.tap({120, 960});
    EXPECT_EQ(log->lines.back(), "pressed below");
}

TEST(Popover, TheDelegateMayRefuseAndTheProgramsOwnDismissalTellsNothing) {
    // Both messages are registered before the calls that log them, at the end of this test. The
    // null page there has no expected message.
    core::testing::expectLog("the anchor view is in no window");
    core::testing::expectLog("no arrow direction permitted");
    LargeScreen s;
    Ref<PopoverLog> log(new PopoverLog);
    log->allow = false;
    Ref<RecordingPage> page = RecordingPage::make();
    Ref<Popover> popover = Popover::popoverWithContentViewController(page.get());
    popover->setDelegate(log.get());
    // Takes precedence over the page's own 320 × 480, as the bounds check after the presentation
    // shows.
    popover->setPopoverContentSize({300, 200});
    // Without animation both appearance calls are made before this returns, so the clock need not
    // move.
    ASSERT_TRUE(popover->presentPopoverFromRect(makeRect(300, 600, 100, 50), s.root->view(),
                                                ui::kPopoverArrowDown, false));
    EXPECT_EQ(page->calls, (std::vector<std::string>{"will appear", "did appear"}));
    EXPECT_EQ(page->view()->bounds().size, (gfx::Size{300, 200}));
    // Far from the panel, which stands above the anchor around x 350. The delegate is asked once
    // and its refusal keeps the popover up.
    s.ui.tap({20, 20});
    s.ui.advance(0.5);
    EXPECT_EQ(log->lines, std::vector<std::string>{"should dismiss"});
    EXPECT_TRUE(popover->isPopoverVisible());

    // The delegate still refuses, but the program's own call does not ask it, and without a fade
    // the popover is gone on return.
    popover->dismissPopoverAnimated(false);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(log->lines, std::vector<std::string>{"should dismiss"});
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), s.window.get());

    // Refusals: an anchor in no window, no permitted direction, no page.
    Ref<ui::View> loose = ui::View::viewWithFrame(makeRect(0, 0, 10, 10));
    // The same popover is presented again after its dismissal; a refused presentation returns
    // false and leaves the reason in the log.
    EXPECT_FALSE(popover->presentPopoverFromRect(loose->bounds(), loose.get(), ui::kPopoverArrowAny, false));
    EXPECT_FALSE(popover->presentPopoverFromRect(makeRect(0, 0, 10, 10), s.root->view(), 0, false));
    EXPECT_EQ(Popover::popoverWithContentViewController(nullptr), nullptr);
}

TEST(Popover, FoundByNameInTheClassRegistry) {
    const ui::ClassRegistry::ClassInfo* info = ui::ClassRegistry::shared().find("Popover");
    ASSERT_NE(info, nullptr);
    // The registry makes a bare object, known only as core::Object; the page is given in a second
    // step through initWithContentViewController.
    Ref<core::Object> made = info->make();
    auto* popover = dynamic_cast<Popover*>(made.get());
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->initWithContentViewController(ui::ViewController::viewController().get()));
    EXPECT_NE(popover->contentViewController(), nullptr);
}

}  // namespace
