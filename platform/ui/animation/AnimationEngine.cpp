/*
 * Tracks which views have unfinished animations and queues the delegate calls those animations
 * cause. animationAdded registers a view and requests frames; advance then marks starts and ends
 * against the clock, drops finished animations from their layers and forgets views with nothing
 * left to run. Delegates are not called there but in runCompletions, which empties the queue.
 */
#include "platform/ui/animation/AnimationEngine.h"

#include <algorithm>

#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/views/View.h"

namespace ui {

AnimationEngine& AnimationEngine::shared() {
    static AnimationEngine engine;
    return engine;
}

void AnimationEngine::animationAdded(View& view, BasicAnimation& animation) {
    // A fresh number on every add, so an animation added again takes its place by the latest add.
    animation.sequence_ = nextSequence_++;
    animation.started_ = false;
    animation.ended_ = false;
    // The address alone isn't enough: a new view may occupy the memory of a destroyed one whose
    // expired entry is still listed.
    const bool known = std::any_of(views_.begin(), views_.end(), [&](const core::Weak<View>& v) {
        return v.address() == &view && !v.expired();
    });
    if (!known) views_.emplace_back(&view);
    FrameTimer::shared().request();
}

void AnimationEngine::animationStopped(BasicAnimation& animation, bool finished) {
    // ended_ allows one stop call per run, whether the animation was cut short here or ended in
    // advance.
    if (animation.ended_) return;
    animation.ended_ = true;
    calls_.push_back({core::Ref<BasicAnimation>(&animation), false, finished});
}

void AnimationEngine::advance(double now) {
    std::vector<core::Weak<View>> views = views_;
    // The list is rebuilt below from the views still running, which also discards expired ones.
    views_.clear();
    for (const core::Weak<View>& weak : views) {
        core::Ref<View> view = weak.lock();
        if (!view) continue;
        Layer& layer = *view->layer();
        std::vector<Layer::Entry> kept;
        for (Layer::Entry& e : layer.animations_) {
            BasicAnimation& a = *e.animation;
            if (!a.started_ && now >= a.start_) {
                a.started_ = true;
                calls_.push_back({e.animation, true, true});
            }
            // Not an alternative to the start test: after a long frame, one pass can queue both
            // the start and the stop.
            if (!a.ended_ && now >= a.endTime()) {
                a.ended_ = true;
                calls_.push_back({e.animation, false, true});
                view->markDirty();
                if (a.removedOnCompletion_) continue;
            }
            kept.push_back(std::move(e));
        }
        layer.animations_ = std::move(kept);
        // An animation waiting for its begin time counts as running; one kept after its end does
        // not.
        const bool running = std::any_of(layer.animations_.begin(), layer.animations_.end(),
                                         [](const Layer::Entry& e) { return !e.animation->ended_; });
        if (running) views_.push_back(weak);
    }
}

void AnimationEngine::runCompletions() {
    // Starts before stops; each kind in the order the animations started.
    std::vector<Call> calls = std::move(calls_);
    // Calls queued by a delegate during the loop land in the emptied queue and wait for the next
    // run.
    calls_.clear();
    std::stable_sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) {
        if (a.start != b.start) return a.start;
        return a.animation->sequence_ < b.animation->sequence_;
    });
    for (const Call& call : calls) {
        BasicAnimation* animation = call.animation.get();
        animation->delegate().call([&](AnimationDelegate& d) {
            if (call.start)
                d.animationDidStart(animation);
            else
                d.animationDidStop(animation, call.finished);
        });
    }
}

// Undelivered calls count too, even when no view is left to animate.
bool AnimationEngine::isAnimating() const {
    if (!calls_.empty()) return true;
    return std::any_of(views_.begin(), views_.end(), [](const core::Weak<View>& v) { return !v.expired(); });
}

}  // namespace ui
