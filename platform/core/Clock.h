#pragma once
// Time for the run loop, timers and animations.
//
// A clock gives monotonic time in seconds (double, arbitrary origin) and the
// wall-clock time in seconds since the Unix epoch. The process has one
// current clock: the real one (steady_clock and system_clock) unless a test
// installs a ManualClock, whose time moves only when the test advances it:
//
//   core::ManualClock clock;            // installed until it is destroyed
//   auto t = core::Timer::scheduledTimer(0.5, [](core::Timer*) { ... }, false);
//   clock.advance(0.5);                 // also wakes every run loop
//   core::RunLoop::current()->runOnce(false);   // fires the timer
//
// Fire dates are times of the clock that was current when they were set, so
// install a test clock before scheduling anything, and remove it only once no
// other thread reads it any more.
//
// Thread safety: now(), wallTime() and Clock::current() from any thread;
// ManualClock::advance()/set() from any thread; installing and removing a
// clock while no other thread uses the clock (test set-up and tear-down).
#include <atomic>

namespace core {

class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic seconds.
    virtual double now() const = 0;
    // Seconds since 1970-01-01 UTC, with microseconds.
    virtual double wallTime() const = 0;
    // True when real waiting makes this clock's time pass. The run loop waits
    // for a timer by sleeping only on such a clock; on another it sleeps until
    // something wakes it (ManualClock::advance wakes every loop).
    virtual bool advancesByItself() const { return true; }

    // The clock in use; the real clock unless one is installed.
    static Clock& current();
    // The real clock.
    static Clock& real();
    // Makes `clock` current (null restores the real one); returns the
    // previous one (null when that was the real clock).
    static Clock* install(Clock* clock);
};

// Clock::current().now(), the time every timer of the process uses.
inline double clockNow() {
    return Clock::current().now();
}

// A clock for tests: time stands still until advance() or set(). It installs
// itself on construction and puts the previous clock back on destruction.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0.0);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    double now() const override { return now_.load(std::memory_order_acquire); }
    // The wall time at construction plus the time advanced since.
    double wallTime() const override;
    bool advancesByItself() const override { return false; }

    // Moves time forward by `seconds` (>= 0) and wakes every run loop.
    void advance(double seconds);
    // Sets the time (not earlier than now) and wakes every run loop.
    void set(double time);

private:
    std::atomic<double> now_;
    double start_;
    double wallStart_;
    Clock* previous_;
};

}  // namespace core
