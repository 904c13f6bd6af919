/*
 * Scrolls a view by moving the origin of its bounds, driven by touches, the wheel, calls from code
 * or a timer. These routes meet in the virtual setContentOffset(), which tells the delegate and
 * lets a subclass react. A touch runs from touchesBegan() through touchesMoved() to endDrag(),
 * which hands over to paging, a spring back or deceleration. One timer calls step() for both kinds
 * of motion, and motion_ tells it which is running. The flags forwarding_, claimed_ and dragging_
 * decide whether the content, the subclass or the scrolling gets a touch.
 */
#include "platform/ui/tables/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/ui/text/TextInput.h"

namespace ui {

namespace {
constexpr double kStepInterval = 1.0 / 60;
// Below this speed (points per second) deceleration stops.
constexpr float kStopSpeed = 10;
// How long indicators stay after motion or a flash.
constexpr double kIndicatorLinger = 0.5;

// Cubic ease-out for t in 0..1: fast at first, slow at the end. Half the time covers 1 - 0.5³ =
// 0.875 of the way.
float easeOut(float t) {
    return 1 - (1 - t) * (1 - t) * (1 - t);
}
}  // namespace

core::Ref<ScrollView> ScrollView::scrollViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new ScrollView, [&](ScrollView& v) { return v.initWithFrame(frame); });
}

bool ScrollView::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setClipsToBounds(true);
    return true;
}

ScrollView::~ScrollView() {
    if (timer_) timer_->invalidate();
}

void ScrollView::setContentSize(gfx::Size size) {
    contentSize_ = size;
    markDirty();
}

void ScrollView::setContentOffset(gfx::Point offset) {
    gfx::Rect b = bounds();
    // An unchanged offset causes no layout and no delegate call.
    if (b.origin.x == offset.x && b.origin.y == offset.y) return;
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewDidScroll(this); });
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
    if (!animated) {
        // A motion still running would overwrite the new offset at its next step.
        stopMotion();
        setContentOffset(offset);
        return;
    }
    animateTo(offset);
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    markDirty();
}

gfx::Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

gfx::Point ScrollView::maximumContentOffset() const {
    const gfx::Point lo = minimumContentOffset();
    const gfx::Size s = bounds().size;
    // Content shorter than the view would put the end before the start. The max() makes both
    // equal, so the offset has one legal value and std::clamp in clampedOffset() gets lo <= hi, as
    // it requires.
    return {std::max(lo.x, contentSize_.width + contentInset_.right - s.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - s.height)};
}

gfx::Point ScrollView::clampedOffset(gfx::Point offset) const {
    const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
    // Per axis: the least move that brings [a, a + len) into [o, o + size).
    auto axis = [](float o, float size, float a, float len) {
        // With o = 0 and size = 400, a row at a = 380 of len = 44 ends at 424, so the offset
        // becomes 24. A rect that already fits in the window leaves o as it is.
        if (len >= size || a < o) return a;
        if (a + len > o + size) return a + len - size;
        return o;
    };
    const gfx::Point o = contentOffset();
    const gfx::Size s = bounds().size;
    const gfx::Point target = clampedOffset({axis(o.x, s.width, rect.origin.x, rect.size.width),
                                             axis(o.y, s.height, rect.origin.y, rect.size.height)});
    if (target.x == o.x && target.y == o.y) return;
    setContentOffset(target, animated);
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop_) return false;
    if (!delegate_.ask(true, [&](ScrollViewDelegate& d) { return d.scrollViewShouldScrollToTop(this); }))
        return false;
    setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
    delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewDidScrollToTop(this); });
    return true;
}

void ScrollView::flashScrollIndicators() {
    showIndicators(kIndicatorLinger);
}

bool ScrollView::areIndicatorsShowing() const {
    if (!showsVertical_ && !showsHorizontal_) return false;
    return dragging_ || motion_ != Motion::None || core::clockNow() < indicatorsUntil_;
}

void ScrollView::showIndicators(double seconds) {
    // The later deadline wins, so a short request can't cut a longer one off.
    indicatorsUntil_ = std::max(indicatorsUntil_, core::clockNow() + seconds);
    markDirty();
}

// ---- motion

void ScrollView::startMotion(Motion motion) {
    motion_ = motion;
    // Restarted here so that the first step's dt doesn't include the time spent at rest.
    stepTime_ = core::clockNow();
    // A spring back begun inside step() goes on with the timer that is already running.
    if (timer_ && timer_->isValid()) return;
    // The timer holds the view weakly: a view that goes away mid-motion is freed.
    timer_ = core::Timer::scheduledTimer(
        kStepInterval,
        [weak = core::Weak<ScrollView>(this)](core::Timer* timer) {
            if (const core::Ref<ScrollView> view = weak.lock())
                view->step();
            else
                timer->invalidate();
        },
        true);
}

void ScrollView::stopMotion() {
    motion_ = Motion::None;
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void ScrollView::animateTo(gfx::Point target) {
    animFrom_ = contentOffset();
    animTo_ = target;
    animStart_ = core::clockNow();
    startMotion(Motion::Animating);
}

void ScrollView::step() {
    // A delegate called below may drop the last reference to this view, and the rest of the step
    // still uses its members.
    const auto keep = core::keepAlive(this);
    const double now = core::clockNow();
    const double dt = now - stepTime_;
    stepTime_ = now;
    if (motion_ == Motion::Animating) {
        // Progress comes from the start time rather than from a count of steps, so late timer
        // calls don't stretch the animation. At 0.15 s of 0.3 s, t is 0.5 and e is 0.875.
        const float t = float(std::min(1.0, (now - animStart_) / kAnimationDuration));
        const float e = easeOut(t);
        setContentOffset(
            {animFrom_.x + (animTo_.x - animFrom_.x) * e, animFrom_.y + (animTo_.y - animFrom_.y) * e});
        if (t >= 1) {
            stopMotion();
            showIndicators(kIndicatorLinger);
            delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(this); });
        }
        return;
    }
    if (motion_ != Motion::Decelerating) return;
    // The rate applies per millisecond, hence dt * 1000. A step of 1/60 s at 0.998 keeps
    // 0.998^16.7, about 0.967 of the speed, and longer steps lose proportionally more.
    const float keepFactor = std::pow(decelerationRate_, float(dt * 1000));
    velocity_ = {velocity_.x * keepFactor, velocity_.y * keepFactor};
    gfx::Point next{contentOffset().x + velocity_.x * float(dt), contentOffset().y + velocity_.y * float(dt)};
    const gfx::Point clamped = clampedOffset(next);
    // Worked out before next is replaced by the clamped point, since the code below still needs to
    // know that an end was passed.
    const bool outside = clamped.x != next.x || clamped.y != next.y;
    const bool slow = std::hypot(velocity_.x, velocity_.y) < kStopSpeed;
    if (outside && !bounces_) next = clamped;
    setContentOffset(next);
    if (outside && bounces_) {
        // Past an end: spring back into range (the animation ends the motion).
        animateTo(clamped);
        delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(this); });
        return;
    }
    // Only a view that doesn't bounce gets here with outside set; it stops at the end it has just
    // reached.
    if (slow || outside) {
        stopMotion();
        showIndicators(kIndicatorLinger);
        delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(this); });
    }
}

gfx::Point ScrollView::rubberBanded(gfx::Point offset) const {
    const gfx::Point c = clampedOffset(offset);
    if (!bounces_) return c;
    // Half of the overshoot is kept: 40 points past an end show as 20.
    return {c.x + (offset.x - c.x) / 2, c.y + (offset.y - c.y) / 2};
}

void ScrollView::endDrag(gfx::Point velocity) {
    dragging_ = false;
    const gfx::Point o = contentOffset();
    if (pagingEnabled_) {
        // The page the offset is nearest to, one further along a quick flick.
        const gfx::Size s = bounds().size;
        // With pages of 320, an offset of 400 rounds to page 1. A flick at 500 points per second
        // goes on to page 2, as 320 lies behind the offset. From 500 the rounding already gives
        // page 2, and the p * size < offset test keeps the flick from skipping to page 3. A size
        // of zero returns the offset, avoiding the division.
        auto page = [](float offset, float size, float v) {
            if (size <= 0) return offset;
            float p = std::round(offset / size);
            if (v > 300 && p * size < offset) p += 1;
            if (v < -300 && p * size > offset) p -= 1;
            return p * size;
        };
        const gfx::Point target =
            clampedOffset({page(o.x, s.width, velocity.x), page(o.y, s.height, velocity.y)});
        delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(this, true); });
        animateTo(target);
        return;
    }
    const gfx::Point clamped = clampedOffset(o);
    const bool outside = clamped.x != o.x || clamped.y != o.y;
    // Starting to decelerate takes 50 points per second, five times the speed at which
    // deceleration stops, so a slow release stays put.
    const bool moving = std::hypot(velocity.x, velocity.y) >= kStopSpeed * 5;
    delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(this, outside || moving); });
    if (outside) {
        animateTo(clamped);
    } else if (moving) {
        velocity_ = velocity;
        startMotion(Motion::Decelerating);
    } else {
        showIndicators(kIndicatorLinger);
    }
}

// ---- touches

bool ScrollView::scrollsHorizontally() const {
    return contentSize_.width > bounds().size.width;
}

bool ScrollView::scrollsVertically() const {
    // A content that fits both ways still drags vertically (and bounces).
    return contentSize_.height > bounds().size.height || !scrollsHorizontally();
}

View* ScrollView::hitTest(gfx::Point point, Event* event) {
    View* hit = View::hitTest(point, event);
    // With scrolling disabled the view found is returned, so it gets its touches directly and none
    // of the forwarding here takes place.
    if (!hit || !scrollEnabled_) return hit;
    return this;
}

void ScrollView::forward(const TouchSet& touches, Event* event,
                         void (Responder::*call)(const TouchSet&, Event*)) {
    if (!contentTarget_) return;
    // Held locally because the handler called below may lead to contentTarget_ being cleared or
    // the view being removed. While forwarding_ is set, the touch methods ignore the same touch if
    // it returns through the responder chain.
    const core::Ref<View> target = contentTarget_;
    forwarding_ = true;
    ((*target).*call)(touches, event);
    forwarding_ = false;
}

void ScrollView::cancelContentTouches() {
    if (!contentTarget_) return;
    // The touches the target saw; the set passed to it on cancel is the
    // current one (the touch's own view stays this scroll view).
    const core::Ref<View> target = std::move(contentTarget_);
    // Cleared before the target is called, so a nested cancel finds nothing to cancel twice.
    contentTarget_ = nullptr;
    forwarding_ = true;
    target->touchesCancelled(cancelSet_, nullptr);
    forwarding_ = false;
}

void ScrollView::claimTouch() {
    claimed_ = true;
}

// Whether the content target keeps its drags (TextInput::keepsDrags).
static bool keepsDrags(const View* target) {
    const auto* input = dynamic_cast<const TextInput*>(target);
    return input && input->keepsDrags();
}

void ScrollView::touchesBegan(const TouchSet& touches, Event* event) {
    if (forwarding_) return;  // our own forwarded touch came back up the chain
    Touch* touch = touches.anyObject();
    // One touch is tracked at a time; further fingers are ignored until it ends or is cancelled.
    if (!touch || tracking_) return;
    tracking_ = true;
    dragging_ = false;
    claimed_ = false;
    // Not measured in this view's own coordinates: those shift with the bounds' origin, and the
    // drag would chase its own scrolling.
    touchStart_ = touch->locationInView(nullptr);
    lastPoint_ = touchStart_;
    lastTime_ = touch->timestamp();
    velocity_ = {};
    offsetAtStart_ = contentOffset();
    cancelSet_ = touches;
    if (motion_ == Motion::Decelerating) {
        // The touch stops the content and reaches nothing else.
        stopMotion();
        // A claimed touch that isn't dragging is dropped by touchesMoved(), so catching the
        // content and dragging it on takes a second touch.
        claimed_ = true;
        return;
    }
    stopMotion();
    const gfx::Point local = touch->locationInView(this);
    // The base version is named on purpose, because the override answers this scroll view and
    // would never find the content.
    View* deepest = View::hitTest(local, event);
    contentTarget_ = core::Ref<View>(deepest == this ? nullptr : deepest);
    // Called with the target set but before it sees the touch, so that a subclass can inspect
    // contentTarget() and still claim the touch.
    touchDidBegin(local);
    if (claimed_)
        contentTarget_ = nullptr;  // claimed before the content saw the touch: nothing to cancel
    else
        forward(touches, event, &Responder::touchesBegan);
}

void ScrollView::touchesMoved(const TouchSet& touches, Event* event) {
    if (forwarding_) return;
    Touch* touch = touches.anyObject();
    if (!touch || !tracking_) return;
    const gfx::Point p = touch->locationInView(nullptr);
    const double dt = touch->timestamp() - lastTime_;
    // The sign is that of the offset: a finger going up from y = 300 to 290 in 0.02 s gives +500.
    // Two events with the same timestamp keep the previous speed rather than divide by zero.
    if (dt > 0) velocity_ = {float((lastPoint_.x - p.x) / dt), float((lastPoint_.y - p.y) / dt)};
    lastPoint_ = p;
    lastTime_ = touch->timestamp();
    if (claimed_ && !dragging_) return;
    if (!dragging_) {
        const float moved = std::hypot(p.x - touchStart_.x, p.y - touchStart_.y);
        if (moved < kDragThreshold || !scrollEnabled_ || keepsDrags(contentTarget_.get())) {
            forward(touches, event, &Responder::touchesMoved);
            return;
        }
        dragging_ = true;
        // The content is cancelled before the subclass and the delegate hear of the drag, so a
        // pressed control has let go by then.
        cancelContentTouches();
        touchDidStartDragging();
        delegate_.call([&](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(this); });
    }
    const bool horizontal = scrollsHorizontally(), vertical = scrollsVertically();
    // An axis that can't scroll must not carry speed into the deceleration.
    if (!horizontal) velocity_.x = 0;
    if (!vertical) velocity_.y = 0;
    // Computed from the start of the touch, not from the previous move, so the halving in
    // rubberBanded() isn't applied again to an offset already halved.
    const gfx::Point want{offsetAtStart_.x + (horizontal ? touchStart_.x - p.x : 0),
                          offsetAtStart_.y + (vertical ? touchStart_.y - p.y : 0)};
    setContentOffset(rubberBanded(want));
}

void ScrollView::touchesEnded(const TouchSet& touches, Event* event) {
    if (forwarding_) return;
    Touch* touch = touches.anyObject();
    if (!touch || !tracking_) return;
    tracking_ = false;
    cancelSet_ = TouchSet();  // a touch holds its view: no cycle past the touch's end
    if (dragging_) {
        // A finger that rested before lifting has no speed left.
        const bool rested = touch->timestamp() - lastTime_ > 0.1;
        endDrag(rested ? gfx::Point{} : velocity_);
        return;
    }
    if (claimed_) return;
    // Read before the content's handler runs, since that may scroll the view and change what this
    // location means.
    const gfx::Point local = touch->locationInView(this);
    forward(touches, event, &Responder::touchesEnded);
    contentTarget_ = nullptr;
    touchDidEndWithoutDragging(local);
}

void ScrollView::touchesCancelled(const TouchSet& touches, Event* event) {
    if (forwarding_) return;
    if (!tracking_) return;
    tracking_ = false;
    cancelSet_ = TouchSet();
    forward(touches, event, &Responder::touchesCancelled);
    contentTarget_ = nullptr;
    // Without speed the content still snaps to a page or springs back into range.
    if (dragging_) endDrag({});
}

void ScrollView::scrollWheel(const gl::WheelEvent& event) {
    if (!scrollEnabled_) return;
    stopMotion();
    const gfx::Point o = contentOffset();
    // A wheel step of dy = 1 lowers the offset by 40 points. It is clamped at once, so the wheel
    // never bounces.
    const gfx::Point target = clampedOffset({o.x - event.dx * kWheelLine, o.y - event.dy * kWheelLine});
    setContentOffset(target);
    showIndicators(kIndicatorLinger);
}

void ScrollView::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    std::ostringstream s;
    s << "content=(" << contentSize_.width << ',' << contentSize_.height << ')';
    info.props.push_back(s.str());
    if (dragging_) info.flags.push_back("dragging");
    if (isDecelerating()) info.flags.push_back("decelerating");
}

}  // namespace ui
