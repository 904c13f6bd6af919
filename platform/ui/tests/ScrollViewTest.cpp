// Scroll views: the range with insets, least-movement scrolling, the wheel,
// dragging, deceleration and paging on the clock, and the 10-point rule
// that takes a touch away from the content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/tests/ScrollInput.h"

using core::Ref;
using gfx::makeRect;
using gfx::Point;
using ui::ScrollView;

namespace {

// Records the touch calls the content receives.
class ScrollRecorder : public ui::View {
public:
    // Builds the view in two steps: the Ref takes hold of the bare object first, then
    // initWithFrame sets it up, so a ScrollRecorder is meant to be made here and not with new
    // alone.
    static Ref<ScrollRecorder> make(const gfx::Rect& frame) {
        Ref<ScrollRecorder> v(new ScrollRecorder);
        v->initWithFrame(frame);
        return v;
    }
    // The four overrides don't call ui::View's own versions, so a touch is written down here and
    // goes no further through this class.
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { log.push_back("began"); }
    void touchesMoved(const ui::TouchSet&, ui::Event*) override { log.push_back("moved"); }
    void touchesEnded(const ui::TouchSet&, ui::Event*) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override { log.push_back("cancelled"); }
    std::vector<std::string> log;
};

// Logs the delegate calls in the order they come, so a test can compare the whole sequence and
// notice a missing or extra one.
class Events : public core::Object, public ui::ScrollViewDelegate {
public:
    void scrollViewWillBeginDragging(ScrollView*) override { log.push_back("willBeginDragging"); }
    // The plus sign keeps the flag in the log: "didEndDragging+" means the content goes on
    // decelerating, the plain text that it stopped with the finger.
    void scrollViewDidEndDragging(ScrollView*, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging+" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView*) override { log.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { log.push_back("didEndAnimation"); }
    bool scrollViewShouldScrollToTop(ScrollView*) override { return allowTop; }
    std::vector<std::string> log;
    bool allowTop = true;
};

// A 320 × 400 scroller at (0, 40) over 320 × 2000 of content.
class UiScroll : public ui_scroll_test::ScrollInput {
protected:
    // Unless a test changes the size or the insets, the offset runs from 0 to 2000 - 400 = 1600.
    // Content y appears at window y - offset + 40, the 40 being the scroller's own origin.
    UiScroll() {
        scroll = ScrollView::scrollViewWithFrame(makeRect(0, 40, 320, 400));
        scroll->setContentSize({320, 2000});
        window->addSubview(scroll.get());
        // This reference is what keeps the delegate alive; the scroll view doesn't.
        events = Ref<Events>(new Events);
        scroll->setDelegate(events.get());
    }
    float y() const { return scroll->contentOffset().y; }

    Ref<ScrollView> scroll;
    Ref<Events> events;
};

}  // namespace

TEST_F(UiScroll, InsetsWidenTheRangeAndTheLeastMovementShowsARect) {
    scroll->setContentInset({20, 0, 30, 0});
    EXPECT_EQ(scroll->minimumContentOffset().y, -20);
    EXPECT_EQ(scroll->maximumContentOffset().y, 2000 + 30 - 400);

    struct Case {
        const char* what;
        float from;
        gfx::Rect rect;
        float expected;
    };
    // With 400 points showing, the rect at 600..650 needs 650 - 400 = 250. The one at 1990..2190
    // would need 1790 and is held at 1630, the end with its inset; the one at -50 is held at -20.
    const Case cases[] = {
        {"already shown: no move", 100, makeRect(0, 150, 10, 50), 100},
        {"below: its bottom at the bottom edge", 100, makeRect(0, 600, 10, 50), 250},
        {"above: its top at the top edge", 500, makeRect(0, 300, 10, 50), 300},
        {"taller than the view: its top", 0, makeRect(0, 700, 10, 900), 700},
        {"past the end: clamped to the range", 0, makeRect(0, 1990, 10, 200), 1630},
        {"before the start: the inset's top", 300, makeRect(0, -50, 10, 10), -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the starting offset afresh, so no case depends on where the one before it ended.
        scroll->setContentOffset({0, c.from});
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(y(), c.expected);
    }
}

TEST_F(UiScroll, TheWheelMovesByLinesWithinTheRange) {
    const Point over{100, 200};
    wheel(over, -2);  // towards the user: the content moves up
    EXPECT_EQ(y(), 2 * ScrollView::kWheelLine);
    // Five lines back from two lines down would end before the start.
    wheel(over, 5);
    EXPECT_EQ(y(), 0);  // never before the start
    // Ten points short of the end, less than the three lines that follow.
    scroll->setContentOffset({0, 1590});
    wheel(over, -3);
    EXPECT_EQ(y(), 1600);  // nor past the end
    EXPECT_TRUE(scroll->areIndicatorsShowing());
    // The indicators hide by the clock, so the run loop has to turn before they are gone.
    step(1);
    EXPECT_FALSE(scroll->areIndicatorsShowing());
}

TEST_F(UiScroll, DecelerationStopsInRange) {
    struct Case {
        const char* what;
        float start;
        float fingerFrom, fingerTo;  // window y
        bool bounces;
    };
    // A drag covers these 300 points in six frames, 50 points in 1/60 s, so the finger leaves at
    // about 3000 points a second. From offset 50 or 1550 that carries well past the end of the
    // range.
    const Case cases[] = {
        {"flick up in the middle", 800, 400, 100, true},
        {"flick down at the top, bouncing", 50, 100, 400, true},
        {"flick down at the top, no bounce", 50, 100, 400, false},
        {"flick up at the end, bouncing", 1550, 400, 100, true},
        {"flick up at the end, no bounce", 1550, 400, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setBounces(c.bounces);
        scroll->setContentOffset({0, c.start});
        drag({160, c.fingerFrom}, {160, c.fingerTo});
        const float released = y();
        EXPECT_FALSE(scroll->isDragging());
        step(0.1);
        // Without bounce the content may already rest against the end at release, so movement is
        // expected just of the bouncing cases.
        if (c.bounces) {
            EXPECT_NE(y(), released);  // still moving after the finger left
        }
        bool leftRange = false;  // without bounce the content never leaves the range
        // 360 frames are six seconds. The offset is checked after each one, because a short trip
        // outside the range would not show in the final position.
        for (int frame = 0; frame < 360; ++frame) {
            step(ui::FrameTimer::kInterval);
            leftRange = leftRange || y() < 0 || y() > 1600;
        }
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_GE(y(), 0);
        EXPECT_LE(y(), 1600);
        if (!c.bounces) {
            EXPECT_FALSE(leftRange);
        }
    }
    // The flick in the middle went on past where the finger left it.
    scroll->setBounces(true);
    scroll->setContentOffset({0, 800});
    // The finger covers 100 points, so it leaves the content near 900; the rest of the way must
    // come from deceleration.
    drag({160, 400}, {160, 300});
    const float released = y();
    step(6);
    EXPECT_GT(y(), released + 50);
    EXPECT_LE(y(), 1600);
}

TEST_F(UiScroll, DraggingPastAnEndMovesAtHalfSpeedAndSpringsBack) {
    // The finger rests before it lifts, so what moves the content afterwards is the spring back to
    // 0 and not a flick.
    slowDrag({160, 100}, {160, 300});
    EXPECT_EQ(events->log.front(), "willBeginDragging");
    step(ScrollView::kAnimationDuration + 0.1);
    EXPECT_EQ(y(), 0);

    press({160, 100});
    move({160, 200});
    move({160, 300});
    EXPECT_EQ(y(), -100);  // 200 points of finger, half of it shown past the start
    // Changed in the middle of a drag, and the next move already obeys it: the offset goes from
    // -100 straight to 0.
    scroll->setBounces(false);
    move({160, 310});
    EXPECT_EQ(y(), 0);  // no bounce: stopped at the end
    release({160, 310});
}

TEST_F(UiScroll, PagingSnapsToTheNearestPage) {
    // Four pages of 320, so x runs from 0 to 960. The content is as high as the view, which leaves
    // no room to scroll in y.
    scroll->setContentSize({320 * 4, 400});
    scroll->setPagingEnabled(true);
    struct Case {
        const char* what;
        float from;
        bool quick;
        float fingerDx;
        float page;  // expected offset x
    };
    // Slow drags settle by distance: 100 of 320 points is nearer page 0, 200 is nearer 320. Quick
    // ones follow the direction: 60 points from 320 gives 380, still nearest to 320, yet the flick
    // goes on to 640.
    const Case cases[] = {
        {"a slow short drag goes back", 0, false, -100, 0},
        {"a slow long drag goes on", 0, false, -200, 320},
        {"a quick short flick goes on", 320, true, -60, 640},
        {"a quick flick back", 640, true, 60, 320},
        {"never past the last page", 960, true, -200, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setContentOffset({c.from, 0});
        if (c.quick)
            drag({200, 200}, {200 + c.fingerDx, 200}, 3);
        else
            slowDrag({200, 200}, {200 + c.fingerDx, 200});
        step(ScrollView::kAnimationDuration + 0.05);
        EXPECT_EQ(scroll->contentOffset().x, c.page);
        EXPECT_EQ(scroll->contentOffset().y, 0);
    }
}

TEST_F(UiScroll, ATenPointDragTakesTheTouchFromTheContent) {
    struct Case {
        const char* what;
        std::vector<float> moves;  // finger y after the press at 200
        std::vector<std::string> content;
        bool scrolled;
    };
    // In the last case 205 is five points from the press and still reaches the content; 190 is ten
    // away and cancels the touch. The move to 150 and the release then scroll without a further
    // call to the content.
    const Case cases[] = {
        {"a tap reaches the content", {}, {"began", "ended"}, false},
        {"small moves reach it too", {203, 206}, {"began", "moved", "moved", "ended"}, false},
        {"ten points cancel it once and scroll", {205, 190, 150}, {"began", "moved", "cancelled"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setContentOffset({0, 500});
        Ref<ScrollRecorder> content =
            ScrollRecorder::make(makeRect(0, 600, 320, 200));  // shown at window y 140..340
        scroll->addSubview(content.get());
        press({160, 200});
        for (float m : c.moves) move({160, m});
        // Just the clock moves on here, so the finger has rested and the release carries no speed
        // into the offset check.
        clock.advance(0.5);
        release({160, c.moves.empty() ? 200 : c.moves.back()});
        EXPECT_EQ(content->log, c.content);
        EXPECT_EQ(y() != 500, c.scrolled);
        // The next case adds its own recorder at the same place, so this one has to go first; the
        // steps after it let leftover scrolling finish.
        content->removeFromSuperview();
        step(2);
    }
}

TEST_F(UiScroll, ATouchWhileDeceleratingStopsItAndReachesNoContent) {
    Ref<ScrollRecorder> content = ScrollRecorder::make(makeRect(0, 0, 320, 2000));
    scroll->addSubview(content.get());
    scroll->setContentOffset({0, 800});
    drag({160, 400}, {160, 100});
    // The flick's own press was logged too; what counts is what comes after it.
    content->log.clear();
    step(0.1);
    // If the content had already stopped, the press below would be an ordinary touch and the test
    // would show nothing.
    ASSERT_TRUE(scroll->isDecelerating());
    // press() advances the clock by a second without turning the run loop, so no frame ends the
    // deceleration before the touch arrives.
    press({160, 200});
    EXPECT_FALSE(scroll->isDecelerating());
    const float stopped = y();
    // The finger stays down during these frames, and the content must not start again under it.
    step(0.5);
    EXPECT_EQ(y(), stopped);
    release({160, 200});
    EXPECT_TRUE(content->log.empty());
}

TEST_F(UiScroll, AnimatedOffsetsAndScrollToTopRunOnTheClock) {
    scroll->setContentOffset({0, 900}, true);
    EXPECT_EQ(y(), 0);  // nothing moves before a frame
    step(ScrollView::kAnimationDuration / 2);
    EXPECT_GT(y(), 450);  // eased out: more than half way at half time
    EXPECT_LT(y(), 900);
    // Together with the first half this is one and a half durations, so the animation has ended
    // and reported it once.
    step(ScrollView::kAnimationDuration);
    EXPECT_EQ(y(), 900);
    EXPECT_EQ(events->log, std::vector<std::string>{"didEndAnimation"});

    events->allowTop = false;
    // Either the delegate's refusal or the view's own setting is enough to turn the request down,
    // and the result says so.
    EXPECT_FALSE(scroll->scrollToTop());
    events->allowTop = true;
    scroll->setScrollsToTop(false);
    EXPECT_FALSE(scroll->scrollToTop());
    scroll->setScrollsToTop(true);
    scroll->setContentInset({15, 0, 0, 0});
    EXPECT_TRUE(scroll->scrollToTop());
    step(ScrollView::kAnimationDuration + 0.05);
    // The top is the minimum offset with its inset, -15 and not 0.
    EXPECT_EQ(y(), -15);

    events = nullptr;  // held weakly: a freed delegate hears nothing
    // The animation has to run to its end with no delegate left to tell.
    scroll->setContentOffset({0, 100}, true);
    step(ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(y(), 100);
}
