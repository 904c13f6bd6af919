// The scheduler outside call-backs: update order, timer timing, rescheduling,
// pause and time scale, what it retains, its singleton and its assertions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scheduler/CCScheduler.h"
#include "engine/tests/scheduler/SchedulerProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using schedtest::events;
using schedtest::kFire;
using schedtest::kFire2;
using schedtest::Probe;

namespace {

// Every test starts from a new shared scheduler. GoogleTest builds one fixture object per test, so
// `s` is fetched before SetUp clears the event log, and TearDown purges the singleton so that no
// target, pause state or time scale reaches the next test. TearDown runs before the members are
// destroyed, so the probes are still held here while the scheduler lets go of them.
class Scheduler : public ::testing::Test {
protected:
    void SetUp() override { events().clear(); }
    void TearDown() override { CCScheduler::purgeSharedScheduler(); }

    // Borrowed, not retained. A purge leaves it dangling, so a test that purges must fetch the
    // shared scheduler again before it calls tick(), which goes through this pointer.
    CCScheduler* s = CCScheduler::sharedScheduler();

    // One tick; returns what was called, in order.
    std::string tick(float dt) {
        // Cleared first, so the returned string holds this tick's calls alone and a test can run
        // set-up ticks without their calls showing up later.
        events().clear();
        s->tick(dt);
        return schedtest::joined();
    }
    // Returns a raw pointer that stays good for the whole test, because the reference is kept in
    // `probes_`. That reference also counts as an owner, so a test that needs a target to die must
    // make its own probe instead.
    Probe* probe(const std::string& name) {
        probes_.push_back(Probe::make(name));
        return probes_.back().get();
    }

private:
    std::vector<Ref<Probe>> probes_;
};

// Fixes the meaning of the empty string, on which the later checks for "nothing ran" depend.
TEST_F(Scheduler, TickWithNothingScheduledCallsNothing) {
    EXPECT_EQ(tick(0.1f), "");
}

// PrintTo makes GoogleTest show the case's name in a failure message instead of a dump of the
// struct's bytes.
struct OrderCase {
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<int> priorities;  // probe i is named "p<i>"
    std::string expected;
};

class SchedulerUpdateOrder : public Scheduler, public ::testing::WithParamInterface<OrderCase> {};

// Probes are registered in index order, so the number in a name is also the registration rank,
// which settles ties. For {5, -1, 0, 5, -3} the result is p4 (-3), p1 (-1), p2 (0), then p0 and
// p3, both 5, in the order they came.
TEST_P(SchedulerUpdateOrder, NegativeThenZeroThenPositiveEqualsByRegistration) {
    const OrderCase& c = GetParam();
    for (size_t i = 0; i < c.priorities.size(); ++i) {
        s->scheduleUpdateForTarget(probe("p" + std::to_string(i)), c.priorities[i], false);
    }
    EXPECT_EQ(tick(0.5f), c.expected);
    EXPECT_EQ(tick(0.5f), c.expected) << "the order is stable from tick to tick";
}

// In the last case p0 is registered first with 9, then p1 with 2 must go in front of it and p2
// with 4 between the two, so inserting at the head and in the middle are both covered. The lambda
// turns the case name into the test name, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerUpdateOrder,
    ::testing::Values(
        OrderCase{"MixedPriorities",
                  {5, -1, 0, 5, -3},
                  "p4.update(0.50) p1.update(0.50) p2.update(0.50) p0.update(0.50) p3.update(0.50)"},
        OrderCase{"AllZeroInRegistrationOrder", {0, 0, 0}, "p0.update(0.50) p1.update(0.50) p2.update(0.50)"},
        OrderCase{"NegativesAscending",
                  {-1, -7, -1, -3},
                  "p1.update(0.50) p3.update(0.50) p0.update(0.50) p2.update(0.50)"},
        OrderCase{"PositiveHeadReplaced", {9, 2, 4}, "p1.update(0.50) p2.update(0.50) p0.update(0.50)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimerCase {
    friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    float interval;
    std::vector<float> ticks;
    std::string expected;  // per tick: the argument of the call, or "-"
};

class SchedulerTimerTiming : public Scheduler, public ::testing::WithParamInterface<TimerCase> {};

// Each tick adds one word to `seen`. The sizeof expression is 6, the length of "a.fire" without
// its terminator, so "a.fire(1.20)" becomes "(1.20)"; the probe therefore has to be named "a".
TEST_P(SchedulerTimerTiming, FiresWithTheTimeGatheredAndNeverCatchesUp) {
    const TimerCase& c = GetParam();
    s->scheduleSelector(kFire, probe("a"), c.interval, false);
    std::string seen;
    for (float dt : c.ticks) {
        std::string calls = tick(dt);
        seen += (seen.empty() ? "" : " ") +
                (calls.empty() ? std::string("-") : calls.substr(sizeof "a.fire" - 1));
    }
    EXPECT_EQ(seen, c.expected);
}

// In the first case ticks 2 to 4 gather 0.4, 0.8 and 1.2, which passes 1.0 and fires with 1.20.
// The count then restarts from 0 and not from the extra 0.2, so the next call comes at tick 7. In
// the last case 1.7 s covers the 0.5 s interval three times, yet gives one call with the full
// 1.70.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTimerTiming,
    ::testing::Values(
        // The first tick only starts the clock; then every third 0.4 s tick.
        TimerCase{"OneSecondUnderTicksOfPointFour",
                  1.0f,
                  {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f},
                  "- - - (1.20) - - (1.20) -"},
        TimerCase{"IntervalZeroEveryTickFirstWithZero", 0.0f, {0.1f, 0.2f, 0.3f}, "(0.00) (0.20) (0.30)"},
        // A tick back in time leaves a count below 0 that the next tick
        // fills before it fires again.
        TimerCase{"IntervalZeroUnderATickBackInTime",
                  0.0f,
                  {0.1f, 0.1f, -0.1f, 0.1f, 0.1f},
                  "(0.00) (0.10) - (0.00) (0.10)"},
        TimerCase{
            "LongTickFiresOnceAndDropsTheRest", 0.5f, {0.2f, 0.3f, 0.3f, 1.7f, 0.1f}, "- - (0.60) (1.70) -"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second call finds the existing timer and alters it. A replacement timer would use the next
// tick to start its clock and return nothing, whereas the kept one goes from 0.4 to 0.8, passes
// the new 0.5 and fires.
TEST_F(Scheduler, ReschedulingASelectorOnlyChangesItsInterval) {
    Probe* a = probe("a");
    s->scheduleSelector(kFire, a, 1.0f, false);
    tick(0.4f);  // starts the clock
    tick(0.4f);  // 0.4 gathered
    s->scheduleSelector(kFire, a, 0.5f, false);
    EXPECT_EQ(tick(0.4f), "a.fire(0.80)") << "gathered time kept, one timer only";
    EXPECT_EQ(tick(0.4f), "");
    EXPECT_EQ(tick(0.4f), "a.fire(0.80)");
}

// Switches one timer between interval 0 and a real interval in both directions. At 0.5 the first
// 0.4 s is not enough and 0.8 fires. Back at 0 the next tick passes 0.30 and not 0.00, because the
// clock was started long before.
TEST_F(Scheduler, AnEveryTickTimerGivenALongerIntervalWaitsForIt) {
    Probe* a = probe("a");
    s->scheduleSelector(kFire, a, 0, false);
    tick(0.4f);
    EXPECT_EQ(tick(0.4f), "a.fire(0.40)");
    s->scheduleSelector(kFire, a, 0.5f, false);
    EXPECT_EQ(tick(0.4f), "");
    EXPECT_EQ(tick(0.4f), "a.fire(0.80)");
    s->scheduleSelector(kFire, a, 0, false);
    EXPECT_EQ(tick(0.3f), "a.fire(0.30)");
}

// The calls are mixed between targets on purpose. Timers are grouped by target, so both of b's run
// before a's; a single list in call order would give b.fire2, a.fire2, b.fire, a.fire.
TEST_F(Scheduler, TimersOfATargetRunInInsertionOrderAndTargetsInFirstScheduledOrder) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    s->scheduleSelector(kFire2, b, 0, false);
    s->scheduleSelector(kFire2, a, 0, false);
    s->scheduleSelector(kFire, b, 0, false);
    s->scheduleSelector(kFire, a, 0, false);
    EXPECT_EQ(tick(0.1f), "b.fire2(0.00) b.fire(0.00) a.fire2(0.00) a.fire(0.00)");
}

// The timer is registered first and the update has a positive priority, so neither registration
// order nor priority can put a timer ahead of an update. The arguments differ because an update
// gets the tick's full time, while a timer's first tick only starts its clock.
TEST_F(Scheduler, UpdatesRunBeforeTimers) {
    Probe* a = probe("a");
    s->scheduleSelector(kFire, a, 0, false);
    s->scheduleUpdateForTarget(a, 3, false);
    EXPECT_EQ(tick(0.25f), "a.update(0.25) a.fire(0.00)");
}

// The timer has gathered 0.4 when it is paused. The two paused ticks add nothing, so the ticks
// after the resume bring it to 0.8 and then 1.2, where it fires. Had paused time counted, it would
// have fired on the first tick after the resume.
TEST_F(Scheduler, PauseStopsTimersAndUpdateResumeKeepsGatheredTime) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    s->scheduleSelector(kFire, a, 1.0f, false);
    s->scheduleUpdateForTarget(a, 0, false);
    s->scheduleUpdateForTarget(b, 0, false);
    tick(0.4f);
    EXPECT_EQ(tick(0.4f), "a.update(0.40) b.update(0.40)");
    s->pauseTarget(a);
    EXPECT_EQ(tick(0.4f), "b.update(0.40)");
    EXPECT_EQ(tick(0.4f), "b.update(0.40)");
    s->resumeTarget(a);
    EXPECT_EQ(tick(0.4f), "a.update(0.40) b.update(0.40)");
    EXPECT_EQ(tick(0.4f), "a.update(0.40) b.update(0.40) a.fire(1.20)");
}

// A paused tick does not even start the timer's clock: after the resume the timer passes 0.00, as
// on a first tick, and not 0.10.
TEST_F(Scheduler, ScheduledPausedRunsOnlyAfterResume) {
    Probe* a = probe("a");
    s->scheduleSelector(kFire, a, 0, true);
    s->scheduleUpdateForTarget(a, -2, true);
    EXPECT_EQ(tick(0.1f), "");
    s->resumeTarget(a);
    EXPECT_EQ(tick(0.1f), "a.update(0.10) a.fire(0.00)");
}

struct ScaleCase {
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    float scale;
    const char* expected;
};

class SchedulerTimeScale : public Scheduler, public ::testing::WithParamInterface<ScaleCase> {};

// The first tick is spent on starting the timer's clock, so the second is the one compared. By
// then both calls should carry 0.2 times the scale, for example 0.10 at one half.
TEST_P(SchedulerTimeScale, ScalesWhatUpdatesAndTimersSee) {
    Probe* a = probe("a");
    s->scheduleUpdateForTarget(a, 0, false);
    s->scheduleSelector(kFire, a, 0, false);
    s->setTimeScale(GetParam().scale);
    tick(0.2f);
    EXPECT_EQ(tick(0.2f), GetParam().expected);
}

// With scale 0 the timer still fires, since a count of 0 meets an interval of 0. With scale -1 the
// update receives -0.20, but the timer's count is below its interval and it stays silent.
INSTANTIATE_TEST_SUITE_P(Cases, SchedulerTimeScale,
                         ::testing::Values(ScaleCase{"One", 1.0f, "a.update(0.20) a.fire(0.20)"},
                                           ScaleCase{"Half", 0.5f, "a.update(0.10) a.fire(0.10)"},
                                           ScaleCase{"Three", 3.0f, "a.update(0.60) a.fire(0.60)"},
                                           ScaleCase{"Zero", 0.0f, "a.update(0.00) a.fire(0.00)"},
                                           // the timer's count goes below 0 and it waits
                                           ScaleCase{"Backwards", -1.0f, "a.update(-0.20)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The local reference accounts for 1. The first selector makes it 2, the second adds nothing, and
// the update makes it 3. On the way down, the timers' share is given back when the last selector
// goes, not the first.
TEST_F(Scheduler, RetainsATargetOnceForItsTimersAndOnceForItsUpdate) {
    Ref<Probe> a = Probe::make("a");
    s->scheduleSelector(kFire, a, 0, false);
    s->scheduleSelector(kFire2, a, 1, false);
    EXPECT_EQ(a->retainCount(), 2u);
    s->scheduleUpdateForTarget(a.get(), 0, false);
    EXPECT_EQ(a->retainCount(), 3u);
    s->unscheduleSelector(kFire, a);
    EXPECT_EQ(a->retainCount(), 3u) << "one timer left";
    s->unscheduleSelector(kFire2, a);
    EXPECT_EQ(a->retainCount(), 2u);
    s->unscheduleUpdateForTarget(a);
    EXPECT_EQ(a->retainCount(), 1u);
}

TEST_F(Scheduler, AScheduledTargetStaysAliveUntilUnscheduled) {
    // A weak reference watches the probe without owning it. The probe is made directly, since one
    // from probe() would be kept alive by the fixture.
    core::Weak<Probe> weak;
    {
        Ref<Probe> a = Probe::make("a");
        weak = a;
        s->scheduleSelector(kFire, a, 0, false);
        s->scheduleUpdateForTarget(a.get(), 0, false);
    }
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(tick(0.1f), "a.update(0.10) a.fire(0.00)");
    // Taken as a plain address so that the scheduler stays the sole owner. A strong reference here
    // would keep the probe alive past the next call and the expiry check would fail.
    Probe* raw = const_cast<Probe*>(weak.address());
    s->unscheduleAllSelectorsForTarget(raw);  // also removes the update
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(tick(0.1f), "");
}

TEST_F(Scheduler, PurgeReleasesEveryTargetAndTheNextSchedulerIsEmpty) {
    Ref<Probe> a = Probe::make("a");
    Ref<Probe> b = Probe::make("b");
    s->scheduleSelector(kFire, a, 0, false);
    s->scheduleUpdateForTarget(b.get(), 4, false);
    // Weak, because a strong reference would itself keep the purged scheduler alive.
    core::Weak<CCScheduler> old(s);
    CCScheduler::purgeSharedScheduler();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(b->retainCount(), 1u);
    // The old pointer is dead after the purge, and the tick below goes through `s`.
    s = CCScheduler::sharedScheduler();
    EXPECT_FLOAT_EQ(s->timeScale(), 1.0f);
    EXPECT_EQ(tick(0.1f), "");
    EXPECT_EQ(CCScheduler::sharedScheduler(), s);
}

TEST_F(Scheduler, RemovingWhatIsNotScheduledIsIgnored) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    s->scheduleSelector(kFire, a, 0, false);
    // Both arguments null is accepted as nothing to do, while exactly one null is an assertion, as
    // the UnscheduleNilTarget and UnscheduleNilSelector cases show. Likewise pausing or resuming
    // an unknown target is ignored, but a null one asserts.
    EXPECT_NO_THROW(s->unscheduleSelector(core::SchedulerSelector(), nullptr));
    EXPECT_NO_THROW(s->unscheduleSelector(kFire2, a));
    EXPECT_NO_THROW(s->unscheduleSelector(kFire, b));
    EXPECT_NO_THROW(s->unscheduleUpdateForTarget(nullptr));
    EXPECT_NO_THROW(s->unscheduleUpdateForTarget(a));
    EXPECT_NO_THROW(s->unscheduleAllSelectorsForTarget(nullptr));
    EXPECT_NO_THROW(s->unscheduleAllSelectorsForTarget(b));
    EXPECT_NO_THROW(s->pauseTarget(b));
    EXPECT_NO_THROW(s->resumeTarget(b));
    EXPECT_EQ(tick(0.1f), "a.fire(0.00)");
}

// A target has one update: a second registration used to leave two entries
// for one target, and removing one left the other calling a released target.
TEST_F(Scheduler, ASecondUpdateRegistrationAssertsAndLeavesTheFirstInPlace) {
    Ref<Probe> a = Probe::make("a");
    s->scheduleUpdateForTarget(a.get(), 0, false);
    core::testing::expectAssertion(
        [&] { s->scheduleUpdateForTarget(a.get(), 5, false); },
        "CCScheduler. The target already has an update scheduled. Unschedule it first");
    // One for the local reference and one for the first registration: the refused call must fail
    // before it retains the target.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(tick(0.1f), "a.update(0.10)") << "called once per tick";
    s->unscheduleUpdateForTarget(a);
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(tick(0.1f), "");
    s->scheduleUpdateForTarget(a.get(), 5, false);  // allowed again once removed
    EXPECT_EQ(tick(0.1f), "a.update(0.10)");
}

// Gives a way to construct a scheduler without going through sharedScheduler(). The SecondInstance
// case runs make() and init() together inside the checked call, so the assertion is caught from
// either.
class SecondScheduler : public CCScheduler {
public:
    static Ref<SecondScheduler> make() { return Ref<SecondScheduler>(new SecondScheduler); }
};

// The scheduler and probe are passed in as arguments because the case list is built before any
// fixture exists, so the lambdas have nothing to capture.
struct AssertCase {
    friend void PrintTo(const AssertCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::function<void(CCScheduler*, Probe*)> call;
    const char* message;
};

class SchedulerAssertions : public Scheduler, public ::testing::WithParamInterface<AssertCase> {};

TEST_P(SchedulerAssertions, FailWithTheirMessage) {
    Probe* a = probe("a");
    core::testing::expectAssertion([&] { GetParam().call(s, a); }, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerAssertions,
    ::testing::Values(
        AssertCase{
            "NilSelector",
            [](CCScheduler* s, Probe* a) { s->scheduleSelector(core::SchedulerSelector(), a, 0, false); },
            "Argument selector must be non-nil"},
        AssertCase{"NilTarget", [](CCScheduler* s, Probe*) { s->scheduleSelector(kFire, nullptr, 0, false); },
                   "Argument target must be non-nil"},
        AssertCase{"PauseValueDiffers",
                   [](CCScheduler* s, Probe* a) {
                       // This call fixes the target's pause value as true; the next one, which
                       // passes false for the same target, is the call that must assert.
                       s->scheduleSelector(kFire, a, 0, true);
                       s->scheduleSelector(kFire2, a, 0, false);
                   },
                   "CCScheduler. Trying to schedule a selector with a pause value different than the target"},
        AssertCase{"UnscheduleNilTarget",
                   [](CCScheduler* s, Probe*) { s->unscheduleSelector(kFire, nullptr); },
                   "Target MUST not be nil"},
        AssertCase{"UnscheduleNilSelector",
                   [](CCScheduler* s, Probe* a) { s->unscheduleSelector(core::SchedulerSelector(), a); },
                   "Selector MUST not be NULL"},
        AssertCase{"PauseNil", [](CCScheduler* s, Probe*) { s->pauseTarget(nullptr); },
                   "target must be non nil"},
        AssertCase{"ResumeNil", [](CCScheduler* s, Probe*) { s->resumeTarget(nullptr); },
                   "target must be non nil"},
        AssertCase{"ScheduleTimer",
                   [](CCScheduler* s, Probe* a) { s->scheduleTimer(CCTimer::timerWithTarget(a, kFire)); },
                   "Not implemented. Use scheduleSelector:forTarget:"},
        AssertCase{"UnscheduleTimer",
                   [](CCScheduler* s, Probe* a) { s->unscheduleTimer(CCTimer::timerWithTarget(a, kFire)); },
                   "Not implemented. Use unscheduleSelector:forTarget:"},
        AssertCase{"UnscheduleAllTimers", [](CCScheduler* s, Probe*) { s->unscheduleAllTimers(); },
                   "Not implemented. Use unscheduleAllSelectors"},
        AssertCase{"SecondInstance", [](CCScheduler*, Probe*) { SecondScheduler::make()->init(); },
                   "Attempted to allocate a second instance of a singleton."},
        // A nested tick would reuse the running tick's bookkeeping.
        AssertCase{"TickInsideATick",
                   [](CCScheduler* s, Probe* a) {
                       // Interval 0 makes the timer fire on its very first tick, so the outer tick
                       // below is enough to reach this nested one.
                       a->onFire = [s] { s->tick(0.1f); };
                       s->scheduleSelector(kFire, a, 0, false);
                       s->tick(0.1f);
                   },
                   "CCScheduler: tick: called from inside a tick"}),
    [](const auto& info) { return std::string(info.param.name); });

// The timer made by the factory is already complete; calling the argument-less init() on it must
// raise a named exception, not an assertion.
TEST(SchedulerTimer, PlainInitThrowsTimerInvalid) {
    Ref<Probe> a = Probe::make("a");
    Ref<CCTimer> timer = CCTimer::timerWithTarget(a, kFire);
    core::testing::expectException([&] { timer->init(); }, "TimerInvalid",
                                   "Invalid init for Timer. Use initWithTarget:sel:");
}

// The description shows the target's class, Probe, and not its name "a". The target's count stays
// at 1 because the timer does not own it; while a selector is scheduled, it is the scheduler that
// holds the target.
TEST(SchedulerTimer, DescriptionNamesTargetClassAndSelectorAndDoesNotRetain) {
    Ref<Probe> a = Probe::make("a");
    Ref<CCTimer> timer = CCTimer::timerWithTarget(a, kFire, 2.5f);
    EXPECT_EQ(timer->description(),
              "<CCTimer = " + core::addressString(timer.get()) + " | target:Probe selector:(fire)>");
    EXPECT_FLOAT_EQ(timer->interval(), 2.5f);
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(timer->retainCount(), 1u);
}

}  // namespace
