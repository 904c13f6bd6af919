// Which view a touch goes to and what it receives: hit testing across the
// application's windows (model geometry, topmost window first) and the
// router's delivery rules.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gl/InputEvent.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using gfx::Point;
using ui::View;

namespace {

// The debug name is what the hit-testing table compares, so it has to be unique within a case.
Ref<View> named(const char* name, const gfx::Rect& frame) {
    Ref<View> v = View::viewWithFrame(frame);
    v->setDebugName(name);
    return v;
}

// A view that takes a wider area than its bounds.
class WideTarget : public View {
public:
    static Ref<WideTarget> make() {
        Ref<WideTarget> v(new WideTarget);
        v->initWithFrame(makeRect(100, 100, 10, 10));
        v->setDebugName("wide");
        return v;
    }
    // Points arrive in the view's own coordinates. The 10 × 10 bounds grow to -20 up to 30 on both
    // axes, so the table's window point (95, 95), which is (-5, -5) here, is inside.
    bool pointInside(Point p, ui::Event*) const override {
        return bounds().insetBy(-20, -20).containsPoint(p);
    }
};

// Records its touch calls; an optional action runs inside one phase's call.
class Recorder : public View {
public:
    static Ref<Recorder> make(const char* name, const gfx::Rect& frame) {
        Ref<Recorder> v(new Recorder);
        v->initWithFrame(frame);
        v->setDebugName(name);
        return v;
    }
    // None of the four overrides calls the base version, so a touch that reaches a recorder goes
    // no further up the responder chain.
    void touchesBegan(const ui::TouchSet& t, ui::Event* e) override { record("began", t, e); }
    void touchesMoved(const ui::TouchSet& t, ui::Event* e) override { record("moved", t, e); }
    void touchesEnded(const ui::TouchSet& t, ui::Event* e) override { record("ended", t, e); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event* e) override { record("cancelled", t, e); }

    // The wheel amount is cut to a whole number so that the expected strings stay simple. Wheel
    // calls add nothing to eventTouchCounts.
    void scrollWheel(const gl::WheelEvent& e) override {
        calls.push_back("wheel " + std::to_string(int(e.dy)));
    }

    std::vector<std::string> calls;
    // Touches in the whole event at each touch call, which can be more than the one touch handed
    // to this view. Entries line up with `calls` as long as no wheel call comes between.
    std::vector<size_t> eventTouchCounts;
    // Phase name, spelled as in `calls`, during which the action runs.
    std::string actOn;
    std::function<void(Recorder&)> action;

private:
    // The phase is stored before the action runs. An action that removes the view therefore finds
    // its own phase already in the list, and a cancellation set off by the removal is listed after
    // it. Each pointer event carries one pointer, so a touch call is expected to hold exactly one
    // touch.
    void record(const char* phase, const ui::TouchSet& touches, ui::Event* event) {
        EXPECT_EQ(touches.count(), 1u);
        calls.push_back(phase);
        eventTouchCounts.push_back(event->allTouches().count());
        if (action && actOn == phase) action(*this);
    }
};

gl::PointerEvent pointer(gl::PointerEvent::Phase phase, int64_t id, float x, float y) {
    // The time lives on between calls and between tests, so each event is a full second later than
    // the one before, whichever test sends it.
    static double now = 100;
    now += 1;  // far apart: no multi-taps
    return {phase, id, x, y, now};
}

using Phase = gl::PointerEvent::Phase;

// Windows made by a test are shown; the key window is released afterwards
// so that no window outlives its test.
class UiRouting : public ::testing::Test {
protected:
    // Some tests, such as the multi-touch one, finish with pointers still down. The application is
    // shared, so these are cancelled here; otherwise the next test would begin touches while old
    // ones were still live.
    void TearDown() override {
        app().touchInput().cancelAll(0);
        app().setKeyWindow(nullptr);
    }
    static ui::Application& app() { return ui::Application::sharedApplication(); }
    // Makes the window visible without making it key. The caller has to keep the returned
    // reference, since the application holds only the key window and any other goes away with its
    // last reference. The frame starts at the origin, so screen points and window points are the
    // same numbers.
    static Ref<ui::Window> shownWindow(ui::WindowLevel level = ui::kWindowLevelNormal) {
        Ref<ui::Window> w = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        w->setWindowLevel(level);
        w->setHidden(false);
        w->setDebugName("window");
        return w;
    }
    // Drops the result of handleInput; the wheel test calls it directly because it checks that
    // result.
    static void send(const gl::PointerEvent& event) { app().handleInput(event); }
};

}  // namespace

TEST_F(UiRouting, HitTestingFindsTheDeepestInteractiveView) {
    struct Case {
        const char* what;
        std::function<void(ui::Window&)> build;
        Point point;
        const char* expected;  // debug name; "" for none
    };
    // Every point lies inside the 320 × 480 window, so when the views are missed the window itself
    // is the answer. In the far-edge row the view starts at 10 and is 50 wide, so x 60 is the
    // first position outside it.
    const Case cases[] = {
        {"the view under the point",
         [](ui::Window& w) { w.addSubview(named("a", makeRect(10, 10, 50, 50))); },
         {20, 20},
         "a"},
        {"half-open: the far edge is outside",
         [](ui::Window& w) { w.addSubview(named("a", makeRect(10, 10, 50, 50))); },
         {60, 20},
         "window"},
        {"hidden views are skipped",
         [](ui::Window& w) {
             auto a = named("a", makeRect(10, 10, 50, 50));
             a->setHidden(true);
             w.addSubview(a);
         },
         {20, 20},
         "window"},
        {"alpha 0.005 is skipped",
         [](ui::Window& w) {
             auto a = named("a", makeRect(10, 10, 50, 50));
             // This row and the next enclose the cut-off: 0.005 counts as invisible and 0.02 does
             // not.
             a->setAlpha(0.005f);
             w.addSubview(a);
         },
         {20, 20},
         "window"},
        {"alpha 0.02 is hit",
         [](ui::Window& w) {
             auto a = named("a", makeRect(10, 10, 50, 50));
             a->setAlpha(0.02f);
             w.addSubview(a);
         },
         {20, 20},
         "a"},
        {"no interaction: skipped with its subtree",
         [](ui::Window& w) {
             auto a = named("a", makeRect(10, 10, 50, 50));
             // The inner view covers the same area and still has interaction enabled. Getting the
             // window back shows that the whole subtree was skipped, not just its root.
             a->addSubview(named("inner", makeRect(0, 0, 50, 50)));
             a->setUserInteractionEnabled(false);
             w.addSubview(a);
         },
         {20, 20},
         "window"},
        {"a child outside its parent cannot be hit",
         [](ui::Window& w) {
             auto a = named("a", makeRect(10, 10, 50, 50));
             // In window coordinates this child covers x 70 to 110, so it does contain (80, 20).
             // Its parent ends at x 60, and a point outside the parent is never passed on to the
             // children.
             a->addSubview(named("outside", makeRect(60, 0, 40, 40)));
             w.addSubview(a);
         },
         {80, 20},
         "window"},
        {"the later sibling is on top",
         [](ui::Window& w) {
             // The two overlap from 50 to 100 on both axes, so (60, 60) lies in both and only
             // their order decides.
             w.addSubview(named("below", makeRect(0, 0, 100, 100)));
             w.addSubview(named("above", makeRect(50, 50, 100, 100)));
         },
         {60, 60},
         "above"},
        {"a rotated parent maps the point",
         [](ui::Window& w) {
             // 100×20 turned a quarter about (100, 100): it covers x 90–110, y 50–150.
             auto bar = named("bar", makeRect(50, 90, 100, 20));
             // Without the turn the bar covers y 90 to 110 and (100, 60) would miss it. The point
             // is 40 above the centre; turned back, that is 40 to the left along the bar, giving
             // (10, 10) in its own coordinates.
             bar->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi_v<float> / 2));
             w.addSubview(bar);
         },
         {100, 60},
         "bar"},
        {"a rotated parent's old area misses",
         [](ui::Window& w) {
             auto bar = named("bar", makeRect(50, 90, 100, 20));
             // The counterpart of the row before: (60, 100) lies within the untransformed frame,
             // but turned back it lands at y 50 in a bar only 20 high.
             bar->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi_v<float> / 2));
             w.addSubview(bar);
         },
         {60, 100},
         "window"},
        {"an overridden pointInside widens the target",
         [](ui::Window& w) { w.addSubview(WideTarget::make()); },
         {95, 95},
         "wide"},
        {"a disabled control lets the touch through to what is below",
         [](ui::Window& w) {
             w.addSubview(named("below", makeRect(0, 0, 100, 100)));
             Ref<ui::Control> c = ui::Control::controlWithFrame(makeRect(0, 0, 100, 100));
             c->setDebugName("control");
             // Only the enabled state is changed; user interaction is left alone. The control
             // covers the lower view completely, so without this line it would take the touch.
             c->setEnabled(false);
             w.addSubview(c);
         },
         {50, 50},
         "below"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row and released at the end of it, so views from an earlier row
        // cannot be hit.
        Ref<ui::Window> window = shownWindow();
        c.build(*window);
        View* hit = app().hitTest(c.point);
        // A hit on nothing gives a null view, which is reported as an empty name and not
        // dereferenced.
        EXPECT_EQ(hit ? hit->debugName() : "", c.expected);
    }
}

TEST_F(UiRouting, HigherWindowsAreAskedFirstAndHiddenOnesNever) {
    Ref<ui::Window> normal = shownWindow();
    Ref<ui::Window> alert = shownWindow(ui::kWindowLevelAlert);
    alert->setDebugName("alert");
    // Being the newest, this window would win if order of creation came before level.
    Ref<ui::Window> later = shownWindow();  // made last but lower
    later->setDebugName("later");
    EXPECT_EQ(app().hitTest({5, 5}), alert.get());
    alert->setHidden(true);
    EXPECT_EQ(app().hitTest({5, 5}), later.get());  // same level: the later one is on top
    // Interaction is turned off before the window is shown again. A visible window on a higher
    // level that takes no touches does not block the ones below it.
    alert->setUserInteractionEnabled(false);
    alert->setHidden(false);
    EXPECT_EQ(app().hitTest({5, 5}), later.get());
}

TEST_F(UiRouting, ATouchStaysWithTheViewItBeganOn) {
    Ref<ui::Window> window = shownWindow();
    Ref<Recorder> a = Recorder::make("a", makeRect(0, 0, 100, 100));
    Ref<Recorder> b = Recorder::make("b", makeRect(100, 0, 100, 100));
    window->addSubview(a);
    window->addSubview(b);
    send(pointer(Phase::Began, 0, 50, 50));
    // x 150 lies in b, which starts at 100. The view is chosen once, when the touch begins, so a
    // goes on receiving the calls and b gets none.
    send(pointer(Phase::Moved, 0, 150, 50));  // over b now
    send(pointer(Phase::Ended, 0, 150, 50));
    EXPECT_EQ(a->calls, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_TRUE(b->calls.empty());
    EXPECT_EQ(app().touchInput().liveTouchCount(), 0u);
}

TEST_F(UiRouting, MultiTouchIsDecidedPerView) {
    Ref<ui::Window> window = shownWindow();
    Ref<Recorder> single = Recorder::make("single", makeRect(0, 0, 100, 100));
    Ref<Recorder> multi = Recorder::make("multi", makeRect(100, 0, 100, 100));
    // Set for this view only; the other keeps the default of one touch at a time.
    multi->setMultipleTouchEnabled(true);
    window->addSubview(single);
    window->addSubview(multi);

    // Pointer 1 stays down throughout, which is why pointer 2 is turned away. When pointer 3
    // begins, pointers 1 and 3 are live, and pointer 4 makes three, hence the counts 2 and 3. The
    // refused pointer is counted in neither, and its move and end reach no view.
    send(pointer(Phase::Began, 1, 10, 10));
    send(pointer(Phase::Began, 2, 20, 20));   // refused: single has a touch
    send(pointer(Phase::Moved, 2, 25, 25));   // a refused pointer stays refused
    send(pointer(Phase::Began, 3, 110, 10));  // another view: accepted
    send(pointer(Phase::Began, 4, 120, 10));  // multi takes a second
    send(pointer(Phase::Ended, 2, 25, 25));
    EXPECT_EQ(single->calls, (std::vector<std::string>{"began"}));
    EXPECT_EQ(multi->calls, (std::vector<std::string>{"began", "began"}));
    // One event per input event, carrying every live touch.
    EXPECT_EQ(multi->eventTouchCounts, (std::vector<size_t>{2, 3}));
}

TEST_F(UiRouting, AViewLeavingItsWindowIsCancelledOnce) {
    Ref<ui::Window> window = shownWindow();
    Ref<View> holder = named("holder", makeRect(0, 0, 200, 200));
    Ref<Recorder> a = Recorder::make("a", makeRect(0, 0, 100, 100));
    holder->addSubview(a);
    window->addSubview(holder);
    send(pointer(Phase::Began, 0, 50, 50));
    // The cancellation comes from the removal itself. The touch is forgotten with it, so the move
    // and the end that follow find no owner and add nothing to the list.
    holder->removeFromSuperview();  // a leaves the window with its parent
    send(pointer(Phase::Moved, 0, 60, 60));
    send(pointer(Phase::Ended, 0, 60, 60));
    EXPECT_EQ(a->calls, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(app().touchInput().liveTouchCount(), 0u);
}

TEST_F(UiRouting, AViewRemovedInItsOwnCallbackSurvivesTheCall) {
    Ref<ui::Window> window = shownWindow();
    std::vector<std::string> calls;
    {
        // The inner block ends this reference before any touch is sent, leaving the window as the
        // owner. The list is copied out inside the action because the recorder cannot be asked
        // afterwards.
        Ref<Recorder> a = Recorder::make("a", makeRect(0, 0, 100, 100));
        a->actOn = "ended";
        a->action = [&calls](Recorder& self) {
            self.removeFromSuperview();  // the window held the last other reference
            calls = self.calls;          // still alive here
        };
        window->addSubview(a);
    }
    send(pointer(Phase::Began, 0, 50, 50));
    send(pointer(Phase::Ended, 0, 50, 50));
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(window->subviews().empty());

    // Removed during began: cancelled once, nothing after.
    Ref<Recorder> b = Recorder::make("b", makeRect(0, 0, 100, 100));
    b->actOn = "began";
    // The view leaves while its touch is still live, so it gets a cancellation, unlike the first
    // half, where the touch was already ending. The later end event is not delivered to it.
    b->action = [](Recorder& self) { self.removeFromSuperview(); };
    window->addSubview(b);
    send(pointer(Phase::Began, 0, 50, 50));
    send(pointer(Phase::Ended, 0, 50, 50));
    EXPECT_EQ(b->calls, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(UiRouting, TouchesNobodyHandlesGoUpTheResponderChain) {
    Ref<ui::Window> window = shownWindow();
    Ref<Recorder> parent = Recorder::make("parent", makeRect(0, 0, 200, 200));
    // The plain view is the one hit at (50, 50), but it handles no touches, so both phases move on
    // to its parent, the recorder.
    parent->addSubview(named("plain", makeRect(0, 0, 100, 100)));
    window->addSubview(parent);
    send(pointer(Phase::Began, 0, 50, 50));
    send(pointer(Phase::Ended, 0, 50, 50));
    EXPECT_EQ(parent->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(UiRouting, TheWheelGoesToTheViewUnderThePointerAndUpItsChain) {
    Ref<ui::Window> window = shownWindow();
    Ref<Recorder> scroller = Recorder::make("scroller", makeRect(0, 0, 200, 200));
    scroller->addSubview(named("row", makeRect(0, 0, 200, 40)));
    window->addSubview(scroller);
    // The second field is the vertical amount, recorded as "wheel -3". The row is 40 high, so y 20
    // is over it, while y 100 in the next call is over the scroller directly.
    EXPECT_TRUE(app().handleInput(gl::WheelEvent{0, -3, 20, 20, 1}));  // over a plain row: up to the scroller
    EXPECT_TRUE(app().handleInput(gl::WheelEvent{0, 2, 20, 100, 2}));
    EXPECT_EQ(scroller->calls, (std::vector<std::string>{"wheel -3", "wheel 2"}));
    // With the only window hidden there is no view to ask, and the false result tells the caller
    // that the event was not used.
    window->setHidden(true);
    EXPECT_FALSE(app().handleInput(gl::WheelEvent{0, 1, 20, 20, 3}));  // nothing under the pointer
}

TEST_F(UiRouting, ChangingTheTreeOffTheMainThreadIsRefused) {
    // Announced before the refusal takes place, since the refused call below logs this message.
    core::testing::expectLog("Changing the view tree is a main-thread call");
    core::RunLoop::initMain();  // this thread is the main one from now on
    Ref<ui::Window> window = shownWindow();
    Ref<View> child = named("child", makeRect(0, 0, 10, 10));
    std::string refused;
    std::thread worker([&] {
        // The exception has to be caught inside the worker, because one that leaves a thread's
        // function ends the whole process.
        try {
            window->addSubview(child);
        } catch (const core::AssertionFailure& e) {
            refused = e.what();
        }
    });
    // The worker writes `refused` without a lock; joining first makes it fit to read here.
    worker.join();
    EXPECT_NE(refused.find("main-thread call"), std::string::npos) << refused;
    // The check comes before any change, so the refused call leaves the tree as it was and the
    // same child can be added afterwards.
    EXPECT_TRUE(window->subviews().empty());
    window->addSubview(child);  // on the main thread it goes in
    EXPECT_EQ(child->superview(), window.get());
}

TEST_F(UiRouting, TheKeyGoesBackToTheWindowThatHadItBefore) {
    Ref<ui::Window> game = shownWindow();
    Ref<ui::Window> first = shownWindow(ui::kWindowLevelAlert);
    Ref<ui::Window> second = shownWindow(ui::kWindowLevelAlert);
    // The order of these three calls is the order in which the key is later handed back: second,
    // then first, then game.
    game->makeKeyWindow();
    first->makeKeyWindow();
    second->makeKeyWindow();
    EXPECT_TRUE(second->isKeyWindow());
    // Ignored, and it does not cost the first window its place: the key returns to it two lines
    // further down.
    app().resignKeyWindow(first);  // not key: nothing changes
    EXPECT_TRUE(second->isKeyWindow());
    app().resignKeyWindow(second);
    EXPECT_TRUE(first->isKeyWindow());
    // A window that has since been hidden or has gone is passed over.
    Ref<ui::Window> third = shownWindow(ui::kWindowLevelAlert);
    third->makeKeyWindow();
    // Hidden while it is next in line, so the key skips it and goes to the game window.
    first->setHidden(true);
    app().resignKeyWindow(third);
    EXPECT_TRUE(game->isKeyWindow());
    Ref<ui::Window> fourth = shownWindow(ui::kWindowLevelAlert);
    fourth->makeKeyWindow();
    // Remembering earlier key windows must not keep them alive, so dropping this reference really
    // destroys the window.
    game = nullptr;  // only the key window is held: the game window goes
    app().resignKeyWindow(fourth);
    // Nobody is left to take the key: the game window is gone, the first is still hidden, and the
    // second and third are on screen but gave the key up themselves.
    EXPECT_EQ(app().keyWindow(), nullptr);
}
