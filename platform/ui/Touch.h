#pragma once
// Touches and the events that carry them, as the GL view hands them on.
//
// A Touch is one finger (or the mouse) for its whole life: the same object
// from began to ended, so identity can key it. Locations are kept in window
// points (origin at the top left) and converted on request.
// Threads: main thread only.
#include <cstddef>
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

}  // namespace ui
