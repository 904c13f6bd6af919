// Navigation stacks: appearance and delegate order through push, pop and
// modal presentation; the 0.35-s slide stepped on the clock; a change
// during a slide; refusals; back titles and the bar's items; bar-button
// items; and the table page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/animation/AnimationEngine.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using ui::NavigationController;
using ui::ViewController;
using Calls = std::vector<std::string>;

namespace {

// Where pages and the delegate write their calls by way of record(). The fixture points it at its
// own list in SetUp and clears it in TearDown, so a call made outside that span is dropped and not
// written to a list that may be gone.
Calls* gNavigationCalls = nullptr;

void record(const std::string& what) {
    if (gNavigationCalls) gNavigationCalls->push_back(what);
}

class Page : public ViewController {
public:
    // The name labels entries in the call log, the title is what the bar shows. An empty title is
    // not passed to setTitle at all, so such a page keeps its default title; the tests use this to
    // get a "Back" button over an untitled page.
    static Ref<Page> make(std::string name, std::string title = {}) {
        Ref<Page> page(new Page);
        page->name = std::move(name);
        if (!title.empty()) page->setTitle(std::move(title));
        return page;
    }
    void viewDidLoad() override { record(name + ".didLoad"); }
    // The four appearance overrides replace the base versions without calling them, and the
    // trailing "+" stands for the animated flag. An expected list therefore checks order and flag
    // together: "b.willAppear" and "b.willAppear+" do not match.
    void viewWillAppear(bool a) override { record(name + ".willAppear" + (a ? "+" : "")); }
    void viewDidAppear(bool a) override { record(name + ".didAppear" + (a ? "+" : "")); }
    void viewWillDisappear(bool a) override { record(name + ".willDisappear" + (a ? "+" : "")); }
    void viewDidDisappear(bool a) override { record(name + ".didDisappear" + (a ? "+" : "")); }
    std::string name;
};

// Both callbacks cast the controller to Page without a check, so a stack watched by this delegate
// must hold nothing but Page objects. A plain ViewController there would be undefined behaviour.
class Watcher : public core::Object, public ui::NavigationControllerDelegate {
public:
    void navigationControllerWillShowViewController(NavigationController*, ViewController* c, bool) override {
        record("willShow " + static_cast<Page*>(c)->name);
    }
    void navigationControllerDidShowViewController(NavigationController* nav, ViewController* c,
                                                   bool) override {
        record("didShow " + static_cast<Page*>(c)->name);
        // The hook runs after the entry is recorded, so whatever it causes is logged behind the
        // "didShow". It may change the stack from inside the callback, which is how the bar test
        // gets a re-entrant request.
        if (onDidShow) onDidShow(*nav);
    }
    std::function<void(NavigationController&)> onDidShow;
};

class Target : public core::Object {
public:
    void pressed(core::Object* sender) {
        ++presses;
        lastSender = sender;
    }
    int presses = 0;
    // Kept for comparing identity, not for use: it is a raw pointer and does not keep the sender
    // alive.
    core::Object* lastSender = nullptr;
};

// A stack rooted at page "a" in a shown window, on a manual clock; `calls`
// gathers the pages' and the delegate's calls.
class UiNavigation : public ::testing::Test {
protected:
    // The frame timer and the animation engine are shared by the whole process, so the timer is
    // ticked until it disarms before anything is built. The log is hooked up before the window
    // exists, and the window is shown before the stack's view is added, so that adding it yields
    // the root page's first appearance calls in the log.
    void SetUp() override {
        while (ui::FrameTimer::shared().isArmed()) ui::FrameTimer::shared().tick();
        gNavigationCalls = &calls;
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->setHidden(false);
        a = Page::make("a", "Scores");
        nav = NavigationController::navigationControllerWithRootViewController(a.get());
        nav->setDelegate(watcher.get());
        // These sizes give the frames expected further down. The stack is 320 by 460; with a bar
        // 44 high, a page starts at y 44 and is 460 − 44 = 416 high, and with the bar hidden it
        // gets the full 460.
        nav->view()->setFrame(gfx::makeRect(0, 20, 320, 460));
        window->addSubview(nav->view());
    }
    void TearDown() override {
        // One second outlasts a 0.35-s slide, so pending completions run while the pages and the
        // log are still there. Clearing the log pointer first would drop what they record, and
        // skipping the step could leave animations in the shared engine for the next test.
        step(1);
        gNavigationCalls = nullptr;
    }
    // Moves time in a fixed order: the clock, then the engine at the new time, then the
    // completions of what has ended. Without the last call a slide could reach its end while the
    // did-calls and the clean-up that hang on its completion were still waiting.
    void step(double seconds) {
        clock.advance(seconds);
        ui::AnimationEngine::shared().advance(core::clockNow());
        ui::AnimationEngine::shared().runCompletions();
    }
    // The pages' views in the stack's view, bottom to top (the bar left out).
    Calls pagesShown() const {
        Calls names;
        for (const auto& v : nav->view()->subviews())
            for (Page* p : {a.get(), b.get(), c.get()})
                if (p && p->isViewLoaded() && p->view() == v.get()) names.push_back(p->name);
        return names;
    }

    // Declared first, so it is constructed before the other members and destroyed after them; the
    // window and the stack live wholly within the manual clock's lifetime.
    core::ManualClock clock{50.0};
    Calls calls;
    Ref<ui::Window> window;
    Ref<Watcher> watcher{new Watcher};
    // Pages b and c have no title, unlike a, whose title is "Scores". Tests that expect the "Back"
    // wording over c depend on that.
    Ref<Page> a, b = Page::make("b"), c = Page::make("c");
    Ref<NavigationController> nav;
};

TEST_F(UiNavigation, PushAndPopSendAppearanceAndDelegateCallsInOrder) {
    EXPECT_EQ(calls, (Calls{"a.didLoad", "a.willAppear", "a.didAppear"}));  // entering the window
    calls.clear();
    nav->pushViewController(b.get(), false);
    // The will-calls go to the outgoing page first, then the incoming one, then the delegate, and
    // the did-calls repeat that order. Without animation the whole sequence is over when the push
    // returns, so no step() is needed.
    EXPECT_EQ(calls, (Calls{"b.didLoad", "a.willDisappear", "b.willAppear", "willShow b", "a.didDisappear",
                            "b.didAppear", "didShow b"}));
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(pagesShown(), (Calls{"b"}));
    EXPECT_EQ(b->view()->frame(), gfx::makeRect(0, 44, 320, 416));
    calls.clear();
    // The popped page is handed back to the caller. The fixture holds its own reference to b as
    // well, which is why the same page, with its view loaded, can be pushed again below.
    EXPECT_EQ(nav->popViewControllerAnimated(false), b);
    EXPECT_EQ(calls, (Calls{"b.willDisappear", "a.willAppear", "willShow a", "b.didDisappear", "a.didAppear",
                            "didShow a"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    calls.clear();
    nav->pushViewController(b.get(), false);  // the view stays loaded: no second didLoad
    // Looking at the first entry is enough: in the first push "b.didLoad" led the list, so a
    // second load would show up here in place of "a.willDisappear".
    EXPECT_EQ(calls.front(), "a.willDisappear");

    // Leaving the window tells the top page once; a second removal says nothing.
    calls.clear();
    // The fixture's reference keeps the stack alive while its view is out of the window. Only b,
    // the top page, hears of the removal and the return; a, lying below it, gets nothing, and
    // neither does the delegate, since the stack itself has not changed.
    nav->view()->removeFromSuperview();
    window->addSubview(nav->view());
    EXPECT_EQ(calls, (Calls{"b.willDisappear", "b.didDisappear", "b.willAppear", "b.didAppear"}));
}

TEST_F(UiNavigation, AnimatedPushAndPopSlideOnTheClockAndFinishWhenTheSlideStops) {
    calls.clear();
    nav->pushViewController(b.get(), true);
    // At the start of a slide only the first half of the sequence has been sent. The did-calls
    // wait for the slide to stop, and the two halves are compared separately for that reason.
    EXPECT_EQ(calls, (Calls{"b.didLoad", "a.willDisappear+", "b.willAppear+", "willShow b"}));
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_EQ(b->view()->frame().origin.x, 0);  // the model is in place at once
    // Half of the 0.35-s slide. The frame already holds the final position, so the place on the
    // way has to be read from presentation().
    step(0.175);
    const float bx = b->view()->presentation().center.x, ax = a->view()->presentation().center.x;
    // A 320-wide page at rest has its centre at 160, and one width further right at 480. The
    // bounds 170 and 470 lie 10 inside those ends, so b must have left its start and not yet
    // arrived, whatever the easing curve gives in between.
    EXPECT_GT(bx, 170);  // coming in from the right
    EXPECT_LT(bx, 470);
    EXPECT_LT(ax, 150);  // going out to the left
    EXPECT_GT(ax, -160);
    EXPECT_EQ(pagesShown(), (Calls{"a", "b"}));
    // 0.175 + 0.18 = 0.355 s, just past the 0.35-s slide, so this step is the one that ends it:
    // the outgoing view is taken out and the did-calls are sent.
    step(0.18);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(pagesShown(), (Calls{"b"}));
    EXPECT_EQ(calls, (Calls{"b.didLoad", "a.willDisappear+", "b.willAppear+", "willShow b", "a.didDisappear+",
                            "b.didAppear+", "didShow b"}));
    EXPECT_EQ(a->view()->frame(), gfx::makeRect(0, 44, 320, 416));  // back in place for a later pop

    calls.clear();
    nav->popViewControllerAnimated(true);
    step(0.175);
    EXPECT_LT(a->view()->presentation().center.x, 160);  // coming back from the left
    EXPECT_GT(b->view()->presentation().center.x, 160);  // leaving to the right
    // The popped page keeps its link to the stack while its view is still sliding out; the link is
    // dropped together with the did-calls, as the check after the next step shows.
    EXPECT_EQ(b->navigationController(), nav.get());     // until the slide ends
    step(0.18);
    EXPECT_EQ(pagesShown(), (Calls{"a"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(calls, (Calls{"b.willDisappear+", "a.willAppear+", "willShow a", "b.didDisappear+",
                            "a.didAppear+", "didShow a"}));
}

TEST_F(UiNavigation, AChangeDuringASlideFinishesItFirst) {
    calls.clear();
    nav->pushViewController(b.get(), true);
    step(0.1);
    nav->pushViewController(c.get(), true);
    // Only 0.1 s has passed, so it is the second push and not the clock that ends b's slide. Its
    // did-calls must all come before "c.didLoad"; otherwise b would be told it will disappear
    // before it was told it did appear.
    EXPECT_EQ(calls, (Calls{"b.didLoad", "a.willDisappear+", "b.willAppear+", "willShow b", "a.didDisappear+",
                            "b.didAppear+", "didShow b", "c.didLoad", "b.willDisappear+", "c.willAppear+",
                            "willShow c"}));
    EXPECT_EQ(pagesShown(), (Calls{"b", "c"}));
    step(0.1);
    // Pop to the root in mid-slide: c's push ends, then everything above a goes.
    calls.clear();
    // The removed pages come back in stack order, lowest first: b, then c. They are held in a
    // vector of references, so they outlive their removal from the stack.
    const std::vector<Ref<ViewController>> popped = nav->popToRootViewControllerAnimated(true);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(popped[1], c);
    EXPECT_EQ(b->navigationController(), nullptr);  // never shown again: let go at once
    // c's interrupted push is finished first, which accounts for the first three entries. After
    // that only c and a take part in the slide; b, hidden between them, gets no calls for the pop.
    EXPECT_EQ(calls, (Calls{"b.didDisappear+", "c.didAppear+", "didShow c", "c.willDisappear+",
                            "a.willAppear+", "willShow a"}));
    step(0.4);
    EXPECT_EQ(calls.back(), "didShow a");
    EXPECT_EQ(pagesShown(), (Calls{"a"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The bar keeps one item for each page on the stack, so after popping to the root its list
    // must have shrunk along with the stack.
    EXPECT_EQ(nav->navigationBar()->items().size(), 1u);
    step(1);  // the stopped slides' late completions change nothing
    EXPECT_EQ(calls.back(), "didShow a");
}

TEST_F(UiNavigation, RefusedChangesLeaveTheStackAsItWas) {
    core::LogCapture log{"refused to push a null page", "already on the stack", "not on the stack",
                         "null page", "page twice"};
    // A copy of the stack as references, so the comparison after each case is by page identity and
    // order, not just by size.
    const std::vector<Ref<ViewController>> before = nav->viewControllers();
    calls.clear();
    struct Case {
        const char* what;
        std::function<void()> change;
        // Null where no message is looked for: popping the root is refused by returning null. Such
        // a case does not check that the log stayed silent.
        const char* logged;
    };
    const Case cases[] = {
        {"push null", [&] { nav->pushViewController(nullptr, true); }, "refused to push a null page"},
        {"push a page already there", [&] { nav->pushViewController(a.get(), false); },
         "already on the stack"},
        {"pop the root", [&] { EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr); }, nullptr},
        {"pop to a stranger", [&] { EXPECT_TRUE(nav->popToViewController(c.get(), true).empty()); },
         "not on the stack"},
        {"a stack with null",
         [&] {
             // One bad entry refuses the whole list. The valid page b is not installed either, as
             // the comparison with the old stack shows.
             nav->setViewControllers({b, nullptr});
         },
         "null page"},
        {"a stack with a page twice",
         [&] {
             nav->setViewControllers({b, b});
         },
         "page twice"},
    };
    for (const Case& k : cases) {
        k.change();
        EXPECT_EQ(nav->viewControllers(), before) << k.what;
        if (k.logged) {
            EXPECT_TRUE(log.contains(k.logged)) << k.what;
        }
    }
    // A refusal must be decided before anything is sent: no page is loaded, told to appear or
    // disappear, or announced to the delegate, even where the change asked for animation.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(nav->isTransitioning());
}

TEST_F(UiNavigation, SettingTheStackShowsTheNewTopAndLetsTheOthersGo) {
    nav->pushViewController(b.get(), false);
    calls.clear();
    // The old stack is a, b and the new one c, a. The new top was already there, so the calls
    // match a pop from b to a, although c has been put in underneath.
    nav->setViewControllers({c, a}, false);  // a was on the stack: shown as a pop
    EXPECT_EQ(calls, (Calls{"b.willDisappear", "a.willAppear", "willShow a", "b.didDisappear", "a.didAppear",
                            "didShow a"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(c->navigationController(), nav.get());
    EXPECT_FALSE(c->isViewLoaded());                                              // below the top: not loaded
    EXPECT_EQ(nav->navigationBar()->backButton()->titleLabel()->text(), "Back");  // c has no title
    // c now becomes the top and is loaded and shown for the first time, although it was never
    // pushed.
    EXPECT_EQ(nav->popViewControllerAnimated(false), a);
    EXPECT_EQ(pagesShown(), (Calls{"c"}));
}

TEST_F(UiNavigation, AModalOverTheStackSendsEachCallOnce) {
    nav->pushViewController(b.get(), false);
    Ref<Page> m = Page::make("m");
    calls.clear();
    nav->presentModalViewController(m.get(), false);
    // The stack presents the modal, but the appearance calls reach its top page b, once each. The
    // order differs from a push: the incoming page hears its will-call and did-call before the
    // page it covers. The delegate gets nothing, since the stack is unchanged.
    EXPECT_EQ(calls,
              (Calls{"m.didLoad", "m.willAppear", "b.willDisappear", "m.didAppear", "b.didDisappear"}));
    calls.clear();
    nav->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(calls, (Calls{"m.willDisappear", "b.willAppear", "m.didDisappear", "b.didAppear"}));
    EXPECT_EQ(nav->view()->superview(), window.get());
}

// A modal dismissed while it still slides in goes once it is in (a quick
// "Continue" on a screen that is just arriving must not leave it up); a
// second dismiss while it slides out changes nothing.
TEST_F(UiNavigation, AModalDismissedWhileSlidingInGoesOnceItIsIn) {
    Ref<Page> m = Page::make("m");  // calls made for an animated change end in "+"
    nav->presentModalViewController(m.get(), true);
    ASSERT_TRUE(nav->isSlidingModal());
    step(0.1);
    calls.clear();
    // The request is remembered, not carried out: m stays the modal controller and nothing is
    // logged until the slide in has ended.
    nav->dismissModalViewControllerAnimated(true);
    EXPECT_EQ(nav->modalViewController(), m.get()) << "still sliding in";
    step(0.3);
    // 0.1 + 0.3 = 0.4 s is enough to end the slide in. m gets its did-appear before the
    // will-disappear of the waiting dismissal, so the calls stay paired, and the slide out starts
    // within the same step.
    EXPECT_EQ(calls, (Calls{"m.didAppear+", "a.didDisappear+", "m.willDisappear+", "a.willAppear+"}));
    EXPECT_TRUE(nav->isSlidingModal()) << "sliding out";
    // This second dismissal falls in the slide out. Were it to count, the final list would hold a
    // second pair of will-calls.
    nav->dismissModalViewControllerAnimated(true);
    step(0.4);
    EXPECT_EQ(nav->modalViewController(), nullptr);
    EXPECT_EQ(m->view()->superview(), nullptr);
    EXPECT_EQ(nav->view()->superview(), window.get());
    EXPECT_EQ(calls, (Calls{"m.didAppear+", "a.didDisappear+", "m.willDisappear+", "a.willAppear+",
                            "m.didDisappear+", "a.didAppear+"}));
}

// A short title stays centred on the bar; one that the centred box would
// cut takes the whole room right of the back button.
TEST_F(UiNavigation, ALongTitleTakesTheRoomBesideTheBackButton) {
    ui::NavigationBar* bar = nav->navigationBar();
    for (const bool longTitle : {false, true}) {
        SCOPED_TRACE(longTitle ? "long" : "short");
        Ref<Page> below = Page::make("below", "High Scores");
        Ref<Page> top = Page::make("top", longTitle ? "Who's Playing Today" : "Hi");
        nav->setViewControllers({below, top}, false);
        // Titles and buttons are placed during layout, so it has to be forced before the frames
        // are read.
        bar->layoutIfNeeded();
        ASSERT_NE(bar->backButton(), nullptr);
        const gfx::Rect title = bar->titleLabel()->frame();
        const float backEnd = bar->backButton()->frame().maxX();
        if (longTitle) {
            EXPECT_GE(title.minX(), backEnd);
            // The bar is 320 wide, so a centred title has its middle at 160. The extra half point
            // keeps rounding from passing as a shift to the right.
            EXPECT_GT(title.minX() + title.width() / 2, 160.5f) << "the room right of centre is used";
        } else {
            EXPECT_FLOAT_EQ(title.minX() + title.width() / 2, 160) << "centred on the bar";
        }
    }
}

// A back title that would leave the page's title no room to show whole
// (even shrunk) reads "Back"; one that leaves room stays.
TEST_F(UiNavigation, ABackTitleThatCrowdsTheTitleOutReadsBack) {
    ui::NavigationBar* bar = nav->navigationBar();
    // Each row gives the title below, the title on top and the back wording expected. The first
    // two rows share the long back title, so the page's own title decides between them; in the
    // third, "Scores" is short enough to stay beside a long title.
    const struct {
        const char* below;
        const char* title;
        const char* back;
    } cases[] = {
        {"Player 2's Profile", "Change Profile Picture", "Back"},
        {"Player 2's Profile", "Picture", "Player 2's Profile"},
        {"Scores", "Your Profile Picture", "Scores"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Ref<Page> below = Page::make("below", c.below), top = Page::make("top", c.title);
        // The item on the right takes room as well, so the title is squeezed from both sides.
        top->navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::itemWithSystemItem(ui::BarButtonSystemItem::Refresh, nullptr, {}).get());
        nav->setViewControllers({below, top}, false);
        bar->layoutIfNeeded();
        ASSERT_NE(bar->backButton(), nullptr);
        EXPECT_EQ(bar->backButton()->titleLabel()->text(), c.back);
        const ui::Label* title = bar->titleLabel();
        // The label may draw its text in a smaller font than its own. Measuring with the font it
        // picks for its width tells whether the text as drawn fits, not whether it would at full
        // size.
        const Ref<gfx::SystemFont> drawn = title->fontFittingWidth(title->bounds().size.width);
        EXPECT_LE(gfx::sizeWithFont(title->text(), drawn.get()).width, title->bounds().size.width)
            << "the title shows whole";
    }
}

TEST_F(UiNavigation, TheBarShowsTitlesBackButtonsAndItems) {
    ui::NavigationBar* bar = nav->navigationBar();
    EXPECT_EQ(bar->frame(), gfx::makeRect(0, 0, 320, 44));
    EXPECT_EQ(bar->backButton(), nullptr);  // the root has none
    EXPECT_EQ(bar->titleLabel()->text(), "Scores");

    struct Case {
        const char* what;
        std::function<void(Page& below, Page& top)> set;
        const char* back;  // null: no back button
    };
    const Case cases[] = {
        {"the title of the page below", [](Page&, Page&) {}, "Scores"},
        {"the back item's title",
         [](Page& below, Page&) {
             below.navigationItem()->setBackBarButtonItem(
                 ui::BarButtonItem::itemWithTitle("Top", ui::BarButtonItemStyle::Bordered, nullptr, {})
                     .get());
         },
         "Top"},
        {"Back for an untitled page", [](Page& below, Page&) { below.setTitle(""); }, "Back"},
        {"hidden", [](Page&, Page& top) { top.navigationItem()->setHidesBackButton(true); }, nullptr},
        {"a left item instead",
         [](Page&, Page& top) {
             top.navigationItem()->setLeftBarButtonItem(
                 ui::BarButtonItem::itemWithSystemItem(ui::BarButtonSystemItem::Cancel, nullptr, {}).get());
         },
         nullptr},
    };
    for (const Case& k : cases) {
        Ref<Page> below = Page::make("below", "Scores"), top = Page::make("top", "Detail");
        nav->setViewControllers({below, top}, false);
        // The change is made after the stack is on show, and no layout is forced, so the bar has
        // to follow a page's item while displaying it. New pages for each case keep one case's
        // settings out of the next.
        k.set(*below, *top);
        if (k.back) {
            ASSERT_NE(bar->backButton(), nullptr) << k.what;
            EXPECT_EQ(bar->backButton()->titleLabel()->text(), k.back) << k.what;
            EXPECT_EQ(bar->backButton()->superview(), bar) << k.what;
        } else {
            EXPECT_EQ(bar->backButton(), nullptr) << k.what;
        }
        EXPECT_EQ(bar->titleLabel()->text(), "Detail") << k.what;
    }
    // The left item shows at the left, its words from the system item.
    auto* left = static_cast<ui::Button*>(bar->shownLeftView());
    // Depends on the order of the cases: the last one set the Cancel item, and its stack is still
    // showing. A case added after it would break this check.
    EXPECT_EQ(left->titleLabel()->text(), "Cancel");
    EXPECT_EQ(left->frame().origin.x, ui::NavigationBar::kEdgeMargin);

    // A title view takes the title's place, centred; a right item goes right.
    Ref<ui::View> titleView = ui::View::viewWithFrame(gfx::makeRect(0, 0, 100, 30));
    ViewController* top = nav->topViewController();
    top->navigationItem()->setTitleView(titleView.get());
    top->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithSystemItem(ui::BarButtonSystemItem::Done, nullptr, {}).get());
    EXPECT_EQ(bar->shownTitleView(), titleView.get());
    EXPECT_EQ(bar->titleLabel()->superview(), nullptr);
    // Centred both ways in the 320 by 44 bar: (320 − 100) / 2 = 110 and (44 − 30) / 2 = 7. The
    // view keeps its own size.
    EXPECT_EQ(titleView->frame(), gfx::makeRect(110, 7, 100, 30));
    ui::View* right = bar->shownRightView();
    EXPECT_FLOAT_EQ(right->frame().origin.x + right->frame().size.width,
                    320 - ui::NavigationBar::kEdgeMargin);

    // The back button pops.
    nav->setViewControllers({a, b}, false);
    bar->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The button's pop runs as a slide, and 0.4 s is enough to finish it.
    step(0.4);
    EXPECT_EQ(nav->topViewController(), a.get());
}

TEST_F(UiNavigation, TheBarKeepsABackgroundBehindItsItemsAndTakesStyleAndTint) {
    ui::NavigationBar* bar = nav->navigationBar();
    Ref<ui::View> background = ui::View::viewWithFrame(bar->bounds());
    bar->addSubview(background.get());
    // A view added by someone else, put at the very back. The push and the pop that follow make
    // the bar replace its own items, and in doing so it must neither remove this view nor change
    // its place at the bottom.
    bar->sendSubviewToBack(background.get());
    nav->pushViewController(b.get(), false);
    b->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle("Edit", ui::BarButtonItemStyle::Plain, nullptr, {}).get());
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(bar->subviews().front(), background);
    EXPECT_EQ(background->superview(), bar);

    // Style and tint colour the bar; the tint wins while set.
    const ui::Color tint = ui::Color::colorWithRed(0.1f, 0.3f, 0.2f, 1);
    bar->setBarStyle(ui::BarStyle::Black);
    EXPECT_EQ(bar->backgroundColor(), ui::Color::colorWithWhite(0, 1));
    bar->setTintColor(tint);
    EXPECT_EQ(bar->backgroundColor(), tint);
    bar->setBarStyle(ui::BarStyle(9));  // out of range: the last style
    EXPECT_EQ(bar->barStyle(), ui::BarStyle::BlackTranslucent);
    // A style set while a tint is in force is stored but does not show. It comes through once the
    // tint is cleared: half-transparent black, and with it a bar that is no longer opaque.
    EXPECT_EQ(bar->backgroundColor(), tint);
    bar->setTintColor(std::nullopt);
    EXPECT_EQ(bar->backgroundColor(), ui::Color::colorWithWhite(0, 0.5f));
    EXPECT_FALSE(bar->isOpaque());
}

TEST_F(UiNavigation, TheBarHidesWithASlideAndThePageTakesItsPlace) {
    ui::NavigationBar* bar = nav->navigationBar();
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The page's frame takes the full height at once, while the bar still has its slide ahead.
    EXPECT_EQ(a->view()->frame(), gfx::makeRect(0, 0, 320, 460));
    step(0.2);
    EXPECT_FALSE(bar->isHidden());  // still sliding up
    // At rest the 44-high bar has its centre at 22, so a smaller value means it is on its way up.
    // It is marked hidden only when the slide is over, since a hidden view would vanish at once.
    EXPECT_LT(bar->presentation().center.y, 22);
    step(0.2);
    EXPECT_TRUE(bar->isHidden());
    nav->pushViewController(b.get(), false);
    EXPECT_EQ(b->view()->frame(), gfx::makeRect(0, 0, 320, 460));
    nav->setNavigationBarHidden(false, false);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->frame(), gfx::makeRect(0, 0, 320, 44));
    EXPECT_EQ(b->view()->frame(), gfx::makeRect(0, 44, 320, 416));
}

// Setting the bar finishes a pending slide first; the did-show that comes
// then may set the bar itself (a framed stack does), and the call's own
// request comes after it: the bar ends as the stack says, whatever the order.
TEST_F(UiNavigation, TheBarSetDuringASlideEndsAsTheStackSays) {
    const struct {
        const char* what;
        bool delegateHides, callHides;
    } cases[] = {{"the delegate shows it, the call hides it", false, true},
                 {"the delegate hides it, the call shows it", true, false},
                 {"both hide it", true, true}};
    ui::NavigationBar* bar = nav->navigationBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nav->popToRootViewControllerAnimated(false);
        // Starts from the opposite of what the call will ask for, so that the call is a real
        // change in each case.
        nav->setNavigationBarHidden(!c.callHides, false);
        nav->pushViewController(b.get(), true);
        step(0.1);
        // Runs inside the setNavigationBarHidden call below: that call ends b's slide, the
        // "didShow" brings control here, and the bar is set before the outer call applies its own
        // value. In the first case the hook shows the bar and the outer call then hides it.
        watcher->onDidShow = [&](NavigationController& stack) {
            stack.setNavigationBarHidden(c.delegateHides, false);
        };
        nav->setNavigationBarHidden(c.callHides, false);
        // Cleared before the next round, whose pop to the root also reports a "didShow"; the hook
        // would otherwise run again, holding a reference to a case that is over.
        watcher->onDidShow = nullptr;
        EXPECT_EQ(nav->isNavigationBarHidden(), c.callHides) << "the call's request is the last";
        // Compares the stack's flag with the bar's real state. If the nested request and the outer
        // one were mixed up, the two could disagree, and the page's frame would fit only one of
        // them.
        EXPECT_EQ(bar->isHidden(), nav->isNavigationBarHidden());
        EXPECT_EQ(b->view()->frame(),
                  c.callHides ? gfx::makeRect(0, 0, 320, 460) : gfx::makeRect(0, 44, 320, 416));
        step(1);
    }
}

TEST(BarButtonItem, SystemItemsStylesAndTheAction) {
    struct Case {
        ui::BarButtonSystemItem item;
        const char* title;
        ui::BarButtonItemStyle style;
    };
    const Case cases[] = {
        {ui::BarButtonSystemItem::Done, "Done", ui::BarButtonItemStyle::Done},
        {ui::BarButtonSystemItem::Cancel, "Cancel", ui::BarButtonItemStyle::Bordered},
        {ui::BarButtonSystemItem::Edit, "Edit", ui::BarButtonItemStyle::Bordered},
        {ui::BarButtonSystemItem::Add, "+", ui::BarButtonItemStyle::Bordered},
        {ui::BarButtonSystemItem::Compose, "Compose", ui::BarButtonItemStyle::Bordered},
        {ui::BarButtonSystemItem::Refresh, "Refresh", ui::BarButtonItemStyle::Bordered},
    };
    for (const Case& k : cases) {
        Ref<ui::BarButtonItem> item = ui::BarButtonItem::itemWithSystemItem(k.item, nullptr, {});
        EXPECT_EQ(item->displayTitle(), k.title);
        EXPECT_EQ(item->style(), k.style) << k.title;
        // The item builds its own button when given no custom view, and the title must reach that
        // button's label as well as displayTitle().
        auto* button = dynamic_cast<ui::Button*>(item->view());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->titleLabel()->text(), k.title);
        EXPECT_EQ(button->frame().size.height, ui::BarButtonItem::kButtonHeight);
    }

    Ref<Target> target(new Target);
    Ref<ui::BarButtonItem> item = ui::BarButtonItem::itemWithTitle(
        "Send", ui::BarButtonItemStyle(7), target.get(), core::SenderSelector(&Target::pressed, "pressed"));
    EXPECT_EQ(item->style(), ui::BarButtonItemStyle::Done);  // out of range: clamped to 0–2
    auto* button = static_cast<ui::Button*>(item->view());
    // A tap goes from the button to the item, and the item calls the target with itself as the
    // sender.
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(target->presses, 1);
    EXPECT_EQ(target->lastSender, item.get());  // the item, not its button
    item->setEnabled(false);
    // Disabling reaches the button that already exists, and sendAction() checks the state too, so
    // calling it directly does not get round it: the count stays at 1.
    EXPECT_FALSE(button->isEnabled());
    item->sendAction();
    EXPECT_EQ(target->presses, 1);
    item->setEnabled(true);
    target = nullptr;  // a gone target is skipped
    // There is nothing left to count here; the check is that the call returns without touching the
    // released target.
    item->sendAction();

    Ref<ui::View> custom = ui::View::viewWithFrame(gfx::makeRect(0, 0, 60, 30));
    EXPECT_EQ(ui::BarButtonItem::itemWithCustomView(custom.get())->view(), custom.get());
}

// A page over a table whose rows the test changes.
class ScoresPage : public ui::TableViewController {
public:
    static Ref<ScoresPage> make(ui::TableViewStyle style) {
        return core::makeInitialised(new ScoresPage, [&](ScoresPage& p) { return p.initWithStyle(style); });
    }
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return rows; }
    // Changing this does not tell the table. The table goes on reporting the count it last read
    // until it is reloaded, and the next test makes use of that.
    int rows = 0;
};

TEST(TableViewController, OwnsItsTableUntilAContainerTakesItsPlace) {
    Ref<ScoresPage> page = ScoresPage::make(ui::TableViewStyle::Grouped);
    ui::TableView* table = page->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(table->dataSource(), page.get());
    EXPECT_EQ(table->tableDelegate(), page.get());

    // Rows that came before the first appearance show once it comes.
    page->rows = 5;
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    page->viewWillAppear(false);
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    // Gives the next appearance something to clear. The row lies within the 5 that the table knows
    // by now.
    table->selectRowAtIndexPath({0, 2}, false, ui::TableViewScrollPosition::None);
    page->rows = 7;
    page->viewWillAppear(false);  // later appearances only deselect
    // Still 5 although the page now says 7: a later appearance does not reload, so a page whose
    // data changed has to reload the table itself.
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_FALSE(table->indexPathForSelectedRow());

    Ref<ui::View> container = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 460));
    container->addSubview(table);
    page->setView(container.get());
    // The page's view is now the plain container. The table inside it is not searched for, so
    // tableView() gives null.
    EXPECT_EQ(page->tableView(), nullptr);
}

TEST(NavigationClasses, InterfaceFilesNameThemWithTheirProperties) {
    ui::ClassRegistry registry;
    // The local registry starts without these classes, so they have to be registered before the
    // layout is loaded or the class names in it could not be resolved.
    ui::registerUiClasses(registry);
    auto objects = ui::Layout::loadOrThrow("Stack.layout", R"(<layout version="1">
  <object id="stack" class="NavigationController"/>
  <object id="list" class="TableViewController" style="grouped" title="Scores"/>
  <object id="item" class="NavigationItem" title="Maps" hidesBackButton="true">
    <object role="rightBarButtonItem" class="BarButtonItem" systemItem="done"/>
    <object role="leftBarButtonItem" class="BarButtonItem" title="Back" style="bordered" enabled="false"/>
  </object>
  <object id="bar" class="NavigationBar" barStyle="black"/>
</layout>)",
                                           nullptr, registry);
    // Four, not six: the two objects with a role become properties of the navigation item that
    // encloses them. The top-level ones come in document order, which the indexes below rely on.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_NE(dynamic_cast<NavigationController*>(objects[0].get()), nullptr);
    auto* list = dynamic_cast<ui::TableViewController*>(objects[1].get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->style(), ui::TableViewStyle::Grouped);
    // The title attribute of a controller ends up on its navigation item, where the bar looks for
    // it.
    EXPECT_EQ(list->navigationItem()->title(), "Scores");
    auto* item = dynamic_cast<ui::NavigationItem*>(objects[2].get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title(), "Maps");
    EXPECT_TRUE(item->hidesBackButton());
    ASSERT_NE(item->rightBarButtonItem(), nullptr);
    EXPECT_EQ(item->rightBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Done);
    ASSERT_NE(item->leftBarButtonItem(), nullptr);
    EXPECT_EQ(item->leftBarButtonItem()->style(), ui::BarButtonItemStyle::Bordered);
    EXPECT_FALSE(item->leftBarButtonItem()->isEnabled());
    auto* bar = dynamic_cast<ui::NavigationBar*>(objects[3].get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->barStyle(), ui::BarStyle::Black);
}

TEST(Accessibility, ElementsTraitsAndTraitNames) {
    struct Case {
        const char* what;
        Ref<ui::View> view;
        bool element;
        ui::AccessibilityTraits traits;
    };
    // The trait and the element flag are independent: an image view carries the image trait and
    // yet is not an element by default.
    const Case cases[] = {
        {"view", ui::View::viewWithFrame({}), false, ui::AccessibilityTrait::None},
        {"button", ui::Button::buttonWithType(ui::ButtonType::Custom), true, ui::AccessibilityTrait::Button},
        {"label", ui::Label::labelWithFrame({}), true, ui::AccessibilityTrait::StaticText},
        {"image view", ui::ImageView::imageViewWithFrame({}), false, ui::AccessibilityTrait::Image},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.view->isAccessibilityElement(), k.element) << k.what;
        EXPECT_EQ(k.view->accessibilityTraits(), k.traits) << k.what;
        EXPECT_EQ(k.view->accessibilityLabel(), "") << k.what;
    }

    // Names are matched whole and by case. A wrong capital, an empty name or two names run
    // together give no trait at all, not a partial match.
    const std::pair<const char*, std::optional<ui::AccessibilityTraits>> names[] = {
        {"image", ui::AccessibilityTrait::Image},
        {"button", ui::AccessibilityTrait::Button},
        {"link", ui::AccessibilityTrait::Link},
        {"Image", std::nullopt},
        {"", std::nullopt},
        {"imageButton", std::nullopt},
    };
    for (const auto& [name, trait] : names) EXPECT_EQ(ui::View::accessibilityTraitNamed(name), trait) << name;

    // A control that also shows a picture: its own traits with both named ones.
    Ref<ui::Control> control = ui::Control::controlWithFrame({});
    control->setIsAccessibilityElement(true);
    control->setAccessibilityLabel("Connect");
    // Traits are bit flags, so they combine with "or". Taking the control's own traits first keeps
    // them; the expected result holds just the two named bits, so a plain control adds none. The
    // lookups are dereferenced directly, which needs both names to be known ones.
    control->setAccessibilityTraits(control->accessibilityTraits() |
                                    *ui::View::accessibilityTraitNamed("image") |
                                    *ui::View::accessibilityTraitNamed("button"));
    EXPECT_EQ(control->accessibilityTraits(), ui::AccessibilityTrait::Image | ui::AccessibilityTrait::Button);
    EXPECT_EQ(control->accessibilityLabel(), "Connect");
}

}  // namespace
