// The scheduler changed from inside its own call-backs: removals of the
// running timer, other timers, whole targets and updates; registrations made
// during a tick; pausing; purging; a call-back that throws. Run under
// AddressSanitizer, these also catch any freed entry that a walk still visits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scheduler/CCScheduler.h"
#include "engine/tests/scheduler/SchedulerProbe.h"
#include "platform/core/Exception.h"

using core::Ref;
using schedtest::events;
using schedtest::kFire;
using schedtest::kFire2;
using schedtest::kFire3;
using schedtest::Probe;

namespace {

// Changes the scheduler from inside its own call-backs and compares what each tick calls with an
// expected string. A case's setup registers up to three probes and gives them hooks; the hooks
// then remove, add, pause or purge while a tick is walking its entries. tickOnce empties the
// shared event log before ticking, so its result holds the calls of that tick alone, in order. The
// scheduler is shared as well, so each test purges it at the end and leaves no registrations to
// the next. Retain counts and weak references then show whether the scheduler let go of its
// targets, and when.
std::string tickOnce(CCScheduler* s, float dt = 0.1f) {
    events().clear();
    s->tick(dt);
    return schedtest::joined();
}

// Runs `f` the first time only.
std::function<void()> once(std::function<void()> f) {
    // The flag is shared because std::function copies its callable: with a flag held by value,
    // each copy of the hook could run once.
    auto done = std::make_shared<bool>(false);
    return [f = std::move(f), done] {
        if (*done) return;
        *done = true;
        // Runs after the flag is set, so a call that throws or comes back into the hook still
        // counts as the one run.
        f();
    };
}

struct ReentryCase {
    // GoogleTest finds this through the argument's type and prints the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Hands out plain pointers, which the hooks capture. A Ref captured in a hook would raise the
    // retain count that is checked at the end.
    std::function<void(CCScheduler*, Probe* a, Probe* b, Probe* c)> setup;
    std::vector<std::string> ticks;  // what each 0.1 s tick calls
};

class SchedulerReentry : public ::testing::TestWithParam<ReentryCase> {
protected:
    // Purges even when the body is left early. After a full run this is the second purge in a row,
    // so purging must also work with no shared scheduler present.
    void TearDown() override { CCScheduler::purgeSharedScheduler(); }
};

TEST_P(SchedulerReentry, CallsWhatTheRulesSay) {
    const ReentryCase& c = GetParam();
    CCScheduler* s = CCScheduler::sharedScheduler();
    Ref<Probe> a = Probe::make("a"), b = Probe::make("b"), cc = Probe::make("c");
    c.setup(s, a, b, cc);
    // The scheduler keeps its state from tick to tick, so the position in the list matters: the
    // first string is the tick in which the hooks first act, and later ones show what remains.
    for (size_t i = 0; i < c.ticks.size(); ++i) EXPECT_EQ(tickOnce(s), c.ticks[i]) << "tick " << i + 1;
    // Purged before counting, because the scheduler holds a count on targets that are still
    // registered.
    CCScheduler::purgeSharedScheduler();
    // The one count left is the local Ref. A higher number means that a removed or purged entry
    // still holds its target.
    for (Probe* p : {a.get(), b.get(), cc.get()}) EXPECT_EQ(p->retainCount(), 1u) << p->name();
}

// Schedules with interval 0, so the timers are due on each tick, and in the order listed. A
// timer's first tick only starts its clock and reports 0.00; the next reports 0.10.
void timers(CCScheduler* s, Probe* p, std::initializer_list<core::SchedulerSelector> sels) {
    for (const auto& sel : sels) s->scheduleSelector(sel, p, 0, false);
}

INSTANTIATE_TEST_SUITE_P(
    Timers, SchedulerReentry,
    ::testing::Values(ReentryCase{"TimerUnschedulesItself",
                                  [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                                      timers(s, a, {kFire, kFire2});
                                      // fire2 moves up into the place of the removed timer and
                                      // must still get its call in this tick.
                                      a->onFire = [s, a] { s->unscheduleSelector(kFire, a); };
                                  },
                                  {"a.fire(0.00) a.fire2(0.00)", "a.fire2(0.10)"}},
                      ReentryCase{
                          "TimerUnschedulesAnEarlierTimer",
                          [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                              timers(s, a, {kFire, kFire2, kFire3});
                              // Removing an entry before the running one shifts those behind it.
                              // fire3 must not be skipped, nor fire2 called twice. On the second
                              // tick the hook unschedules a timer that is already gone, which must
                              // do nothing.
                              a->onFire2 = [s, a] { s->unscheduleSelector(kFire, a); };
                          },
                          {"a.fire(0.00) a.fire2(0.00) a.fire3(0.00)", "a.fire2(0.10) a.fire3(0.10)"}},
                      ReentryCase{"TimerUnschedulesALaterTimer",
                                  [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                                      timers(s, a, {kFire, kFire2, kFire3});
                                      // The removal counts at once: fire2 is not called even in
                                      // the tick that was already under way.
                                      a->onFire = [s, a] { s->unscheduleSelector(kFire2, a); };
                                  },
                                  {"a.fire(0.00) a.fire3(0.00)", "a.fire(0.10) a.fire3(0.10)"}},
                      ReentryCase{"TimerUnschedulesItsWholeTargetWithItsUpdate",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      // Updates run before timers, so a's update has already been
                                      // called in the first tick when its timer removes it.
                                      // Updates report the full step from their first tick on,
                                      // hence 0.10 beside 0.00.
                                      s->scheduleUpdateForTarget(a, 0, false);
                                      timers(s, a, {kFire, kFire2});
                                      timers(s, b, {kFire});
                                      a->onFire = [s, a] { s->unscheduleAllSelectorsForTarget(a); };
                                  },
                                  {"a.update(0.10) a.fire(0.00) b.fire(0.00)", "b.fire(0.10)"}},
                      ReentryCase{"WholeTargetRemovedThenGivenANewTimerInTheSameCall",
                                  [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                                      timers(s, a, {kFire, kFire2});
                                      a->onFire = once([s, a] {
                                          // Removing the whole target ends its turn. fire3 is a
                                          // fresh registration and waits for the next tick, unlike
                                          // a timer added to a target that stays registered.
                                          s->unscheduleAllSelectorsForTarget(a);
                                          s->scheduleSelector(kFire3, a, 0, false);
                                      });
                                  },
                                  {"a.fire(0.00)", "a.fire3(0.00)", "a.fire3(0.10)"}},
                      ReentryCase{"TimerRemovesTheNextTarget",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                                      timers(s, a, {kFire});
                                      timers(s, b, {kFire});
                                      timers(s, c, {kFire});
                                      // The walk must pass over b, whose turn was next, and still
                                      // reach c. From the second tick on, the call finds nothing
                                      // of b to remove.
                                      a->onFire = [s, b] { s->unscheduleAllSelectorsForTarget(b); };
                                  },
                                  {"a.fire(0.00) c.fire(0.00)", "a.fire(0.10) c.fire(0.10)"}},
                      ReentryCase{"TargetFirstScheduledDuringATickIsVisitedInTheSamePass",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      timers(s, a, {kFire});
                                      // A new target goes behind those already there, so the
                                      // running pass still comes to it and starts its clock with
                                      // 0.00.
                                      a->onFire = once([s, b] { s->scheduleSelector(kFire, b, 0, false); });
                                  },
                                  {"a.fire(0.00) b.fire(0.00)", "a.fire(0.10) b.fire(0.10)"}},
                      ReentryCase{"TimerAddedToTheRunningTargetRunsAfterTheOthers",
                                  [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                                      timers(s, a, {kFire});
                                      // The timers of a target are walked up to the current end of
                                      // its list, so an added one gets its starting call within
                                      // the same turn.
                                      a->onFire = once([s, a] { s->scheduleSelector(kFire2, a, 0, false); });
                                  },
                                  {"a.fire(0.00) a.fire2(0.00)", "a.fire(0.10) a.fire2(0.10)"}},
                      ReentryCase{"TimerAddedDuringItsTargetsTurnStartsItsClockThere",
                                  [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                                      timers(s, a, {kFire});
                                      // The clock of fire2 starts at 0 in the first tick, stands
                                      // at 0.1 after the second and reaches 0.2 in the third,
                                      // which is past 0.15. Had it started one tick later, it
                                      // would be at 0.1 and stay silent.
                                      a->onFire =
                                          once([s, a] { s->scheduleSelector(kFire2, a, 0.15f, false); });
                                  },
                                  {"a.fire(0.00)", "a.fire(0.10)", "a.fire(0.10) a.fire2(0.20)"}},
                      ReentryCase{"PausingItsOwnTargetTakesEffectNextTick",
                                  [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                                      timers(s, a, {kFire, kFire2});
                                      // Pausing is looked at when a target's turn begins and not
                                      // before each of its timers, so fire2 still runs in this
                                      // tick.
                                      a->onFire = [s, a] { s->pauseTarget(a); };
                                  },
                                  {"a.fire(0.00) a.fire2(0.00)", ""}},
                      ReentryCase{"TimerGivenToItsPausedTargetRunsOutTheTurn",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      timers(s, a, {kFire});
                                      timers(s, b, {kFire});
                                      a->onFire = once([s, a] {
                                          s->pauseTarget(a);
                                          // Registered as paused, in line with the state of its
                                          // target, yet called once because the turn was already
                                          // under way. The pause holds from the next tick.
                                          s->scheduleSelector(kFire3, a, 0, true);
                                      });
                                  },
                                  {"a.fire(0.00) a.fire3(0.00) b.fire(0.00)", "b.fire(0.10)"}},
                      ReentryCase{"PausedAndResumedInItsOwnTurnGoesOn",
                                  [](CCScheduler* s, Probe* a, Probe*, Probe*) {
                                      timers(s, a, {kFire, kFire2});
                                      a->onFire = [s, a] {
                                          // Pausing and resuming within one turn must cancel out:
                                          // no call is lost, and none is doubled.
                                          s->pauseTarget(a);
                                          s->resumeTarget(a);
                                      };
                                  },
                                  {"a.fire(0.00) a.fire2(0.00)", "a.fire(0.10) a.fire2(0.10)"}},
                      ReentryCase{"TimerGivenToAnEarlierTargetWaitsForItsTurn",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                                      timers(s, a, {kFire});
                                      timers(s, b, {kFire});
                                      timers(s, c, {kFire});
                                      // The pass has already gone by a, so fire2 first runs in the
                                      // second tick. It reports 0.00 there, while fire beside it
                                      // reports 0.10.
                                      b->onFire = once([s, a] { s->scheduleSelector(kFire2, a, 0, false); });
                                  },
                                  {"a.fire(0.00) b.fire(0.00) c.fire(0.00)",
                                   "a.fire(0.10) a.fire2(0.00) b.fire(0.10) c.fire(0.10)"}},
                      ReentryCase{"TimerRemovedFromAnEarlierTargetLeavesTheRestOnce",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                                      timers(s, a, {kFire, kFire2});
                                      timers(s, b, {kFire});
                                      timers(s, c, {kFire});
                                      // With a gone, the targets behind it move up while b is
                                      // running. The pass must go on to c exactly once, without
                                      // skipping it or calling b again.
                                      b->onFire = [s, a] { s->unscheduleAllSelectorsForTarget(a); };
                                  },
                                  {"a.fire(0.00) a.fire2(0.00) b.fire(0.00) c.fire(0.00)",
                                   "b.fire(0.10) c.fire(0.10)"}},
                      ReentryCase{"UnscheduleEverythingFromATimer",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      s->scheduleUpdateForTarget(a, 0, false);
                                      timers(s, a, {kFire, kFire2});
                                      timers(s, b, {kFire});
                                      // Takes away the entry being run along with those still to
                                      // come, so neither fire2 nor b is called after it.
                                      a->onFire = [s] { s->unscheduleAllSelectors(); };
                                  },
                                  {"a.update(0.10) a.fire(0.00)", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Updates are walked by rising priority: negative, then zero, then positive. While one runs, the
// walk has already remembered the entry after it, and that decides whether a change made in the
// call shows in this tick or in the next.
INSTANTIATE_TEST_SUITE_P(
    Updates, SchedulerReentry,
    ::testing::Values(ReentryCase{"UpdateRemovesItself",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      s->scheduleUpdateForTarget(a, 0, false);
                                      s->scheduleUpdateForTarget(b, 0, false);
                                      // The running entry is removed under its own call, and the
                                      // walk must still get from it to b.
                                      a->onUpdate = [s, a] { s->unscheduleUpdateForTarget(a); };
                                  },
                                  {"a.update(0.10) b.update(0.10)", "b.update(0.10)"}},
                      // The walk has remembered b as the entry after a: b must be skipped,
                      // not freed under the walk.
                      ReentryCase{"UpdateRemovesTheEntryTheWalkRemembered",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                                      for (Probe* p : {a, b, c}) s->scheduleUpdateForTarget(p, 0, false);
                                      a->onUpdate = [s, b] { s->unscheduleUpdateForTarget(b); };
                                  },
                                  {"a.update(0.10) c.update(0.10)", "a.update(0.10) c.update(0.10)"}},
                      ReentryCase{"UpdateRemovesTheNextEntryAndItself",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                                      // A negative priority puts the entries in a different list
                                      // from the cases with 0, so the same kind of removal is
                                      // tried there too.
                                      for (Probe* p : {a, b, c}) s->scheduleUpdateForTarget(p, -4, false);
                                      a->onUpdate = [s, a, b] {
                                          // Both the remembered entry and the running one go in a
                                          // single call, and the walk must still find its way to
                                          // c.
                                          s->unscheduleUpdateForTarget(b);
                                          s->unscheduleUpdateForTarget(a);
                                      };
                                  },
                                  {"a.update(0.10) c.update(0.10)", "c.update(0.10)"}},
                      ReentryCase{"UpdateRemovedAndRegisteredAgainInOneWalk",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                                      for (Probe* p : {a, b, c}) s->scheduleUpdateForTarget(p, 0, false);
                                      a->onUpdate = once([s, b] {
                                          s->unscheduleUpdateForTarget(b);
                                          // The new registration is a new entry at the end of the
                                          // list, behind c. The old entry is skipped and the new
                                          // one reached, so b is called once and comes last from
                                          // then on.
                                          s->scheduleUpdateForTarget(b, 0, false);
                                      });
                                  },
                                  {"a.update(0.10) c.update(0.10) b.update(0.10)",
                                   "a.update(0.10) c.update(0.10) b.update(0.10)"}},
                      ReentryCase{"UpdateRegisteredInAListNotYetWalkedRunsThisTick",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      s->scheduleUpdateForTarget(a, 0, false);
                                      // Priority 5 belongs to the positive updates, whose walk
                                      // begins after the one now running, so b is still called in
                                      // this tick.
                                      a->onUpdate = once([s, b] { s->scheduleUpdateForTarget(b, 5, false); });
                                  },
                                  {"a.update(0.10) b.update(0.10)", "a.update(0.10) b.update(0.10)"}},
                      ReentryCase{"UpdateRegisteredInAWalkedListRunsNextTick",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      s->scheduleUpdateForTarget(a, 0, false);
                                      // The negative updates were walked before a was called, so b
                                      // misses this tick. In the next one it comes before a.
                                      a->onUpdate =
                                          once([s, b] { s->scheduleUpdateForTarget(b, -1, false); });
                                  },
                                  {"a.update(0.10)", "b.update(0.10) a.update(0.10)"}},
                      ReentryCase{"UpdateAppendedBeyondTheRememberedEntryRunsThisTick",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                                      s->scheduleUpdateForTarget(a, 0, false);
                                      s->scheduleUpdateForTarget(c, 0, false);
                                      // The walk remembers c, and b is appended behind c, so going
                                      // on from c reaches it.
                                      a->onUpdate = once([s, b] { s->scheduleUpdateForTarget(b, 0, false); });
                                  },
                                  {"a.update(0.10) c.update(0.10) b.update(0.10)",
                                   "a.update(0.10) c.update(0.10) b.update(0.10)"}},
                      ReentryCase{
                          "UpdateInsertedBeforeTheRememberedEntryRunsNextTick",
                          [](CCScheduler* s, Probe* a, Probe* b, Probe* c) {
                              s->scheduleUpdateForTarget(a, 1, false);
                              s->scheduleUpdateForTarget(c, 5, false);
                              // Priority 3 places b between a and c, but the walk already holds c
                              // as its next entry and goes straight there. The rising order 1, 3,
                              // 5 shows from the second tick.
                              a->onUpdate = once([s, b] { s->scheduleUpdateForTarget(b, 3, false); });
                          },
                          {"a.update(0.10) c.update(0.10)", "a.update(0.10) b.update(0.10) c.update(0.10)"}},
                      ReentryCase{"PausingALaterUpdateTakesEffectAtOnce",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      s->scheduleUpdateForTarget(a, -1, false);
                                      s->scheduleUpdateForTarget(b, 0, false);
                                      // For updates the pause is looked at as each entry is
                                      // visited, so b is held back in the same tick. For timers it
                                      // is read once per target's turn.
                                      a->onUpdate = [s, b] { s->pauseTarget(b); };
                                  },
                                  {"a.update(0.10)", "a.update(0.10)"}},
                      ReentryCase{"UnscheduleEverythingFromAnUpdate",
                                  [](CCScheduler* s, Probe* a, Probe* b, Probe*) {
                                      s->scheduleUpdateForTarget(a, 0, false);
                                      s->scheduleUpdateForTarget(b, 0, false);
                                      timers(s, a, {kFire});
                                      // Also drops the entry for b that the walk has remembered,
                                      // and the timer of a, although the timers come later in the
                                      // same tick.
                                      a->onUpdate = [s] { s->unscheduleAllSelectors(); };
                                  },
                                  {"a.update(0.10)", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SchedulerReentryLife, ATargetUnscheduledInItsOwnCallIsReleasedWhenTheTickReturns) {
    CCScheduler* s = CCScheduler::sharedScheduler();
    core::Weak<Probe> weak;
    std::string nameSeenAfterwards;
    {
        // The Ref ends with this block, so during the tick below only the scheduler's
        // registrations keep the probe alive.
        Ref<Probe> a = Probe::make("a");
        weak = a;
        s->scheduleUpdateForTarget(a.get(), 0, false);
        s->scheduleSelector(kFire, a, 0, false);
        // The hook is stored in the probe itself. Capturing a Ref would make the probe hold
        // itself, and it would not be released.
        Probe* raw = a.get();
        raw->onFire = [s, raw, &weak, &nameSeenAfterwards] {
            s->unscheduleAllSelectorsForTarget(raw);  // the scheduler held the last counts
            EXPECT_FALSE(weak.expired());
            // The hook and the name both live inside the probe, so the tick has to keep a count of
            // its own until the call is over. Without one, this would read freed memory.
            nameSeenAfterwards = raw->name();
        };
    }
    EXPECT_EQ(tickOnce(s), "a.update(0.10) a.fire(0.00)");
    EXPECT_EQ(nameSeenAfterwards, "a");
    // The tick's own hold must end with the tick, not with the later purge, which is why this is
    // checked first.
    EXPECT_TRUE(weak.expired());
    CCScheduler::purgeSharedScheduler();
}

// Purging frees the scheduler only once the tick that purged it returns.
struct PurgeCase {
    friend void PrintTo(const PurgeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    bool fromUpdate;
    const char* expected;
};

class SchedulerPurgeInsideATick : public ::testing::TestWithParam<PurgeCase> {};

TEST_P(SchedulerPurgeInsideATick, StopsTheTickAndFreesTheSchedulerAfterIt) {
    CCScheduler* s = CCScheduler::sharedScheduler();
    // Watches the scheduler without holding it, so the test does not lengthen the life it
    // measures.
    core::Weak<CCScheduler> weak(s);
    Ref<Probe> a = Probe::make("a"), b = Probe::make("b");
    s->scheduleUpdateForTarget(a.get(), 0, false);
    s->scheduleUpdateForTarget(b.get(), 0, false);
    timers(s, a, {kFire, kFire2});
    timers(s, b, {kFire});
    bool aliveInside = false;
    // Captures the locals by reference, which works because the hook runs inside the tickOnce call
    // of this same function.
    std::function<void()> purge = [&] {
        CCScheduler::purgeSharedScheduler();
        // The tick is still on the stack here and goes on using its scheduler after the hook
        // returns, so the object must have outlived the purge.
        aliveInside = !weak.expired();
    };
    (GetParam().fromUpdate ? a->onUpdate : a->onFire) = purge;

    // From an update, the purge drops the update of b and the timers. From a timer, both updates
    // have run, and fire2 and b's timer are dropped. The pointer s must not be used after this
    // line, since the scheduler is then gone.
    EXPECT_EQ(tickOnce(s), GetParam().expected);
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(b->retainCount(), 1u);
    // Asking again makes a new scheduler, which must not have taken over registrations from the
    // purged one.
    CCScheduler* fresh = CCScheduler::sharedScheduler();
    EXPECT_EQ(tickOnce(fresh), "");
    CCScheduler::purgeSharedScheduler();
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerPurgeInsideATick,
                         ::testing::Values(PurgeCase{"FromAnUpdate", true, "a.update(0.10)"},
                                           PurgeCase{"FromATimer", false,
                                                     "a.update(0.10) b.update(0.10) a.fire(0.00)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SchedulerReentryLife, ACallBackThatThrowsLeavesTheSchedulerConsistent) {
    CCScheduler* s = CCScheduler::sharedScheduler();
    Ref<Probe> a = Probe::make("a"), b = Probe::make("b");
    s->scheduleUpdateForTarget(a.get(), 0, false);
    s->scheduleUpdateForTarget(b.get(), 0, false);
    timers(s, a, {kFire, kFire2});
    Probe* pa = a.get();  // hooks hold plain pointers: a Ref would keep its probe alive
    Probe* pb = b.get();
    // b is the entry that the walk has remembered, so it can only be marked here and has to be
    // taken out later. The throw comes before the tick ends normally.
    a->onUpdate = once([s, pb] { s->unscheduleUpdateForTarget(pb); });
    a->onFire = once([s, pa] {
        // Removes the running target first and throws after that, so the clean-up of a is still
        // pending when the exception leaves the hook.
        s->unscheduleAllSelectorsForTarget(pa);
        throw std::runtime_error("call-back failed");
    });
    // Calls tick directly, since the exception must pass through the scheduler to the caller. The
    // counts below are read before any purge, so the releases must have happened while the
    // exception unwound.
    EXPECT_THROW(s->tick(0.1f), std::runtime_error);
    EXPECT_EQ(a->retainCount(), 1u) << "timers and update released after the throw";
    EXPECT_EQ(b->retainCount(), 1u) << "the marked update was swept";
    // A further tick must neither come upon leftovers of the broken one nor take itself for a
    // nested tick. tickOnce also clears the calls logged before the throw.
    EXPECT_EQ(tickOnce(s), "");
    // The target that was removed in the failed tick can be registered again, and its timer starts
    // afresh with 0.00.
    s->scheduleSelector(kFire3, a, 0, false);
    EXPECT_EQ(tickOnce(s), "a.fire3(0.00)");
    CCScheduler::purgeSharedScheduler();
}

}  // namespace
