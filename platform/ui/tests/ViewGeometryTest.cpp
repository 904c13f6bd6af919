// The view's geometry beyond the basics: frames against centre, bounds and
// transform; conversions between any two views through nested transforms
// and bounds origins (scroll offsets); autoresizing; the tree's ordering
// operations, tags and the hooks a move calls.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using gfx::Point;
using gfx::Rect;
using ui::View;

namespace {

// Compares the four numbers one by one, so a failure names the side that is off. The tolerance
// allows for float error in rotated and scaled frames.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

void expectPointWithin1e3(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

// A float quarter turn is not exact, so its cosine comes out near zero and not at zero; the
// results are compared with a tolerance for that reason.
const float kQuarterTurn = std::numbers::pi_v<float> / 2;

}  // namespace

TEST(UiViewGeometry, FrameFollowsCentreBoundsAndTransform) {
    struct Case {
        const char* what;
        Point center;
        Rect bounds;
        // An empty initialiser is the identity transform.
        gfx::AffineTransform transform;
        Rect frame;
    };
    // The frame is the box around the transformed bounds, placed by the centre. For the scale,
    // 100×80 becomes 200×40, and its origin is (50 - 100, 40 - 20) = (-50, 20). A translation
    // moves the frame while the centre stays as set: (0, 0) goes to (5, -5).
    const Case cases[] = {
        {"identity", {50, 40}, makeRect(0, 0, 100, 80), {}, makeRect(0, 0, 100, 80)},
        {"a scroll offset does not move the frame",
         {50, 40},
         makeRect(30, 70, 100, 80),
         {},
         makeRect(0, 0, 100, 80)},
        {"scale about the centre",
         {50, 40},
         makeRect(0, 0, 100, 80),
         gfx::AffineTransform::makeScale(2, 0.5f),
         makeRect(-50, 20, 200, 40)},
        {"quarter turn swaps the sides",
         {160, 240},
         makeRect(0, 0, 480, 320),
         gfx::AffineTransform::makeRotation(kQuarterTurn),
         makeRect(0, 0, 320, 480)},
        {"translation moves the box",
         {10, 10},
         makeRect(0, 0, 20, 20),
         gfx::AffineTransform::makeTranslation(5, -5),
         makeRect(5, -5, 20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a frame no case expects, so a frame left over from the start cannot pass.
        Ref<View> v = View::viewWithFrame(makeRect(0, 0, 1, 1));
        v->setTransform(c.transform);
        v->setBounds(c.bounds);
        v->setCenter(c.center);
        expectRect(v->frame(), c.frame);
    }
}

TEST(UiViewGeometry, TurningTheRootToLandscapeGivesLandscapeBounds) {
    // Transform, then bounds, then centre: the order the dashboard turns its root in.
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    Ref<View> root = View::viewWithFrame(makeRect(0, 0, 320, 480));
    window->addSubview(root);
    // Takes (x, y) to (-y, x), a quarter turn written with exact numbers where a sine and cosine
    // would bring rounding in.
    root->setTransform({0, 1, -1, 0, 0, 0});
    root->setBounds(makeRect(0, 0, 480, 320));
    root->setCenter({160, 240});
    expectRect(root->bounds(), makeRect(0, 0, 480, 320));
    // The turn swaps 480×320 into 320×480, and about the centre (160, 240) that covers the window
    // exactly.
    expectRect(root->frame(), makeRect(0, 0, 320, 480));
    // The root's top-left corner (landscape) is the screen's top-right.
    expectPointWithin1e3(root->convertPointToView({0, 0}, nullptr), {320, 0});
    // The way back: (320, 480) lies (160, 240) from the centre, which the inverse turn makes (240,
    // -160). Added to the middle of the bounds, (240, 160), this gives (480, 0), the root's
    // top-right corner.
    expectPointWithin1e3(root->convertPointFromView({320, 480}, nullptr), {480, 0});
}

TEST(UiViewGeometry, ConvertsBetweenAnyTwoViews) {
    // window ─ a (offset 10,20; scrolled by 0,100) ─ b (scaled ×2 about its centre)
    //        └ c (turned a quarter, centre 200,200)
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    Ref<View> a = View::viewWithFrame(makeRect(10, 20, 200, 200));
    // The bounds origin scrolls the content up by 100, so a subview at y = 100 shows at the top
    // edge of `a`.
    a->setBounds(makeRect(0, 100, 200, 200));
    Ref<View> b = View::viewWithFrame(makeRect(0, 100, 50, 50));
    // The scale keeps b's centre (25, 125) in `a` and doubles its size, so b's box there runs from
    // (-25, 75) to (75, 175).
    b->setTransform(gfx::AffineTransform::makeScale(2, 2));
    Ref<View> c = View::viewWithFrame(makeRect(150, 175, 100, 50));
    c->setTransform(gfx::AffineTransform::makeRotation(kQuarterTurn));
    window->addSubview(a);
    a->addSubview(b);
    window->addSubview(c);

    struct Case {
        const char* what;
        // A null view on either side stands for the window's space. No case has null on both,
        // which the loop below relies on.
        const View* from;
        const View* to;
        Point point;
        Point expected;
    };
    // For b's origin: (0, 0) is (-25, 75) in `a`; less the scroll of 100 and plus a's origin (10,
    // 20) it is (-15, -5) in the window. For c's origin: (-50, -25) from the centre turns to (25,
    // -50), which lands at (225, 150).
    const Case cases[] = {
        {"a's scrolled origin to the window", a.get(), nullptr, {0, 100}, {10, 20}},
        {"b's origin, scaled about its centre, to the window", b.get(), nullptr, {0, 0}, {-15, -5}},
        {"b's centre to a", b.get(), a.get(), {25, 25}, {25, 125}},
        {"window to b", nullptr, b.get(), {10 + 25, 20 + 25}, {25, 25}},
        {"c's centre to the window", c.get(), nullptr, {50, 25}, {200, 200}},
        {"c's origin turns about its centre", c.get(), nullptr, {0, 0}, {200 + 25, 200 - 50}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.from) {
            Point p = k.from->convertPointToView(k.point, k.to);
            expectPointWithin1e3(p, k.expected);
            // Converts the result back and expects the starting point. With no target view there
            // is none to call, so `from` itself converts from the window.
            expectPointWithin1e3(
                k.to ? k.to->convertPointToView(p, k.from) : k.from->convertPointFromView(p, nullptr),
                k.point);
        } else {
            expectPointWithin1e3(k.to->convertPointFromView(k.point, nullptr), k.expected);
        }
    }
    // Between two branches: b's centre is (35, 45) in the window, which c
    // (turned about (200, 200)) sees at (y − 150, 225 − x).
    expectPointWithin1e3(b->convertPointToView({25, 25}, c.get()), {-105, 190});
    // There and back between two branches, up to the window and down again, undoing a scale, a
    // scroll and a turn.
    expectPointWithin1e3(c->convertPointToView(b->convertPointToView({3, 4}, c.get()), b.get()), {3, 4});
    // A rectangle maps to the bounding box of its corners.
    expectRect(c->convertRectToView(c->bounds(), nullptr), c->frame());
    // A view's bounds carried into its superview are its frame by definition; for b this passes
    // through its scale.
    expectRect(b->convertRectToView(b->bounds(), a.get()), b->frame());
}

TEST(UiViewGeometry, AutoresizingSharesTheChangeAmongTheFlexibleParts) {
    using namespace ui::Autoresizing;
    struct Case {
        const char* what;
        // The flexible parts of the child; those not named keep their length when the parent
        // changes.
        uint32_t mask;
        Rect expected;  // child frame after the parent grows from 200×100 to 300×160
    };
    // The child starts at (20, 10, 100, 50): margins left 20, right 80, top 10, bottom 40.
    const Case cases[] = {
        {"none stays", None, makeRect(20, 10, 100, 50)},
        {"width and height (18) take all", FlexibleWidth | FlexibleHeight, makeRect(20, 10, 200, 110)},
        {"left margin only", FlexibleLeftMargin, makeRect(120, 10, 100, 50)},
        {"right margin only: nothing moves", FlexibleRightMargin | FlexibleBottomMargin,
         makeRect(20, 10, 100, 50)},
        {"both margins in proportion 20:80", FlexibleLeftMargin | FlexibleRightMargin,
         makeRect(40, 10, 100, 50)},
        {"top margin and height in proportion 10:50", FlexibleTopMargin | FlexibleHeight,
         makeRect(20, 20, 100, 100)},
        {"all three across: 20:100:80", FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin,
         makeRect(30, 10, 150, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<View> parent = View::viewWithFrame(makeRect(0, 0, 200, 100));
        Ref<View> child = View::viewWithFrame(makeRect(20, 10, 100, 50));
        // The mask must be set and the child attached before the parent grows, since the change is
        // shared out at the moment of the resize.
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The parent gains 100 across and 60 down. With margins 20 and 80 flexible, the left one
        // takes 100 × 20 / 100 = 20 and the child moves to x = 40. With all three parts across,
        // 20:100:80 gives 10, 50 and 40, hence x = 30 and width 150.
        parent->setFrame(makeRect(0, 0, 300, 160));
        expectRect(child->frame(), c.expected);
    }

    // Off, the subviews keep their frames.
    Ref<View> parent = View::viewWithFrame(makeRect(0, 0, 200, 100));
    Ref<View> child = View::viewWithFrame(makeRect(20, 10, 100, 50));
    child->setAutoresizingMask(FlexibleWidth);
    parent->addSubview(child);
    // With sharing on, the flexible width would take the whole growth of 200 and become 300. Here
    // the parent grows through its bounds, and the switch still keeps the child as it was.
    parent->setAutoresizesSubviews(false);
    parent->setBounds(makeRect(0, 0, 400, 100));
    expectRect(child->frame(), makeRect(20, 10, 100, 50));
}

TEST(UiViewGeometry, SizeToFitKeepsTheOrigin) {
    // Has a fixed fitting size unlike its frame, so the test can tell what sizeToFit used.
    class Fitted : public View {
    public:
        static Ref<Fitted> make() {
            Ref<Fitted> v(new Fitted);
            v->initWithFrame(makeRect(30, 40, 10, 10));
            return v;
        }
        // Ignores the size offered, so the answer is the same whatever the caller passes.
        gfx::Size sizeThatFits(gfx::Size) const override { return {64, 22}; }
    };
    Ref<Fitted> v = Fitted::make();
    v->sizeToFit();
    // The origin (30, 40) stays, so the centre moves from (35, 45) to (62, 51). Resizing through
    // the bounds would have kept the centre instead.
    expectRect(v->frame(), makeRect(30, 40, 64, 22));
    Ref<View> plain = View::viewWithFrame(makeRect(1, 2, 3, 4));
    plain->sizeToFit();  // the base fits its own size
    expectRect(plain->frame(), makeRect(1, 2, 3, 4));
}

namespace {

// Records the hooks a move calls, with the view's name.
class HookProbe : public View {
public:
    // The hooks write through log_ without a check, so it must be set before the probe joins a
    // tree or gets a subview.
    static Ref<HookProbe> make(std::string name, std::vector<std::string>* log) {
        Ref<HookProbe> v(new HookProbe);
        v->initWithFrame(makeRect(0, 0, 10, 10));
        v->name_ = std::move(name);
        v->log_ = log;
        return v;
    }
    void willMoveToSuperview(View* s) override {
        // Records just whether there is a new superview, which is enough to tell a removal from a
        // move.
        log_->push_back(name_ + (s ? " willMoveTo view" : " willMoveTo none"));
    }
    void didMoveToSuperview() override { log_->push_back(name_ + " didMove"); }
    void willMoveToWindow(ui::Window* w) override {
        log_->push_back(name_ + (w ? " willMoveToWindow window" : " willMoveToWindow none"));
    }
    void didMoveToWindow() override { log_->push_back(name_ + " didMoveToWindow"); }
    void didAddSubview(View*) override { log_->push_back(name_ + " didAddSubview"); }
    void willRemoveSubview(View*) override { log_->push_back(name_ + " willRemoveSubview"); }

private:
    std::string name_;
    // Probes of one test share a log, so the calls on different views stand in one sequence.
    std::vector<std::string>* log_ = nullptr;
};

// Subviews are listed from back to front, so the first tag belongs to the rearmost view.
std::vector<int32_t> tagsOf(const View& v) {
    std::vector<int32_t> tags;
    for (const auto& s : v.subviews()) tags.push_back(s->tag());
    return tags;
}

}  // namespace

TEST(UiViewTree, OrderingOperations) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; their `auto`
        // parameters take the types named here. `kids` keeps the starting order, so k[0] is the
        // view tagged 1 wherever it has moved to.
        void (*op)(View& parent, const std::vector<Ref<View>>& kids, View& extra);
        std::vector<int32_t> order;
    };
    // The parent starts with subviews tagged 1, 2, 3; `extra` is tagged 9.
    const Case cases[] = {
        {"insert at 0", [](View& p, auto&, View& x) { p.insertSubviewAtIndex(&x, 0); }, {9, 1, 2, 3}},
        {"insert past the end is clamped",
         [](View& p, auto&, View& x) { p.insertSubviewAtIndex(&x, 99); },
         {1, 2, 3, 9}},
        {"insert below 2",
         [](View& p, auto& k, View& x) { p.insertSubviewBelowSubview(&x, k[1].get()); },
         {1, 9, 2, 3}},
        {"insert above 2",
         [](View& p, auto& k, View& x) { p.insertSubviewAboveSubview(&x, k[1].get()); },
         {1, 2, 9, 3}},
        {"move 3 below 1",
         [](View& p, auto& k, View&) { p.insertSubviewBelowSubview(k[2].get(), k[0].get()); },
         {3, 1, 2}},
        {"move 1 above 3",
         [](View& p, auto& k, View&) { p.insertSubviewAboveSubview(k[0].get(), k[2].get()); },
         {2, 3, 1}},
        {"move 1 above 2",
         [](View& p, auto& k, View&) { p.insertSubviewAboveSubview(k[0].get(), k[1].get()); },
         {2, 1, 3}},
        {"move 1 to index 2",
         [](View& p, auto& k, View&) { p.insertSubviewAtIndex(k[0].get(), 2); },
         {2, 3, 1}},
        {"bring 1 to front", [](View& p, auto& k, View&) { p.bringSubviewToFront(k[0].get()); }, {2, 3, 1}},
        {"send 3 to back", [](View& p, auto& k, View&) { p.sendSubviewToBack(k[2].get()); }, {3, 1, 2}},
        {"bringing a stranger does nothing",
         [](View& p, auto&, View& x) { p.bringSubviewToFront(&x); },
         {1, 2, 3}},
    };
    // Each case gets a new tree, as the operations change the order that the next case starts
    // from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<View> parent = View::viewWithFrame(makeRect(0, 0, 100, 100));
        // Holds its own reference to each subview, so one taken out and put back in during a move
        // has an owner throughout.
        std::vector<Ref<View>> kids;
        for (int32_t tag : {1, 2, 3}) {
            kids.push_back(View::viewWithFrame(makeRect(0, 0, 10, 10)));
            kids.back()->setTag(tag);
            parent->addSubview(kids.back());
        }
        Ref<View> extra = View::viewWithFrame(makeRect(0, 0, 10, 10));
        extra->setTag(9);
        // A view that moves is taken out before its new place is counted. Moving 1 to index 2
        // leaves 2, 3 and puts it at the end: 2, 3, 1. Counted with 1 still in place, it would
        // have landed before 3. An index of 99 is cut down to the end.
        c.op(*parent, kids, *extra);
        EXPECT_EQ(tagsOf(*parent), c.order);
        // Reordering must not break the links upward: a view put back in its own superview still
        // points to it.
        for (const auto& s : parent->subviews()) EXPECT_EQ(s->superview(), parent.get());
    }
}

TEST(UiViewTree, ViewWithTagSearchesDepthFirst) {
    Ref<View> root = View::viewWithFrame(makeRect(0, 0, 100, 100));
    Ref<View> a = View::viewWithFrame(makeRect(0, 0, 10, 10));
    Ref<View> aChild = View::viewWithFrame(makeRect(0, 0, 10, 10));
    Ref<View> b = View::viewWithFrame(makeRect(0, 0, 10, 10));
    root->addSubview(a);
    a->addSubview(aChild);
    root->addSubview(b);
    // Two views share the tag so that the order of the search decides which one is found.
    aChild->setTag(7);
    b->setTag(7);
    root->setTag(1);
    EXPECT_EQ(root->viewWithTag(7), aChild.get());  // a's subtree comes before b
    // The search begins with the view it is called on, not with its subviews.
    EXPECT_EQ(root->viewWithTag(1), root.get());
    // It goes down from the receiver and not sideways, so b finds itself although a's child has
    // the same tag.
    EXPECT_EQ(b->viewWithTag(7), b.get());
    EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST(UiViewTree, MovesCallTheHooksInOrder) {
    // Declared before the views, so it is still there for any hook called while they are
    // destroyed.
    std::vector<std::string> log;
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    Ref<HookProbe> parent = HookProbe::make("parent", &log);
    Ref<HookProbe> child = HookProbe::make("child", &log);
    parent->addSubview(child);
    // No window hooks yet, since the parent is in no window. The child hears before and after the
    // move, and the parent hears last.
    EXPECT_EQ(log,
              (std::vector<std::string>{"child willMoveTo view", "child didMove", "parent didAddSubview"}));

    log.clear();
    window->addSubview(parent);  // the subtree joins a window
    // Both views are told of the window before either hears that it has moved, each time superview
    // first. The child gets no superview hooks, as its superview did not change. The parent's
    // didMove closes the sequence.
    EXPECT_EQ(log, (std::vector<std::string>{"parent willMoveTo view", "parent willMoveToWindow window",
                                             "child willMoveToWindow window", "parent didMoveToWindow",
                                             "child didMoveToWindow", "parent didMove"}));

    log.clear();
    child->removeFromSuperview();
    // The old superview is told first. The window hooks fall between the child's two superview
    // hooks, in the same nesting as when it joined.
    EXPECT_EQ(log, (std::vector<std::string>{"parent willRemoveSubview", "child willMoveTo none",
                                             "child willMoveToWindow none", "child didMoveToWindow",
                                             "child didMove"}));

    // A move between superviews tells the old one too; here it also leaves the window.
    Ref<HookProbe> other = HookProbe::make("other", &log);
    // Puts the child back into the window's tree; the log is cleared after this because only the
    // next move is under test.
    parent->addSubview(child);
    log.clear();
    other->addSubview(child);
    // The move is one step and not a removal followed by an addition: the child hears of a new
    // superview once and never of none in between. Its window goes to none because `other` is in
    // no window.
    EXPECT_EQ(log, (std::vector<std::string>{"parent willRemoveSubview", "child willMoveTo view",
                                             "child willMoveToWindow none", "child didMoveToWindow",
                                             "child didMove", "other didAddSubview"}));
}
