#pragma once
// Timers: a call-back sent once or repeatedly by a run loop.
//
//   auto t = core::Timer::scheduledTimer(0.5, this, CORE_SELECTOR(Banner, dismiss), false);
//   auto heartbeat = core::Timer::scheduledTimer(2.0, [](core::Timer*) { poll(); }, true);
//   heartbeat->invalidate();            // also allowed from inside its call-back
//
// Ownership: the loop retains a scheduled timer until it is invalidated. A
// timer made with a target and a selector retains its target until it is
// invalidated (and keeps it alive across each call, so the call-back may
// invalidate the timer); the selector receives the timer as its sender. A
// timer made with a std::function owns the function and nothing else; the
// function is destroyed on invalidation (after a call in progress returns).
//
// Firing rule. A one-shot timer fires once, at the first iteration whose
// timers step finds fireDate <= now, and is then invalidated (unless its
// call-back moved its fire date with setFireDate). A repeating timer fires
// at most once per iteration and never catches up: after firing, its next
// fire date is fireDate + k * interval for the smallest k >= 1 that lies
// after now, so it stays on its original grid and missed fires are dropped.
// Repeating intervals below 0.1 ms are raised to 0.1 ms; a negative one-shot
// interval counts as 0.
//
// Thread safety: any call from any thread. The call-back runs on the thread
// of the loop the timer is scheduled on; invalidate() from another thread
// does not stop a call that has already started.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

namespace core {

class RunLoop;

class Timer : public Object {
public:
    using Callback = std::function<void(Timer*)>;
    static constexpr double kMinimumRepeatInterval = 0.0001;

    // Made and scheduled on the calling thread's run loop.
    static Ref<Timer> scheduledTimer(double interval, Object* target, SenderSelector selector, bool repeats);
    static Ref<Timer> scheduledTimer(double interval, Callback callback, bool repeats);
    // Made, not scheduled (RunLoop::addTimer schedules it). Null when the
    // target, selector or call-back is missing.
    static Ref<Timer> timerWithInterval(double interval, Object* target, SenderSelector selector,
                                        bool repeats);
    static Ref<Timer> timerWithInterval(double interval, Callback callback, bool repeats);

    // The first fire date is now + interval.
    bool initWithInterval(double interval, Object* target, SenderSelector selector, bool repeats);
    bool initWithInterval(double interval, Callback callback, bool repeats);

    // Stops the timer for good and releases the target or the call-back.
    void invalidate();
    bool isValid() const { return valid_.load(std::memory_order_acquire); }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // The next fire date on Clock::current()'s time line.
    double fireDate() const { return fireDate_.load(std::memory_order_acquire); }
    // Moves the next fire date (a pending timer can be pushed back or re-armed).
    void setFireDate(double date);
    // Sends the call-back now, outside the schedule; does nothing once invalid.
    void fire();
    // The target of a target/selector timer, or null.
    Object* target() const;

    std::string description() const override;

protected:
    Timer() = default;
    ~Timer() override;

private:
    friend class RunLoop;
    bool initCommon(double interval, bool repeats);

    double interval_ = 0;
    bool repeats_ = false;
    uint64_t order_ = 0;  // creation order, breaks ties between equal fire dates
    std::atomic<bool> valid_{false};
    std::atomic<double> fireDate_{0};

    // Set by RunLoop::performAfter before scheduling, then constant: the
    // target cancelPerforms() looks for.
    const Object* performTarget_ = nullptr;

    mutable std::mutex mutex_;  // guards the fields below
    Weak<RunLoop> loop_;
    Ref<Object> target_;
    SenderSelector selector_;
    Callback callback_;
    int firing_ = 0;

    // Scheduling state of the owning loop, guarded by that loop's mutex.
    bool inLoop_ = false;
};

}  // namespace core
