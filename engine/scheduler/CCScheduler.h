#pragma once
// The engine's time base: a singleton that the director ticks once per frame.
//
//   CCTimer      one scheduled selector of one target; fires when its interval
//                has gathered, with the time gathered (never catches up)
//   CCScheduler  per-frame `update(dt)` calls in three priority lists (below 0,
//                0, above 0), then every target's timers in the order the
//                targets were first scheduled
//
// Ownership: the scheduler retains a target once for all of its timers and
// once for its update; timers never retain their target. A scheduled node
// therefore stays alive until it is unscheduled (its cleanup does that).
//
// Call-backs may schedule and unschedule anything, purge the scheduler, or
// pause targets while a tick runs (docs/engine-nodes.md has the rules):
//  - the timer walk's index is corrected for timers added or removed
//    before it; a timer removed during its own call is not called again, and
//    a target that loses its last timer keeps its place until its turn ends;
//  - removed update entries are only marked during the update walk and freed
//    after it, so the walk never reaches a freed entry;
//  - targets released by the scheduler while it ticks are released when the
//    tick returns, so no target dies while one of its call-backs may run;
//  - a scheduler purged while it ticks is freed when the tick returns.
// Main thread only.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/support/RecordStore.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

// The firing rule of a timer: time gathers from the first tick after
// scheduling (which counts 0), and the selector is due, with the time
// gathered, once that reaches the interval; firing restarts the count, so a
// timer fires at most once per tick and never catches up.
struct CCTimerClock {
    float elapsed = -1;  // -1: never ticked
    float interval = 0;

    // Gathers dt; when the selector is due, restarts the count and gives the
    // time gathered in `gathered`.
    bool fire(float dt, float& gathered) {
        const float now = elapsed == -1 ? 0 : elapsed + dt;
        if (now >= interval) [[likely]] {
            elapsed = 0;
            gathered = now;
            return true;
        }
        elapsed = now;
        return false;
    }
    // True while every tick of dt ≥ +0 fires with dt and leaves the clock as
    // it is: the count is +0 and the interval at most 0.
    bool firesEveryTick() const { return std::bit_cast<uint32_t>(elapsed) == 0 && interval <= 0; }
};

class CCTimer : public core::Object {
public:
    static core::Ref<CCTimer> timerWithTarget(core::Object* target, core::SchedulerSelector selector);
    static core::Ref<CCTimer> timerWithTarget(core::Object* target, core::SchedulerSelector selector,
                                              float interval);

    // A timer needs a target and a selector: throws "TimerInvalid".
    bool init();
    bool initWithTarget(core::Object* target, core::SchedulerSelector selector);
    bool initWithTarget(core::Object* target, core::SchedulerSelector selector, float interval);

    // Gathers dt (the first call after scheduling counts 0) and calls the
    // selector with the time gathered once it reaches the interval.
    void update(float dt);

    float interval() const { return clock_.interval; }
    void setInterval(float interval) { clock_.interval = interval; }
    core::Object* target() const { return target_; }
    const core::SchedulerSelector& selector() const { return selector_; }

    std::string description() const override;

protected:
    CCTimer() = default;

private:
    core::Object* target_ = nullptr;  // not retained
    core::SchedulerSelector selector_;
    CCTimerClock clock_;
};

class CCScheduler : public core::Object {
public:
    // The shared scheduler, created on first use.
    static CCScheduler* sharedScheduler();
    // Unschedules everything and releases the shared scheduler; the next
    // sharedScheduler() makes a new one. Called from inside a tick, the old
    // scheduler is freed when that tick returns.
    static void purgeSharedScheduler();

    // Asserts "Attempted to allocate a second instance of a singleton." while
    // a shared scheduler exists.
    bool init();

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    // The per-frame step: updates (negative, zero, positive priorities), then
    // timers. Must not be called from inside a tick.
    void tick(float dt);

    // Schedules `selector` on `target` every `interval` seconds (0: every
    // tick). Scheduling a selector the target already has only changes its
    // interval.
    void scheduleSelector(core::SchedulerSelector selector, core::Object* target, float interval,
                          bool paused);

    // Registers target->update(dt) for every tick; lower priorities run first,
    // equal priorities in registration order. A target has at most one update:
    // registering a second one asserts (unschedule the first one before).
    template <class T>
    void scheduleUpdateForTarget(T* target, int32_t priority, bool paused) {
        scheduleUpdate(target, CORE_SELECTOR(T, update), priority, paused);
    }

    void unscheduleSelector(core::SchedulerSelector selector, core::Object* target);
    void unscheduleUpdateForTarget(core::Object* target);
    // Removes the target's timers and its update.
    void unscheduleAllSelectorsForTarget(core::Object* target);
    void unscheduleAllSelectors();

    // Pause or resume the target's timers and update together.
    void pauseTarget(core::Object* target);
    void resumeTarget(core::Object* target);

    // Entry points that are not available; each always asserts.
    void scheduleTimer(CCTimer* timer);
    void unscheduleTimer(CCTimer* timer);
    void unscheduleAllTimers();

protected:
    CCScheduler() = default;
    ~CCScheduler() override;

private:
    struct UpdateEntry;
    struct UpdateList {
        UpdateEntry* head = nullptr;
        UpdateEntry* tail = nullptr;
    };
    // The tick is bound by the lines it reads (docs/engine-nodes.md): an
    // entry is one cache line.
    struct alignas(64) UpdateEntry {
        UpdateEntry* prev = nullptr;
        UpdateEntry* next = nullptr;
        core::SchedulerSelector update;
        core::Object* target = nullptr;  // retained
        int32_t priority = 0;            // its sign names the list (listOf)
        bool paused = false;
        bool markedForDeletion = false;  // removed during the update walk
    };
    // One scheduled selector: what a CCTimer holds. Every target's timers
    // live in one array (timers_), a target's side by side in the order they
    // were scheduled and the targets in the order they were first scheduled
    // (`order`), so the tick walks plain memory by index.
    struct TimerSlot {
        core::SchedulerSelector selector;
        core::Object* target = nullptr;  // retained once for all its timers (TimerTarget)
        CCTimerClock clock;
        uint64_t order : 62 = 0;  // the target's place; slots are sorted by it
        // clock.firesEveryTick() as of its last firing or new interval: such a slot is
        // called with dt without reading its clock.
        uint64_t steady : 1 = 0;
        uint64_t paused : 1 = 0;  // the target's flag; a change made during its turn waits for the turn's end

        // Steady and not paused, tested as one word.
        bool firesWithDt() const { return steady && !paused; }
        // The slow path: paused, or the clock decides.
        bool fire(float dt, float& gathered) {
            if (paused) return false;
            const bool due = clock.fire(dt, gathered);
            steady = clock.firesEveryTick();
            return due;
        }
    };
    // What the scheduler keeps about a target with timers.
    struct TimerTarget {
        uint64_t order = 0;
        uint32_t count = 0;  // its slots; 0 only while its own turn runs
        bool paused = false;
    };
    static_assert(sizeof(UpdateEntry) == 64 && sizeof(TimerSlot) == 56);
    // Holds back the scheduler's releases of targets until the outermost
    // scope ends, so no target's destructor runs inside a walk.
    class DeferReleases;

    void scheduleUpdate(core::Object* target, core::SchedulerSelector update, int32_t priority, bool paused);
    void insertByPriority(UpdateList& list, UpdateEntry* entry);
    void append(UpdateList& list, UpdateEntry* entry);
    UpdateList& listOf(const UpdateEntry* entry);
    void unlink(UpdateEntry* entry);
    void setPaused(core::Object* target, bool paused, const char* unknownError);
    void sweepUpdates();
    size_t firstTimerOf(uint64_t order) const;
    void insertTimer(size_t at, const TimerSlot& slot);
    void eraseTimers(size_t from, size_t count);
    void eraseAllTimersOf(const core::Object* target, TimerTarget& owner);
    void timersEmptied(core::Object* target);
    bool turnNeedsClosing() const;
    ptrdiff_t endOfTurn(ptrdiff_t from) const;
    void endTurn();
    void setSlotsPaused(const TimerTarget& owner);
    void dropTimerTarget(core::Object* target);
    void releaseTarget(core::Object* target);
    void flushReleases();
    void finishTick();

    float timeScale_ = 0;
    UpdateList updatesNeg_;
    UpdateList updates0_;
    UpdateList updatesPos_;
    std::unordered_map<const core::Object*, UpdateEntry*> hashForUpdates_;
    std::unordered_map<const core::Object*, TimerTarget> hashForSelectors_;
    std::vector<TimerSlot> timers_;
    uint64_t nextOrder_ = 0;
    // Entries made one after another lie side by side, so the walk reads
    // memory in order.
    engine::RecordPool<UpdateEntry> entries_;
    uint64_t timersChanged_ = 0;  // moves whenever a timer is added or removed
    // The timer walk: the slot being called (-1 outside the walk), corrected
    // for slots added or removed before it, and whose turn it is.
    ptrdiff_t timerWalkIndex_ = -1;
    core::Object* currentTarget_ = nullptr;
    bool currentTargetEmptied_ = false;       // lost its last timer during its turn
    bool currentTargetPauseChanged_ = false;  // paused or resumed during its turn
    ptrdiff_t turnPlacesWalked_ = 0;          // after all its timers were removed at once

    bool ticking_ = false;
    bool inUpdateWalk_ = false;
    bool updatesMarked_ = false;
    int deferDepth_ = 0;
    bool flushing_ = false;
    std::vector<core::Object*> deferredReleases_;
};
