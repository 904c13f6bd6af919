#pragma once
// Touches and the events that carry them, as the GL view hands them on.
//
// A Touch is one finger (or the mouse) for its whole life: the same object
// from began to ended, so identity can key it. Locations are kept in window
// points (origin at the top left) and converted on request.
// TouchInput turns pointer input (mouse, fingers) into touches of one view.
// Threads: main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

namespace ui {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch : public core::Object {
public:
    static core::Ref<Touch> touchInView(View* view, gfx::Point windowLocation, double timestamp);

    View* view() const { return view_.get(); }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    // The location in `view`'s bounds (window coordinates for null).
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;

    // Moves the touch on: the current location becomes the previous one.
    void update(TouchPhase phase, gfx::Point windowLocation, double timestamp);
    void setTapCount(int count) { tapCount_ = count; }

protected:
    Touch() = default;

private:
    core::Ref<View> view_;
    TouchPhase phase_ = TouchPhase::Began;
    gfx::Point location_;
    gfx::Point previous_;
    double timestamp_ = 0;
    int tapCount_ = 1;
};

// An unordered collection of distinct touches (kept in insertion order).
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(Touch* touch) { add(touch); }

    size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    // Some touch of the set (the first added), or null.
    Touch* anyObject() const { return touches_.empty() ? nullptr : touches_.front().get(); }
    bool contains(const Touch* touch) const;
    // Adds `touch` unless it is null or already there.
    void add(Touch* touch);
    void remove(const Touch* touch);

    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }

private:
    std::vector<core::Ref<Touch>> touches_;
};

class Event : public core::Object {
public:
    static core::Ref<Event> eventWithTouches(const TouchSet& touches, double timestamp);
    const TouchSet& allTouches() const { return touches_; }
    double timestamp() const { return timestamp_; }

protected:
    Event() = default;

private:
    TouchSet touches_;
    double timestamp_ = 0;
};

// Calls `view`'s touch method for `phase` with `touches` and `event`
// (Stationary calls nothing), holding the view during the call.
void sendTouchesToView(View* view, TouchPhase phase, const TouchSet& touches, Event* event);

// Touches made from pointer input: each pointer (the mouse is pointer 0,
// every finger has its own id) becomes one Touch from its press to its
// release, bound to one view for its whole life, and every change is handed
// to that view's touch methods as a set holding that touch, with one event
// whose allTouches are the live touches (those ending in this event
// included). The view is held during each call, so it may remove itself.
//
// Which view: the router (the application's; default-constructed) hit-tests
// the application's windows at the press, topmost level first (window
// points are screen points: windows cover the screen); the fixed form
// serves one view (an engine-only program's GL view).
//
// - A press is refused when no view is hit (for the fixed form: while the
//   view does not take user interaction or is hidden); while the view is
//   not multi-touch, presses of further pointers on it are refused while
//   one of its touches is live. A refused pointer's later moves and release
//   are dropped.
// - A press of a pointer that is still live cancels the old touch first (its
//   release was lost).
// - A view leaving its window has its live touches cancelled, once
//   (cancelTouchesOfView, called by View as it leaves).
// - Tap count: a press within kMultiTapInterval seconds of the previous
//   touch's release, and within kMultiTapDistance points of where it ended,
//   counts one more tap than that touch; any other press counts 1.
//
// Ownership: live touches, and through them their views, are retained until
// they end; the fixed view is not retained (it owns its TouchInput).
class TouchInput {
public:
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr float kMultiTapDistance = 25.0f;

    // The router over the application's windows.
    TouchInput() = default;
    // One fixed view.
    explicit TouchInput(View* view) : view_(view) {}
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    // One pointer change at `windowLocation` (window points, origin top
    // left). `phase` Stationary is ignored.
    void handle(int64_t pointer, TouchPhase phase, gfx::Point windowLocation, double timestamp);
    // Cancels every live touch (one event per touch).
    void cancelAll(double timestamp);
    // Cancels the live touches bound to `view` (one event per touch).
    void cancelTouchesOfView(const View* view, double timestamp);
    size_t liveTouchCount() const { return live_.size(); }

private:
    // The view a press at `location` goes to, or null.
    View* targetFor(gfx::Point location) const;
    size_t liveTouchesOf(const View* view) const;
    void deliver(Touch* touch, double timestamp);

    View* view_ = nullptr;                      // the fixed view, or null for the router
    std::map<int64_t, core::Ref<Touch>> live_;  // by pointer id
    // The last touch that ended: where, when and its tap count.
    gfx::Point lastTapLocation_;
    double lastTapTime_ = -1.0e9;
    int lastTapCount_ = 0;
};

}  // namespace ui
