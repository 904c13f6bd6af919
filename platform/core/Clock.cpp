/*
 * Supplies the real clock and the switch that lets a manual one stand in for it. An atomic pointer
 * holds the installed clock, with null meaning the real one, and each manual clock restores its
 * predecessor when destroyed, so nested ones must go in reverse order.
 */
#include "platform/core/Clock.h"

#include <sys/time.h>

#include <chrono>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"

namespace core {

namespace {

class RealClock : public Clock {
public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    double wallTime() const override {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
    }
};

RealClock gRealClock;
std::atomic<Clock*> gInstalled{nullptr};

}  // namespace

Clock& Clock::real() {
    return gRealClock;
}

Clock& Clock::current() {
    Clock* c = gInstalled.load(std::memory_order_acquire);
    return c ? *c : gRealClock;
}

Clock* Clock::install(Clock* clock) {
    // The real clock is stored as null, so the exchange also answers null whenever the real clock
    // was the previous one.
    return gInstalled.exchange(clock == &gRealClock ? nullptr : clock, std::memory_order_acq_rel);
}

// Installing comes last, once the times are set, so that a clock made current already has its
// values.
ManualClock::ManualClock(double start)
    : now_(start), start_(start), wallStart_(gRealClock.wallTime()), previous_(install(this)) {}

ManualClock::~ManualClock() {
    install(previous_);
}

double ManualClock::wallTime() const {
    // Started at 10 with the wall at 1000, a clock now at 12.5 answers 1002.5.
    return wallStart_ + (now() - start_);
}

void ManualClock::advance(double seconds) {
    CORE_ASSERT(seconds >= 0, format("a manual clock cannot go back (advance by %g)", seconds));
    // Single writer per test in practice; a CAS loop keeps concurrent advances exact.
    double t = now_.load(std::memory_order_relaxed);
    // A failed exchange reloads t, so the sum is taken afresh from the latest time.
    while (!now_.compare_exchange_weak(t, t + seconds, std::memory_order_acq_rel)) {
    }
    RunLoop::wakeAll();
}

void ManualClock::set(double time) {
    CORE_ASSERT(time >= now(), format("a manual clock cannot go back (from %g to %g)", now(), time));
    now_.store(time, std::memory_order_release);
    RunLoop::wakeAll();
}

}  // namespace core
