#include "platform/ui/Touch.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

core::Ref<Touch> Touch::touchInView(View* view, gfx::Point windowLocation, double timestamp) {
    core::Ref<Touch> touch(new Touch);
    touch->view_ = core::Ref<View>(view);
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

}  // namespace ui
