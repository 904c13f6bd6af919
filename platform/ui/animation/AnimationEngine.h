#pragma once
// Moves every layer's animations on: the compositor calls advance(now)
// before it lays out and draws, and runCompletions() after it presented,
// so a finished animation's last frame is on screen before its delegate
// hears of it. Without a compositor the frame timer (FrameTimer.h) makes
// the same two calls.
//
// Threads: main thread only.
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/animation/Animation.h"

namespace ui {

class View;

class AnimationEngine {
public:
    static AnimationEngine& shared();

    // Starts the animations whose begin time came, ends those past their end
    // (taking off the ones removed on completion) and queues their delegate
    // calls.
    void advance(double now);
    // Makes the queued did-start and did-stop calls in start order.
    void runCompletions();
    // True while some animation has not ended, or calls are queued.
    bool isAnimating() const;

    // Used by Layer: an animation was added to `view`'s layer, or one left
    // it before its end.
    void animationAdded(View& view, BasicAnimation& animation);
    void animationStopped(BasicAnimation& animation, bool finished);

private:
    AnimationEngine() = default;
    struct Call {
        core::Ref<BasicAnimation> animation;
        bool start;
        bool finished;
    };

    std::vector<core::Weak<View>> views_;  // views whose layers have animations
    std::vector<Call> calls_;
    uint64_t nextSequence_ = 1;
};

}  // namespace ui
