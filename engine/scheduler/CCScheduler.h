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
//  - the running target's record stays valid until the call returns, and
//    the timer index is corrected for removals before it; a timer removed
//    during its own call is not called again;
//  - removed update entries are only marked during the update walk and freed
//    after it, so the walk never reaches a freed entry;
//  - targets released by the scheduler while it ticks are released when the
//    tick returns, so no target dies while one of its call-backs may run;
//  - a scheduler purged while it ticks is freed when the tick returns.
// Main thread only.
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

    // Gathers dt; true when the selector is due: call it with take().
    bool gather(float dt) {
        if (elapsed == -1) {
            elapsed = 0;
        } else {
            elapsed += dt;
        }
        return elapsed >= interval;
    }
    // The time gathered; the count starts again from 0.
    float take() {
        const float gathered = elapsed;
        elapsed = 0;
        return gathered;
    }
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
    // entry is one cache line and a target's timer record, with two timers
    // inside, two, each starting a line.
    struct alignas(64) UpdateEntry {
        UpdateEntry* prev = nullptr;
        UpdateEntry* next = nullptr;
        core::SchedulerSelector update;
        core::Object* target = nullptr;  // retained
        int32_t priority = 0;            // its sign names the list (listOf)
        bool paused = false;
        bool markedForDeletion = false;  // removed during the update walk
    };
    // One scheduled selector: what a CCTimer holds, kept in its target's
    // record so that a tick walks plain arrays.
    struct Timer {
        core::SchedulerSelector selector;
        CCTimerClock clock;
    };
    // All timers of one target, linked in the order the targets were added.
    struct alignas(64) TimerRecord {
        TimerRecord* prev = nullptr;
        TimerRecord* next = nullptr;
        engine::InlineArray<Timer, 2> timers;
        core::Object* target = nullptr;  // retained once for all timers
        int32_t timerIndex = 0;          // may step to -1 while a removal corrects it
        bool paused = false;
    };
    static_assert(sizeof(UpdateEntry) == 64 && sizeof(TimerRecord) == 128);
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
    void removeRecord(TimerRecord* record);
    void releaseTarget(core::Object* target);
    void flushReleases();
    void finishTick();

    float timeScale_ = 0;
    UpdateList updatesNeg_;
    UpdateList updates0_;
    UpdateList updatesPos_;
    std::unordered_map<const core::Object*, UpdateEntry*> hashForUpdates_;
    std::unordered_map<const core::Object*, TimerRecord*> hashForSelectors_;
    TimerRecord* recordsHead_ = nullptr;
    TimerRecord* recordsTail_ = nullptr;
    // Records made one after another lie side by side, so the walks read
    // memory in order.
    engine::RecordPool<UpdateEntry> entries_;
    engine::RecordPool<TimerRecord> records_;
    uint64_t timersChanged_ = 0;  // moves whenever a timer is added or removed
    TimerRecord* currentTarget_ = nullptr;
    bool currentTargetSalvaged_ = false;

    bool ticking_ = false;
    bool inUpdateWalk_ = false;
    bool updatesMarked_ = false;
    int deferDepth_ = 0;
    bool flushing_ = false;
    std::vector<core::Object*> deferredReleases_;
};
