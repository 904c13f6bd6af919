/*
 * Turns raw pointer events into touches and hands them to a view. TouchInput::handle() finds or
 * creates the Touch for a pointer in live_, updates it and calls deliver(), which wraps it in an
 * Event and picks the view method by phase. A pointer must begin before its other phases count.
 * The place and time of the last ended touch are kept to count repeated taps.
 */
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"

namespace ui {

core::Ref<Touch> Touch::touchInView(View* view, gfx::Point windowLocation, double timestamp) {
    core::Ref<Touch> touch(new Touch);
    touch->view_ = core::Ref<View>(view);
    // Both locations start equal, so a new touch shows no movement.
    touch->location_ = touch->previous_ = windowLocation;
    touch->timestamp_ = timestamp;
    return touch;
}

gfx::Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

gfx::Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromWindow(previous_) : previous_;
}

void Touch::update(TouchPhase phase, gfx::Point windowLocation, double timestamp) {
    phase_ = phase;
    // Must come before location_ is overwritten, or the previous location would be lost.
    previous_ = location_;
    location_ = windowLocation;
    timestamp_ = timestamp;
}

bool TouchSet::contains(const Touch* touch) const {
    return std::any_of(touches_.begin(), touches_.end(), [touch](const auto& t) { return t.get() == touch; });
}

void TouchSet::add(Touch* touch) {
    if (touch && !contains(touch)) touches_.emplace_back(touch);
}

void TouchSet::remove(const Touch* touch) {
    touches_.erase(
        std::remove_if(touches_.begin(), touches_.end(), [touch](const auto& t) { return t.get() == touch; }),
        touches_.end());
}

core::Ref<Event> Event::eventWithTouches(const TouchSet& touches, double timestamp) {
    core::Ref<Event> event(new Event);
    event->touches_ = touches;
    event->timestamp_ = timestamp;
    return event;
}

void TouchInput::handle(int64_t pointer, TouchPhase phase, gfx::Point windowLocation, double timestamp) {
    if (phase == TouchPhase::Stationary) return;
    auto it = live_.find(pointer);
    if (phase == TouchPhase::Began) {
        if (it != live_.end()) {
            // The release of this pointer was lost: finish its old touch.
            core::Ref<Touch> stale = it->second;
            // A null view gives window coordinates, so the old touch is cancelled where it last
            // was.
            stale->update(TouchPhase::Cancelled, stale->locationInView(nullptr), timestamp);
            deliver(stale.get(), timestamp);
            // Erased by key, not through the iterator, since the touch method just called may have
            // changed live_.
            live_.erase(pointer);
        }
        if (!view_->isUserInteractionEnabled() || view_->isHidden()) return;
        // A pointer refused here is not stored in live_, so its later moves and release are
        // dropped too.
        if (!view_->isMultipleTouchEnabled() && !live_.empty()) return;
        core::Ref<Touch> touch = Touch::touchInView(view_, windowLocation, timestamp);
        // Time runs from the last release to this press, and distance is in window points; both
        // must be within their limits. A third quick press nearby gets count 3, a late or distant
        // one starts again at 1.
        bool again = timestamp - lastTapTime_ <= kMultiTapInterval &&
                     std::hypot(windowLocation.x - lastTapLocation_.x,
                                windowLocation.y - lastTapLocation_.y) <= kMultiTapDistance;
        touch->setTapCount(again ? lastTapCount_ + 1 : 1);
        live_.emplace(pointer, touch);
        deliver(touch.get(), timestamp);
        return;
    }
    if (it == live_.end()) return;  // a refused pointer, or one never pressed
    // This reference keeps the touch alive for deliver() once its entry in live_ is erased.
    core::Ref<Touch> touch = it->second;
    touch->update(phase, windowLocation, timestamp);
    // A cancelled touch is not recorded, so it cannot count towards a multiple tap.
    if (phase == TouchPhase::Ended) {
        lastTapLocation_ = windowLocation;
        lastTapTime_ = timestamp;
        lastTapCount_ = touch->tapCount();
    }
    // An ending touch leaves the live set first, so that it ends even when a
    // touch method throws.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) live_.erase(pointer);
    deliver(touch.get(), timestamp);
}

void TouchInput::cancelAll(double timestamp) {
    // Starts from begin() each time because handle() erases the entry, and the view's method may
    // change the map further.
    while (!live_.empty()) {
        auto it = live_.begin();
        handle(it->first, TouchPhase::Cancelled, it->second->locationInView(nullptr), timestamp);
    }
}

void TouchInput::deliver(Touch* touch, double timestamp) {
    TouchSet all;
    for (const auto& [id, live] : live_) all.add(live.get());
    // An ending touch has already left live_ and is added here so the event still lists it; for
    // one still live, add() ignores the duplicate.
    all.add(touch);
    core::Ref<Event> event = Event::eventWithTouches(all, timestamp);
    TouchSet touches(touch);
    core::Ref<View> keep(view_);  // a touch method may drop the last reference to the view
    switch (touch->phase()) {
        case TouchPhase::Began:
            view_->touchesBegan(touches, event.get());
            break;
        case TouchPhase::Moved:
            view_->touchesMoved(touches, event.get());
            break;
        case TouchPhase::Ended:
            view_->touchesEnded(touches, event.get());
            break;
        case TouchPhase::Cancelled:
            view_->touchesCancelled(touches, event.get());
            break;
        case TouchPhase::Stationary:
            break;
    }
}

}  // namespace ui
