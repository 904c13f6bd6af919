/*
 * Turns pointer changes into touches and delivers them to views. A press picks a target and enters
 * a touch in the live map, later changes of that pointer update the same touch, and an ending one
 * leaves the map before delivery. Each delivery builds an event from the live touches plus the
 * changed one and calls the view's matching method. Touch methods may change the map while they
 * run, so the cancelling loops find their place again after each call.
 */
#include "platform/ui/views/Touch.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/views/Application.h"
#include "platform/ui/views/View.h"

namespace ui {

core::Ref<Touch> Touch::touchInView(View* view, gfx::Point windowLocation, double timestamp) {
    core::Ref<Touch> touch(new Touch);
    touch->view_ = core::Ref<View>(view);
    // Both start equal, so a new touch shows no movement.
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

View* TouchInput::targetFor(gfx::Point location) const {
    // The fixed view takes a press wherever it lands; the location is not tested.
    if (view_) return view_->isUserInteractionEnabled() && !view_->isHidden() ? view_ : nullptr;
    return Application::sharedApplication().hitTest(location);
}

size_t TouchInput::liveTouchesOf(const View* view) const {
    return static_cast<size_t>(std::count_if(
        live_.begin(), live_.end(), [view](const auto& entry) { return entry.second->view() == view; }));
}

void TouchInput::handle(int64_t pointer, TouchPhase phase, gfx::Point windowLocation, double timestamp) {
    if (phase == TouchPhase::Stationary) return;
    auto it = live_.find(pointer);
    if (phase == TouchPhase::Began) {
        if (it != live_.end()) {
            // The release of this pointer was lost: finish its old touch.
            core::Ref<Touch> stale = it->second;
            // The old touch is cancelled where it last was, since the new position belongs to the
            // next touch.
            stale->update(TouchPhase::Cancelled, stale->locationInView(nullptr), timestamp);
            // Erased before the new press is judged, or the old touch would make a view that is
            // not multi-touch refuse it.
            live_.erase(pointer);
            deliver(stale.get(), timestamp);
        }
        // Looked up after the cancellation, whose touch methods may have changed the views.
        View* target = targetFor(windowLocation);
        if (!target) return;
        if (!target->isMultipleTouchEnabled() && liveTouchesOf(target) > 0) return;
        core::Ref<Touch> touch = Touch::touchInView(target, windowLocation, timestamp);
        // After a single tap released at 10.0 s, a press at 10.3 s and 20 points away passes both
        // limits and counts 2; at 10.4 s it would count 1.
        bool again = timestamp - lastTapTime_ <= kMultiTapInterval &&
                     std::hypot(windowLocation.x - lastTapLocation_.x,
                                windowLocation.y - lastTapLocation_.y) <= kMultiTapDistance;
        touch->setTapCount(again ? lastTapCount_ + 1 : 1);
        // Entered before delivery, so the touch already counts as live, and can be cancelled,
        // while the view handles its start.
        live_.emplace(pointer, touch);
        deliver(touch.get(), timestamp);
        return;
    }
    if (it == live_.end()) return;  // a refused pointer, or one never pressed
    // This reference keeps the touch alive once the map's own is erased below.
    core::Ref<Touch> touch = it->second;
    touch->update(phase, windowLocation, timestamp);
    if (phase == TouchPhase::Ended) {
        // Only a release is remembered; a cancelled touch leaves the tap record as it was.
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
    while (!live_.empty()) {
        // Each call erases the entry it cancels, so the loop moves on; starting from the front
        // again also covers touches that a touch method adds or ends.
        auto it = live_.begin();
        handle(it->first, TouchPhase::Cancelled, it->second->locationInView(nullptr), timestamp);
    }
}

void TouchInput::cancelTouchesOfView(const View* view, double timestamp) {
    for (auto it = live_.begin(); it != live_.end();) {
        if (it->second->view() != view) {
            ++it;
            continue;
        }
        const int64_t pointer = it->first;
        const gfx::Point where = it->second->locationInView(nullptr);
        handle(pointer, TouchPhase::Cancelled, where, timestamp);
        // Continues at the next larger id, whether or not the old entry's neighbours survived:
        // with pointers 0, 2 and 5, cancelling 2 leads to 5. A touch added meanwhile under the
        // same or a smaller id is not visited.
        it = live_.upper_bound(pointer);  // the call may have changed the map
    }
}

void TouchInput::deliver(Touch* touch, double timestamp) {
    TouchSet all;
    for (const auto& [id, live] : live_) all.add(live.get());
    // An ending touch has already left the map and is put back into the set here; for a live one
    // this adds nothing.
    all.add(touch);
    core::Ref<Event> event = Event::eventWithTouches(all, timestamp);
    sendTouchesToView(touch->view(), touch->phase(), TouchSet(touch), event.get());
}

void sendTouchesToView(View* view, TouchPhase phase, const TouchSet& touches, Event* event) {
    if (!view) return;
    const core::Ref<View> keep(view);  // a touch method may drop the last other reference
    switch (phase) {
        case TouchPhase::Began:
            view->touchesBegan(touches, event);
            break;
        case TouchPhase::Moved:
            view->touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            view->touchesCancelled(touches, event);
            break;
        case TouchPhase::Stationary:
            break;
    }
}

}  // namespace ui
