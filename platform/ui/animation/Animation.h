#pragma once
// Layer animations: a BasicAnimation moves one animatable property (named
// by a key path) of a view's presentation from a value to another over a
// duration, paced by a Timing. It never changes the model.
//
// Key paths: "position" (= centre), "position.x", "position.y", "bounds",
// "transform", "transform.scale", "opacity" (= alpha), "backgroundColor".
// Values are floats for the single components, gfx::Point, gfx::Rect,
// gfx::AffineTransform and Color otherwise. A missing from value is the
// presentation value when the animation is added; a missing to value is the
// model value (read on every frame).
//
// Time: begin time 0 means "when added"; any other value is a time of
// core::clockNow() (now + delay). Before its begin time an animation shows
// only with FillMode Backwards or Both; after its end only with Forwards or
// Both, otherwise the model shows again. removedOnCompletion (the default)
// takes a finished animation off its layer; a kept one answers
// animationForKey. Transforms interpolate their translation, rotation and
// scale, so turns take the short way through the angle given.
//
// The delegate (held weakly) hears did-start and did-stop(finished); a stop
// is finished = false when the animation was replaced or removed early.
// Calls are queued and made by AnimationEngine::runCompletions, in the
// order the animations started.
//
// Threads: main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/animation/Timing.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class BasicAnimation;
class Transition;
class View;
struct Presentation;

using AnimationValue = std::variant<float, gfx::Point, gfx::Rect, gfx::AffineTransform, Color>;

enum class FillMode { Removed, Forwards, Backwards, Both };

// The animatable properties a key path names.
enum class KeyPath {
    Position,
    PositionX,
    PositionY,
    Bounds,
    Transform,
    TransformScale,
    Opacity,
    BackgroundColor
};
// Null for an unknown key path.
std::optional<KeyPath> keyPathNamed(const std::string& name);
const char* keyPathName(KeyPath path);
// The key path's value in `presentation`, and the presentation with it set.
AnimationValue valueOf(const Presentation& presentation, KeyPath path);
void setValue(Presentation& presentation, KeyPath path, const AnimationValue& value);
// `from` + (`to` − `from`) × progress; transforms by their parts. Values of
// different kinds give `to`.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, float progress);

class AnimationDelegate {
public:
    virtual void animationDidStart(BasicAnimation* /*animation*/) {}
    virtual void animationDidStop(BasicAnimation* /*animation*/, bool /*finished*/) {}

protected:
    ~AnimationDelegate() = default;
};

class BasicAnimation : public core::Object {
public:
    static constexpr double kDefaultDuration = 0.25;

    // Null for an unknown key path (logged).
    static core::Ref<BasicAnimation> animationWithKeyPath(const std::string& keyPath);

    const std::string& keyPathString() const { return keyPathString_; }
    KeyPath keyPath() const { return keyPath_; }
    const std::optional<AnimationValue>& fromValue() const { return from_; }
    void setFromValue(std::optional<AnimationValue> value) { from_ = std::move(value); }
    const std::optional<AnimationValue>& toValue() const { return to_; }
    void setToValue(std::optional<AnimationValue> value) { to_ = std::move(value); }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds > 0 ? seconds : kDefaultDuration; }
    double beginTime() const { return beginTime_; }
    void setBeginTime(double time) { beginTime_ = time; }
    const Timing& timingFunction() const { return timing_; }
    void setTimingFunction(const Timing& timing) { timing_ = timing; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    const WeakDelegate<AnimationDelegate>& delegate() const { return delegate_; }

    // Once added: when it starts and ends (clock seconds).
    double startTime() const { return start_; }
    double endTime() const { return start_ + duration_; }
    // The value it shows at `now` over `model`, or null when it shows nothing.
    std::optional<AnimationValue> valueAt(double now, const AnimationValue& model) const;

    // Non-null for a transition, which changes no property (Transition.h).
    virtual const Transition* asTransition() const { return nullptr; }

    std::string description() const override;

protected:
    BasicAnimation() = default;

private:
    friend class Layer;
    friend class Transition;
    friend class AnimationEngine;

    std::string keyPathString_;
    KeyPath keyPath_ = KeyPath::Position;
    std::optional<AnimationValue> from_;
    std::optional<AnimationValue> to_;
    double duration_ = kDefaultDuration;
    double beginTime_ = 0;
    Timing timing_ = Timing::defaultTiming();
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
    WeakDelegate<AnimationDelegate> delegate_;

    // Set when added to a layer.
    std::optional<AnimationValue> resolvedFrom_;
    double start_ = 0;
    uint64_t sequence_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace ui
