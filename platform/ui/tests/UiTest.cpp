// The view tree and its geometry, layout marking, touches, a delegate held
// for a stretch of calls, the device's version comparison and the status
// bar settings.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using gfx::Point;
using ui::View;

namespace {

// Records the order in which views are laid out.
class LayoutProbe : public View {
public:
    // The frame is set while log_ is still null, so nothing may lay the view out before `make`
    // returns: layoutSubviews writes through log_ without a check.
    static Ref<LayoutProbe> make(const gfx::Rect& frame, std::vector<std::string>* log, std::string name) {
        Ref<LayoutProbe> v(new LayoutProbe);
        v->initWithFrame(frame);
        v->log_ = log;
        v->name_ = std::move(name);
        return v;
    }
    void layoutSubviews() override { log_->push_back(name_); }

private:
    // Borrowed from the test, which declares the vector before its views so that it outlives them.
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// Logs its layouts; the first one also runs `onLayout`, a change of the tree.
class TreeChangingView : public View {
public:
    // The tree under test is built from these with a nonempty frame; `onLayout` starts empty, so a
    // view changes nothing until a test gives it a change.
    static Ref<TreeChangingView> make(std::vector<std::string>* log, std::string name) {
        Ref<TreeChangingView> v(new TreeChangingView);
        v->initWithFrame(makeRect(0, 0, 10, 10));
        v->log_ = log;
        v->name_ = std::move(name);
        return v;
    }
    void layoutSubviews() override {
        log_->push_back(name_);
        // The change is moved out of the member before it runs, so it runs once even if this view
        // is laid out again. It may also free this view: the running function is then the local
        // `change`, and no member is touched after the call.
        if (auto change = std::exchange(onLayout, nullptr)) change();
    }
    std::function<void()> onLayout;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// Compares each coordinate on its own with a small tolerance, since converted points come out of
// float arithmetic.
void expectPoint(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
}

}  // namespace

TEST(UiView, TreeOwnsSubviewsAndMovesThem) {
    Ref<View> a = View::viewWithFrame(makeRect(0, 0, 100, 100));
    Ref<View> b = View::viewWithFrame(makeRect(0, 0, 100, 100));
    Ref<View> child = View::viewWithFrame(makeRect(10, 10, 20, 20));
    // The count with the local reference alone. Later checks are relative to it, so they measure
    // just what the tree adds or gives back.
    uint32_t alone = child->retainCount();

    a->addSubview(child);
    EXPECT_EQ(child->superview(), a.get());
    EXPECT_EQ(child->retainCount(), alone + 1);
    b->addSubview(child);  // moves: the old superview lets go
    EXPECT_EQ(child->superview(), b.get());
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 1u);
    // Still one above the start after the move: b took a reference and a gave its own up. A count
    // of `alone + 2` would mean that a kept the view alive.
    EXPECT_EQ(child->retainCount(), alone + 1);
    EXPECT_TRUE(child->isDescendantOfView(b.get()));

    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->retainCount(), alone);
    child->removeFromSuperview();  // no superview: nothing happens

    // A view dies with its superview's last reference; the link is cleared.
    b->addSubview(child);
    // `b` holds the last reference, so this destroys the superview while the child lives on
    // through its local one. The child's link upward would dangle if it were not cleared.
    b = nullptr;
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->retainCount(), alone);
}

TEST(UiView, RefusesCyclesAndNull) {
    // The refusals below log as well as throw. The first text covers both the view added to itself
    // and the superview added to its own child; the second covers the null view.
    core::testing::expectLog("cannot be added to itself or to its own subview");
    core::testing::expectLog("Argument must be non-nil");
    Ref<View> parent = View::viewWithFrame(makeRect(0, 0, 10, 10));
    Ref<View> child = View::viewWithFrame(makeRect(0, 0, 10, 10));
    parent->addSubview(child);
    EXPECT_THROW(parent->addSubview(parent), core::AssertionFailure);
    EXPECT_THROW(child->addSubview(parent), core::AssertionFailure);
    EXPECT_THROW(parent->addSubview(nullptr), core::AssertionFailure);
    // A refused call must leave the tree as it was: the parent gained no superview, and its one
    // subview is still the child added before the refusals.
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(parent->subviews().size(), 1u);
}

TEST(UiView, FrameBoundsAndCenter) {
    Ref<View> v = View::viewWithFrame(makeRect(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), makeRect(0, 0, 100, 50));
    // The centre is given in the superview's space: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    expectPoint(v->center(), {60, 45});
    EXPECT_TRUE(v->isUserInteractionEnabled());
    EXPECT_FALSE(v->isMultipleTouchEnabled());
    EXPECT_TRUE(v->isOpaque());
    EXPECT_EQ(v->contentScaleFactor(), 1.0f);

    // A new bounds size keeps the centre; the frame grows around it.
    v->setBounds(makeRect(0, 0, 200, 100));
    // Around the kept centre (60, 45) the origin becomes 60 - 200 / 2 = -40 and 45 - 100 / 2 = -5.
    EXPECT_EQ(v->frame(), makeRect(-40, -5, 200, 100));

    // A transform changes the frame, not the bounds.
    v->setTransform(gfx::AffineTransform::makeScale(0.5f, 0.5f));
    // Half of 200×100 is 100×50 about the same centre (60, 45), which happens to give the first
    // frame again.
    EXPECT_EQ(v->frame(), makeRect(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), makeRect(0, 0, 200, 100));

    // A negative frame size is taken standardised.
    Ref<View> w = View::viewWithFrame(makeRect(100, 100, -50, -20));
    // The rectangle reached left and up from (100, 100), so its real origin is (100 - 50, 100 -
    // 20) = (50, 80), with both sides positive.
    EXPECT_EQ(w->frame(), makeRect(50, 80, 50, 20));
}

TEST(UiView, ConvertsPointsThroughTheTree) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    Ref<View> panel = View::viewWithFrame(makeRect(20, 40, 200, 100));
    Ref<View> inner = View::viewWithFrame(makeRect(10, 10, 50, 50));
    window->addSubview(panel);
    panel->addSubview(inner);
    EXPECT_EQ(inner->window(), window.get());

    // Each level takes off its origin: (35, 55) less the panel's (20, 40) is (15, 15), less the
    // inner view's (10, 10) is (5, 5).
    expectPoint(inner->convertPointFromWindow({35, 55}), {5, 5});
    expectPoint(inner->convertPointToWindow({5, 5}), {35, 55});

    // Scrolled bounds and a scaled panel.
    panel->setBounds(makeRect(100, 0, 200, 100));
    // The bounds origin is the point shown at the panel's top-left corner, so the window's (20,
    // 40) is now (100, 0) inside. The panel itself has not moved.
    expectPoint(panel->convertPointFromWindow({20, 40}), {100, 0});
    panel->setTransform(gfx::AffineTransform::makeScale(2, 2));
    Point middle = panel->center();
    // The panel's centre (120, 90) is fixed under the scale and matches the middle of its bounds:
    // 100 + 200 / 2 = 200 and 0 + 100 / 2 = 50.
    expectPoint(panel->convertPointFromWindow(middle), {200, 50});
    // The panel shows its content at twice the size, so 20 and 10 across the window are 10 and 5
    // inside it: (200 + 10, 50 + 5).
    expectPoint(panel->convertPointFromWindow({middle.x + 20, middle.y + 10}), {210, 55});
    // Going to the window and back must give the same point with a scroll offset and a scale on
    // the way, also for points outside the inner view's bounds.
    for (Point p : {Point{0, 0}, Point{13, -7}, Point{120.5f, 99}})
        expectPoint(inner->convertPointFromWindow(inner->convertPointToWindow(p)), p);

    inner->removeFromSuperview();
    EXPECT_EQ(inner->window(), nullptr);
    expectPoint(inner->convertPointFromWindow({7, 8}), {7, 8});  // a root's space is the window's
}

TEST(UiView, LayoutRunsForMarkedViewsParentsFirst) {
    // One log for both probes, so that it shows the order between views and not just who was laid
    // out.
    std::vector<std::string> log;
    Ref<LayoutProbe> root = LayoutProbe::make(makeRect(0, 0, 320, 480), &log, "root");
    Ref<LayoutProbe> child = LayoutProbe::make(makeRect(0, 0, 100, 100), &log, "child");
    root->layoutIfNeeded();  // made with a size: marked
    EXPECT_EQ(log, (std::vector<std::string>{"root"}));

    log.clear();
    root->addSubview(child);  // joining a tree marks the view
    root->layoutIfNeeded();
    // The root is missing here: gaining a subview did not mark it, and its own mark went with the
    // first layout.
    EXPECT_EQ(log, (std::vector<std::string>{"child"}));

    log.clear();
    root->layoutIfNeeded();                       // nothing marked
    child->setFrame(makeRect(50, 50, 100, 100));  // moved, same size: not marked
    root->layoutIfNeeded();
    EXPECT_TRUE(log.empty());

    // The child is marked before the root, yet the root is expected first: the order comes from
    // the tree and not from the order of marking.
    child->setFrame(makeRect(0, 0, 120, 100));
    root->setBounds(makeRect(0, 0, 480, 320));
    root->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "child"}));
}

// Layouts that remove views, the last reference to them going with the
// superview's: the walk touches no freed view (run under AddressSanitizer)
// and still lays out, in the same pass, every marked view left in the tree.
// The tree is root → [a → [a1], b → [b1], c]; `a` is not marked where a1
// removes it, so the walk holds nothing of it.
TEST(UiView, LayoutsThatRemoveViewsLeaveTheRestLaidOutInOnePass) {
    struct Case {
        const char* what;
        // The views marked before the pass under test; the others have already been laid out and
        // carry no mark.
        std::vector<std::string> marked;
        // `remover` takes `removed` out of the tree from inside its own layoutSubviews. The two
        // may be the same view, or `remover` may lie inside `removed`.
        std::string remover, removed;
        // The exact log expected, in order. A marked view that leaves the tree before its turn is
        // absent from it, as b is where a removes it.
        std::vector<std::string> laidOut;
    };
    // In the third case a1 removes its superview a, so both are freed while a1's own layout is
    // still running; b and c must still get their turn in that pass.
    const Case cases[] = {
        {"itself", {"a", "b", "c"}, "a", "a", {"a", "b", "c"}},
        {"its next sibling", {"a", "b", "c"}, "a", "b", {"a", "c"}},
        {"its superview", {"a1", "b", "c"}, "a1", "a", {"a1", "b", "c"}},
        {"its superview's earlier sibling", {"b1", "c"}, "b1", "a", {"b1", "c"}},
        {"its superview's next sibling", {"a1", "b", "c"}, "a1", "b", {"a1", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        Ref<View> root = View::viewWithFrame(makeRect(0, 0, 320, 480));
        // Plain pointers, because a counted one would keep a removed view alive and hide a walk
        // over freed memory. The removed view's entry dangles after the pass, so it is not used
        // from then on.
        std::map<std::string, TreeChangingView*> views;
        // Weak references tell after the pass which views are gone without having kept them alive.
        std::map<std::string, core::Weak<View>> alive;
        // The local reference ends with the lambda, which leaves the superview as the sole owner.
        // The returned pointer is good for as long as the view stays in the tree.
        auto add = [&](View* parent, const std::string& name) {
            Ref<TreeChangingView> v = TreeChangingView::make(&log, name);
            parent->addSubview(v.get());
            views[name] = v.get();
            alive[name] = core::Weak<View>(v.get());
            return v.get();
        };
        // The inner call makes `a` and hands it to the outer one as the superview of `a1`.
        add(add(root.get(), "a"), "a1");
        add(add(root.get(), "b"), "b1");
        add(root.get(), "c");
        // New views start out marked. This pass uses those marks up and the log is emptied, so the
        // next pass sees just the marks the case sets.
        root->layoutIfNeeded();
        log.clear();

        for (const std::string& name : c.marked) views[name]->setNeedsLayout();
        View* removed = views[c.removed];
        // Set after the first pass, which would otherwise have used the change up. The lambda
        // captures a plain pointer so that it does not become another owner of the view.
        views[c.remover]->onLayout = [removed] { removed->removeFromSuperview(); };
        root->layoutIfNeeded();

        EXPECT_EQ(log, c.laidOut);
        EXPECT_FALSE(alive[c.removed].lock()) << "the tree held the last reference";
        for (const auto& [name, view] : alive) {
            // A freed view gives null and passes. A survivor must have lost its mark, which shows
            // that the pass did not stop early at the removal.
            const Ref<View> v = view.lock();
            EXPECT_TRUE(!v || !v->needsLayout()) << name;
        }
    }
}

TEST(UiWindow, KeyWindowIsRetained) {
    Ref<ui::Window> first = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    Ref<ui::Window> second = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    // The key window is process-wide: an earlier test's may still be key.
    EXPECT_FALSE(first->isKeyWindow());
    // Taken before the window becomes key, so the next count shows the one reference that being
    // key adds.
    uint32_t count = first->retainCount();
    first->makeKeyAndVisible();
    EXPECT_TRUE(first->isKeyWindow());
    EXPECT_EQ(first->retainCount(), count + 1);
    second->makeKeyAndVisible();
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_EQ(first->retainCount(), count);
    // The test ends with `second` still key, so that reference keeps it alive after the local one
    // goes.
    EXPECT_EQ(ui::Window::keyWindow(), second.get());
}

TEST(UiTouch, KeepsItsPathAndConvertsToItsView) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    Ref<View> view = View::viewWithFrame(makeRect(100, 200, 50, 50));
    window->addSubview(view);
    Ref<ui::Touch> touch = ui::Touch::touchInView(view.get(), {110, 220}, 1.0);
    EXPECT_EQ(touch->view(), view.get());
    EXPECT_EQ(touch->phase(), ui::TouchPhase::Began);
    // The touch is made with a window point: (110, 220) less the view's origin (100, 200) is (10,
    // 20). With no view, the next line gets the window point back.
    expectPoint(touch->locationInView(view.get()), {10, 20});
    expectPoint(touch->locationInView(nullptr), {110, 220});

    touch->update(ui::TouchPhase::Moved, {120, 230}, 1.5);
    expectPoint(touch->locationInView(view.get()), {20, 30});
    // The update turned the old location into the previous one, so this is still the point the
    // touch began at.
    expectPoint(touch->previousLocationInView(view.get()), {10, 20});
    EXPECT_EQ(touch->timestamp(), 1.5);

    Ref<ui::Touch> other = ui::Touch::touchInView(view.get(), {0, 0}, 1.0);
    // The set already holds the touch; adding it again or adding null changes nothing, so the
    // count stays 1.
    ui::TouchSet set(touch.get());
    set.add(touch.get());
    set.add(nullptr);
    EXPECT_EQ(set.count(), 1u);
    set.add(other.get());
    EXPECT_EQ(set.count(), 2u);
    EXPECT_EQ(set.anyObject(), touch.get());
    set.remove(touch.get());
    EXPECT_FALSE(set.contains(touch.get()));
    // While both were in the set the first one added came back; with it removed, the one left
    // takes its place.
    EXPECT_EQ(set.anyObject(), other.get());

    Ref<ui::Event> event = ui::Event::eventWithTouches(set, 2.0);
    EXPECT_TRUE(event->allTouches().contains(other.get()));
    // The event keeps the time it was given; the touch in it was made at 1.0.
    EXPECT_EQ(event->timestamp(), 2.0);
}

namespace {

class Listener {
public:
    virtual ~Listener() = default;
    virtual void heard(int n) = 0;
};

// Logs id * 10 + n for each call and says when it goes.
class Ear : public core::Object, public Listener {
public:
    // The log and the flag are kept by reference and written until the destructor runs, so both
    // must outlive the object.
    Ear(int id, std::vector<int>& log, bool& alive) : id_(id), log_(log), alive_(alive) {}
    ~Ear() override { alive_ = false; }
    // The digits tell who heard what: id 2 hearing 3 logs 23.
    void heard(int n) override { log_.push_back(id_ * 10 + n); }

private:
    int id_;
    std::vector<int>& log_;
    bool& alive_;
};

}  // namespace

TEST(UiWeakDelegate, AHoldReachesOnlyTheCurrentDelegateAndKeepsItToItsEnd) {
    ui::WeakDelegate<Listener> owner;
    std::vector<int> log;
    // Declared before the references below, so the flags are still there when the destructors
    // write to them.
    bool firstAlive = true, secondAlive = true;
    Ref<Ear> first(new Ear(1, log, firstAlive)), second(new Ear(2, log, secondAlive));
    // Makes a callable that passes `n` to whichever listener a hold reaches; the log then shows
    // both the call and its receiver.
    auto say = [](int n) { return [n](Listener& l) { l.heard(n); }; };
    owner.set(first.get());
    {
        auto hold = owner.hold();
        EXPECT_TRUE(hold.call(say(1)));
        first = nullptr;  // its last other reference: the hold keeps it
        EXPECT_TRUE(firstAlive);
        EXPECT_TRUE(hold.call(say(2)));
        owner.set(second.get());  // another delegate is held anew, the first let go
        EXPECT_TRUE(hold.call(say(3)));
        EXPECT_FALSE(firstAlive);
        owner.reset();
        // The hold kept `second` from the call before, but a cleared owner has no current
        // delegate, so the call reports false and logs nothing.
        EXPECT_FALSE(hold.call(say(4)));
    }
    owner.set(second.get());
    second = nullptr;  // gone before the hold's first call: nothing reached
    EXPECT_FALSE(secondAlive);
    // Here the owner was never reset: the object itself is gone, and the failed call is how the
    // owner's user learns of it.
    EXPECT_FALSE(owner.hold().call(say(5)));
    // Calls 4 and 5 left no trace, and 3 went to the second listener alone.
    EXPECT_EQ(log, (std::vector<int>{11, 12, 23}));
}

TEST(UiDevice, VersionsCompareNumerically) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Runs of digits compare as numbers: 3.10 is above 3.9 because 10 > 9, and 03.1 equals 3.1.
    // When one version is the start of the other the longer is greater, so 3.1 is below 3.1.0.
    // Other characters compare too: 3.1a is below 3.1b, and 3.x is above 3.1.
    const Case cases[] = {
        {"3.1.3", "3.1", 1},  {"3.0", "3.1", -1},   {"3.1", "3.1", 0},  {"3.10", "3.9", 1},
        {"3.1", "3.1.0", -1}, {"03.1", "3.1", 0},   {"4", "3.1.3", 1},  {"", "3.1", -1},
        {"", "", 0},          {"3.1a", "3.1b", -1}, {"10.0", "9.9", 1}, {"3.2", "3.10", -1},
        {"3.1", "3.1 ", -1},  {"3.x", "3.1", 1},    {"100", "99", 1},   {"2.2.1", "3.1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(ui::compareVersions(c.a, c.b), c.expected);
        // The swapped pair must give the exact opposite, so each row checks both directions and an
        // equal pair gives 0 both ways.
        EXPECT_EQ(ui::compareVersions(c.b, c.a), -c.expected);
    }
}

TEST(UiDevice, SystemVersionIsASetting) {
    ui::Device& device = ui::Device::currentDevice();
    // A copy, since the setting it came from is about to change and has to be put back at the end.
    const std::string before = device.systemVersion();
    EXPECT_GE(ui::compareVersions(before, "3.1"), 0);
    device.setSystemVersion("3.0");
    EXPECT_EQ(device.systemVersion(), "3.0");
    // Read back through the device, so the comparison sees the new setting and not the one saved
    // above.
    EXPECT_LT(ui::compareVersions(device.systemVersion(), "3.1"), 0);
    device.setSystemVersion(before);  // the device every later test starts with
}

TEST(UiApplication, StatusBarFrameFollowsVisibilityAndOrientation) {
    ui::Application& app = ui::Application::sharedApplication();
    struct Case {
        bool hidden;
        ui::Orientation orientation;
        gfx::Rect frame;
    };
    // The frames are in the screen's portrait coordinates: in landscape the bar runs along a long
    // side, 20 wide and 480 high. Both landscape directions give the same frame, and a hidden bar
    // has an empty one in either orientation.
    const Case cases[] = {
        {false, ui::Orientation::Portrait, makeRect(0, 0, 320, 20)},
        {false, ui::Orientation::PortraitUpsideDown, makeRect(0, 0, 320, 20)},
        {false, ui::Orientation::LandscapeLeft, makeRect(0, 0, 20, 480)},
        {false, ui::Orientation::LandscapeRight, makeRect(0, 0, 20, 480)},
        {true, ui::Orientation::Portrait, gfx::kRectZero},
        {true, ui::Orientation::LandscapeLeft, gfx::kRectZero},
    };
    for (const Case& c : cases) {
        // The application is shared, so each case sets both values before it reads any, and does
        // not depend on the case before.
        app.setStatusBarHidden(c.hidden);
        app.setStatusBarOrientation(c.orientation, true);
        EXPECT_EQ(app.isStatusBarHidden(), c.hidden);
        EXPECT_EQ(app.statusBarOrientation(), c.orientation);
        EXPECT_EQ(app.statusBarFrame(), c.frame);
    }
}
