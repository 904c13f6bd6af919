#pragma once
// The UI's own 1/60-s frame timer, armed only while something is dirty or
// animating: markDirty() and new animations request a frame; each tick runs
// the frame handler (the compositor's compose; by default only the
// animation engine's advance and completions) and disarms the timer unless
// something still animates or asked again during the tick. Idle means no
// timer and no frames.
//
// Threads: main thread only; the timer runs on the main run loop.
#include <functional>

#include "platform/core/Ref.h"
#include "platform/core/Timer.h"

namespace ui {

class FrameTimer {
public:
    static constexpr double kInterval = 1.0 / 60;

    static FrameTimer& shared();

    // Arms the timer unless it is armed.
    void request();
    bool isArmed() const { return timer_ && timer_->isValid(); }
    // Runs one frame now: what a tick does.
    void tick();
    // Re-arms an armed timer on the clock installed now. A test that installs
    // a fresh manual clock calls it (through its driver): the armed timer's
    // fire date was read off the old clock, and a fresh clock that starts
    // earlier would not reach it, so animations would stall. Idle: no-op.
    void rearmOnCurrentClock();
    // Replaces the frame handler (null restores the default).
    void setFrameHandler(std::function<void()> handler);

private:
    FrameTimer() = default;
    core::Ref<core::Timer> timer_;
    std::function<void()> handler_;
    bool requestedDuringTick_ = false;
    bool ticking_ = false;
};

}  // namespace ui
