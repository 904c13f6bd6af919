/*
 * Arms a repeating timer on request and drops it after a tick that leaves nothing to animate and
 * saw no new request.
 */
#include "platform/ui/animation/FrameTimer.h"

#include "platform/core/Clock.h"
#include "platform/ui/animation/AnimationEngine.h"

namespace ui {

FrameTimer& FrameTimer::shared() {
    static FrameTimer timer;
    return timer;
}

void FrameTimer::request() {
    if (ticking_) {
        // The timer's fate is settled at the end of tick(), so a request made by the handler is
        // only noted here.
        requestedDuringTick_ = true;
        return;
    }
    if (isArmed()) return;
    timer_ = core::Timer::scheduledTimer(
        kInterval, [this](core::Timer*) { tick(); }, true);
}

void FrameTimer::tick() {
    ticking_ = true;
    requestedDuringTick_ = false;
    if (handler_) {
        handler_();
    } else {
        AnimationEngine& engine = AnimationEngine::shared();
        engine.advance(core::clockNow());
        engine.runCompletions();
    }
    ticking_ = false;
    if (!requestedDuringTick_ && !AnimationEngine::shared().isAnimating() && timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    } else if (!isArmed()) {
        // ticking_ is already false here, so this request arms a timer instead of setting the flag
        // again.
        request();
    }
}

void FrameTimer::rearmOnCurrentClock() {
    if (!isArmed()) return;
    timer_->invalidate();
    timer_ = nullptr;
    request();
}

void FrameTimer::setFrameHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

}  // namespace ui
