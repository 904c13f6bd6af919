/*
 * Holds a call-back and its next fire date, while a RunLoop decides when the timer is due. The
 * factories build a timer through initWithInterval() and initCommon(); scheduledTimer() also adds
 * it to the calling thread's loop. invalidate() clears valid_ once, leaves the loop and releases
 * the target or call-back, or leaves that release to the last fire() in progress. Call-backs and
 * the loop's scheduling methods are called without mutex_, so a call-back can use its own timer.
 */
#include "platform/core/Timer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace core {

namespace {
std::atomic<uint64_t> gNextOrder{1};
}

Ref<Timer> Timer::timerWithInterval(double interval, Object* target, SenderSelector selector, bool repeats) {
    return core::makeInitialised(
        new Timer, [&](Timer& t) { return t.initWithInterval(interval, target, selector, repeats); });
}

Ref<Timer> Timer::timerWithInterval(double interval, Callback callback, bool repeats) {
    return core::makeInitialised(
        new Timer, [&](Timer& t) { return t.initWithInterval(interval, std::move(callback), repeats); });
}

Ref<Timer> Timer::scheduledTimer(double interval, Object* target, SenderSelector selector, bool repeats) {
    Ref<Timer> t = timerWithInterval(interval, target, selector, repeats);
    if (t) RunLoop::current()->addTimer(t);
    return t;
}

Ref<Timer> Timer::scheduledTimer(double interval, Callback callback, bool repeats) {
    Ref<Timer> t = timerWithInterval(interval, std::move(callback), repeats);
    if (t) RunLoop::current()->addTimer(t);
    return t;
}

bool Timer::initCommon(double interval, bool repeats) {
    // std::max would pass a NaN first argument through, since comparing with it gives false, and
    // the fire date would be NaN too.
    if (std::isnan(interval)) {
        log("Timer: the interval is not a number");
        return false;
    }
    repeats_ = repeats;
    // A repeating 0.00002 becomes 0.0001; a one-shot -3 becomes 0 and is due at once.
    interval_ = repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, 0.0);
    order_ = gNextOrder.fetch_add(1, std::memory_order_relaxed);
    fireDate_.store(clockNow() + interval_, std::memory_order_release);
    // Stored last, so a thread that sees the timer valid also sees its interval and date.
    valid_.store(true, std::memory_order_release);
    return true;
}

bool Timer::initWithInterval(double interval, Object* target, SenderSelector selector, bool repeats) {
    if (!target || !selector) {
        log("Timer: a target and a selector are required");
        return false;
    }
    std::lock_guard<std::mutex> g(mutex_);
    target_ = Ref<Object>(target);
    selector_ = selector;
    return initCommon(interval, repeats);
}

bool Timer::initWithInterval(double interval, Callback callback, bool repeats) {
    if (!callback) {
        log("Timer: a call-back is required");
        return false;
    }
    std::lock_guard<std::mutex> g(mutex_);
    callback_ = std::move(callback);
    return initCommon(interval, repeats);
}

Timer::~Timer() = default;

void Timer::invalidate() {
    // Only the first caller gets past the exchange.
    if (!valid_.exchange(false, std::memory_order_acq_rel)) return;
    const auto self = core::keepAlive(this);  // the loop may hold the last reference
    Ref<RunLoop> loop;
    Ref<Object> target;
    Callback callback;
    {
        std::lock_guard<std::mutex> g(mutex_);
        loop = loop_.lock();
        loop_ = Weak<RunLoop>();
        // valid_ is already false, and fire() checks it under this mutex before counting itself,
        // so a count of 0 cannot rise again.
        if (firing_ == 0) {  // otherwise the call in progress releases them
            target = std::move(target_);
            callback = std::move(callback_);
        }
    }
    if (loop) loop->unscheduleTimer(this);
    // target and callback are released here, outside every lock.
}

void Timer::setFireDate(double date) {
    const auto self = core::keepAlive(this);
    Ref<RunLoop> loop;
    {
        std::lock_guard<std::mutex> g(mutex_);
        loop = loop_.lock();
        if (!loop) {
            fireDate_.store(date, std::memory_order_release);
            return;
        }
    }
    loop->rescheduleTimer(this, date);
}

Object* Timer::target() const {
    std::lock_guard<std::mutex> g(mutex_);
    return target_.get();
}

void Timer::fire() {
    const auto self = core::keepAlive(this);
    Ref<Object> target;  // alive across the call even if the call-back invalidates the timer
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (!isValid()) return;
        // A count and not a flag, since fire() can nest: a call-back calling fire() makes it 2,
        // the inner return 1, and the outer return 0.
        ++firing_;
        target = target_;
    }
    struct Done {
        Timer* timer;
        ~Done() {
            // Declared before the guard, so they are destroyed after it unlocks. Being in a
            // destructor, this also runs when the call-back throws.
            Ref<Object> target;
            Callback callback;
            std::lock_guard<std::mutex> g(timer->mutex_);
            if (--timer->firing_ == 0 && !timer->isValid()) {
                target = std::move(timer->target_);
                callback = std::move(timer->callback_);
            }
        }
    } done{this};
    // Read without the lock: while firing_ is above 0, invalidate() leaves callback_ in place.
    if (callback_) {
        callback_(this);
    } else {
        selector_(target.get(), this);
    }
}

std::string Timer::description() const {
    return describe(this, "Interval = %g, FireDate = %.6f, Repeats = %s, Valid = %s", interval_, fireDate(),
                    repeats_ ? "YES" : "NO", isValid() ? "YES" : "NO");
}

}  // namespace core
