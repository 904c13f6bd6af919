// Sections: CCTimer · CCScheduler: singleton · the tick · timers · updates · pausing · releases held back
//     during walks · not available

#include "engine/scheduler/CCScheduler.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/SharedInstance.h"

using core::Object;
using core::SchedulerSelector;

// ---------------------------------------------------------------------------
// CCTimer

core::Ref<CCTimer> CCTimer::timerWithTarget(Object* target, SchedulerSelector selector) {
    return timerWithTarget(target, selector, 0);
}

core::Ref<CCTimer> CCTimer::timerWithTarget(Object* target, SchedulerSelector selector, float interval) {
    return core::makeInitialised(
        new CCTimer, [&](CCTimer& timer) { return timer.initWithTarget(target, selector, interval); });
}

bool CCTimer::init() {
    throw core::Exception("TimerInvalid", "Invalid init for Timer. Use initWithTarget:sel:");
}

bool CCTimer::initWithTarget(Object* target, SchedulerSelector selector) {
    return initWithTarget(target, selector, 0);
}

bool CCTimer::initWithTarget(Object* target, SchedulerSelector selector, float interval) {
    // A timer without either would call through a null pointer when it fires.
    CORE_ASSERT(target != nullptr, "Argument target must be non-nil");
    CORE_ASSERT(static_cast<bool>(selector), "Argument selector must be non-nil");
    target_ = target;
    selector_ = selector;
    clock_ = CCTimerClock{-1, interval};
    return true;
}

void CCTimer::update(float dt) {
    if (clock_.gather(dt)) selector_(target_, clock_.take());
}

std::string CCTimer::description() const {
    return core::describe(this, "target:%s selector:(%s)", target_ ? target_->className().c_str() : "(null)",
                          selector_.name());
}

// ---------------------------------------------------------------------------
// CCScheduler: singleton

namespace {
core::SharedInstance<CCScheduler> gSharedScheduler;
}

class CCScheduler::DeferReleases {
public:
    explicit DeferReleases(CCScheduler* s) : s_(s) { ++s_->deferDepth_; }
    ~DeferReleases() {
        if (--s_->deferDepth_ == 0) s_->flushReleases();
    }
    DeferReleases(const DeferReleases&) = delete;
    DeferReleases& operator=(const DeferReleases&) = delete;

private:
    CCScheduler* s_;
};

CCScheduler* CCScheduler::sharedScheduler() {
    return gSharedScheduler.get(
        [] { return core::makeInitialised(new CCScheduler, [](CCScheduler& s) { return s.init(); }); });
}

void CCScheduler::purgeSharedScheduler() {
    const core::Ref<CCScheduler> scheduler = gSharedScheduler.take();
    if (!scheduler) return;
    // Unscheduling now stops the rest of a running tick; a running tick also
    // holds a count, so the object goes away when that tick returns.
    scheduler->unscheduleAllSelectors();
}

bool CCScheduler::init() {
    CORE_ASSERT(!gSharedScheduler.peek(), "Attempted to allocate a second instance of a singleton.");
    timeScale_ = 1.0f;
    return true;
}

CCScheduler::~CCScheduler() {
    unscheduleAllSelectors();
    sweepUpdates();
    gSharedScheduler.forget(this);
}

// ---------------------------------------------------------------------------
// The tick

void CCScheduler::tick(float dt) {
    CORE_ASSERT(!ticking_, "CCScheduler: tick: called from inside a tick");
    retain();  // released by finishTick(), also when a call-back throws
    ticking_ = true;
    ++deferDepth_;
    struct Finish {
        CCScheduler* scheduler;
        ~Finish() { scheduler->finishTick(); }
    } finish{this};

    if (timeScale_ != 1.0f) dt *= timeScale_;

    // Updates. Entries removed meanwhile are only marked, so `next` stays valid.
    inUpdateWalk_ = true;
    for (UpdateList* list : {&updatesNeg_, &updates0_, &updatesPos_}) {
        for (UpdateEntry* entry = list->head; entry;) {
            UpdateEntry* next = entry->next;
            if (!entry->paused && !entry->markedForDeletion) entry->update(entry->target, dt);
            entry = next;
        }
    }
    inUpdateWalk_ = false;
    sweepUpdates();

    // Timers, target by target. The next record is read only after the
    // current one's turn, so records added or removed meanwhile are handled.
    for (TimerRecord* record = recordsHead_; record;) {
        currentTarget_ = record;
        currentTargetSalvaged_ = false;
        if (!record->paused) {
            // The array, its size and the index are read again only after a
            // call that added or removed timers (timersChanged_ moved): the
            // removals correct record->timerIndex, and additions may move
            // the array.
            Timer* timers = record->timers.data();
            int32_t count = static_cast<int32_t>(record->timers.size());
            for (int32_t i = 0; i < count; ++i) {
                Timer& timer = timers[i];
                if (!timer.clock.gather(dt)) continue;
                // The index is needed only while a call may remove timers.
                // The count restarts before the call; the selector is read
                // before its member runs (Selector.h), and nothing of `timer`
                // is touched after it.
                record->timerIndex = i;
                const uint64_t changes = timersChanged_;
                timer.selector(record->target, timer.clock.take());
                if (timersChanged_ != changes) {
                    timers = record->timers.data();
                    count = static_cast<int32_t>(record->timers.size());
                    i = record->timerIndex;
                }
            }
        }
        TimerRecord* next = record->next;
        currentTarget_ = nullptr;
        if (currentTargetSalvaged_ && record->timers.empty()) removeRecord(record);
        record = next;
    }
}

void CCScheduler::finishTick() {
    // After a throwing call-back the current record may still be mid-turn.
    if (TimerRecord* record = currentTarget_) {
        currentTarget_ = nullptr;
        if (currentTargetSalvaged_ && record->timers.empty()) removeRecord(record);
    }
    inUpdateWalk_ = false;
    sweepUpdates();
    ticking_ = false;
    --deferDepth_;
    flushReleases();
    release();  // may delete this (purged during the tick)
}

// ---------------------------------------------------------------------------
// Timers

void CCScheduler::scheduleSelector(SchedulerSelector selector, Object* target, float interval, bool paused) {
    CORE_ASSERT(static_cast<bool>(selector), "Argument selector must be non-nil");
    CORE_ASSERT(target != nullptr, "Argument target must be non-nil");

    TimerRecord* record;
    auto found = hashForSelectors_.find(target);
    if (found == hashForSelectors_.end()) {
        record = records_.make();
        record->target = target;
        record->paused = paused;
        target->retain();
        record->prev = recordsTail_;
        (recordsTail_ ? recordsTail_->next : recordsHead_) = record;
        recordsTail_ = record;
        hashForSelectors_.emplace(target, record);
    } else {
        record = found->second;
        CORE_ASSERT(
            record->paused == paused,
            "CCScheduler. Trying to schedule a selector with a pause value different than the target");
    }

    for (Timer& timer : record->timers) {
        if (timer.selector == selector) {
            timer.clock.interval = interval;
            return;
        }
    }
    record->timers.push_back(Timer{selector, CCTimerClock{-1, interval}});
    ++timersChanged_;
}

void CCScheduler::unscheduleSelector(SchedulerSelector selector, Object* target) {
    if (!target && !selector) return;
    CORE_ASSERT(target != nullptr, "Target MUST not be nil");
    CORE_ASSERT(static_cast<bool>(selector), "Selector MUST not be NULL");

    auto found = hashForSelectors_.find(target);
    if (found == hashForSelectors_.end()) return;
    TimerRecord* record = found->second;
    for (size_t i = 0; i < record->timers.size(); ++i) {
        if (!(record->timers[i].selector == selector)) continue;

        record->timers.erase(i);
        ++timersChanged_;
        // The tick's next increment must land on the timer that moved into slot i.
        if (record->timerIndex >= static_cast<int32_t>(i)) --record->timerIndex;

        if (record->timers.empty()) {
            if (record == currentTarget_) {
                currentTargetSalvaged_ = true;
            } else {
                removeRecord(record);
            }
        }
        return;
    }
}

void CCScheduler::unscheduleAllSelectorsForTarget(Object* target) {
    if (!target) return;
    DeferReleases defer(this);  // the target stays alive until both removals are done
    auto found = hashForSelectors_.find(target);
    if (found != hashForSelectors_.end()) {
        TimerRecord* record = found->second;
        record->timers.clear();
        ++timersChanged_;
        if (record == currentTarget_) {
            currentTargetSalvaged_ = true;
        } else {
            removeRecord(record);
        }
    }
    unscheduleUpdateForTarget(target);
}

void CCScheduler::unscheduleAllSelectors() {
    DeferReleases defer(this);
    for (TimerRecord* record = recordsHead_; record;) {
        TimerRecord* next = record->next;
        unscheduleAllSelectorsForTarget(record->target);
        record = next;
    }
    for (UpdateList* list : {&updates0_, &updatesNeg_, &updatesPos_}) {
        for (UpdateEntry* entry = list->head; entry;) {
            UpdateEntry* next = entry->next;
            if (!entry->markedForDeletion) unscheduleUpdateForTarget(entry->target);
            entry = next;
        }
    }
}

void CCScheduler::removeRecord(TimerRecord* record) {
    (record->prev ? record->prev->next : recordsHead_) = record->next;
    (record->next ? record->next->prev : recordsTail_) = record->prev;
    hashForSelectors_.erase(record->target);
    Object* target = record->target;
    records_.free(record);
    releaseTarget(target);
}

// ---------------------------------------------------------------------------
// Updates

void CCScheduler::scheduleUpdate(Object* target, SchedulerSelector update, int32_t priority, bool paused) {
    CORE_ASSERT(target != nullptr, "Argument target must be non-nil");
    // Two registrations of one target would leave an entry behind that still
    // calls a target whose count it no longer holds.
    CORE_ASSERT(hashForUpdates_.find(target) == hashForUpdates_.end(),
                "CCScheduler. The target already has an update scheduled. Unschedule it first");

    UpdateEntry* entry = entries_.make();
    entry->update = update;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    target->retain();
    if (priority == 0) {
        append(updates0_, entry);
    } else {
        insertByPriority(priority < 0 ? updatesNeg_ : updatesPos_, entry);
    }
    hashForUpdates_.emplace(target, entry);
}

void CCScheduler::append(UpdateList& list, UpdateEntry* entry) {
    entry->prev = list.tail;
    entry->next = nullptr;
    (list.tail ? list.tail->next : list.head) = entry;
    list.tail = entry;
}

void CCScheduler::insertByPriority(UpdateList& list, UpdateEntry* entry) {
    UpdateEntry* before = list.head;
    while (before && before->priority <= entry->priority) before = before->next;
    if (!before) {
        append(list, entry);
        return;
    }
    entry->next = before;
    entry->prev = before->prev;
    (before->prev ? before->prev->next : list.head) = entry;
    before->prev = entry;
}

CCScheduler::UpdateList& CCScheduler::listOf(const UpdateEntry* entry) {
    if (entry->priority == 0) return updates0_;
    return entry->priority < 0 ? updatesNeg_ : updatesPos_;
}

void CCScheduler::unlink(UpdateEntry* entry) {
    UpdateList& list = listOf(entry);
    (entry->prev ? entry->prev->next : list.head) = entry->next;
    (entry->next ? entry->next->prev : list.tail) = entry->prev;
}

void CCScheduler::unscheduleUpdateForTarget(Object* target) {
    if (!target) return;
    auto found = hashForUpdates_.find(target);
    if (found == hashForUpdates_.end()) return;
    UpdateEntry* entry = found->second;
    hashForUpdates_.erase(found);
    if (inUpdateWalk_) {
        // The walk may have remembered this entry: free it after the walk.
        entry->markedForDeletion = true;
        updatesMarked_ = true;
        return;
    }
    unlink(entry);
    entries_.free(entry);
    releaseTarget(target);
}

void CCScheduler::sweepUpdates() {
    if (!updatesMarked_) return;
    updatesMarked_ = false;
    for (UpdateList* list : {&updatesNeg_, &updates0_, &updatesPos_}) {
        for (UpdateEntry* entry = list->head; entry;) {
            UpdateEntry* next = entry->next;
            if (entry->markedForDeletion) {
                unlink(entry);
                releaseTarget(entry->target);
                entries_.free(entry);
            }
            entry = next;
        }
    }
}

// ---------------------------------------------------------------------------
// Pausing

void CCScheduler::pauseTarget(Object* target) {
    setPaused(target, true, "pauseTarget: unknown error");
}

void CCScheduler::resumeTarget(Object* target) {
    setPaused(target, false, "resumeTarget: unknown error");
}

void CCScheduler::setPaused(Object* target, bool paused, const char* unknownError) {
    CORE_ASSERT(target != nullptr, "target must be non nil");
    auto record = hashForSelectors_.find(target);
    if (record != hashForSelectors_.end()) record->second->paused = paused;
    auto update = hashForUpdates_.find(target);
    if (update != hashForUpdates_.end()) {
        CORE_ASSERT(update->second != nullptr, unknownError);
        update->second->paused = paused;
    }
}

// ---------------------------------------------------------------------------
// Releases held back during walks

void CCScheduler::releaseTarget(Object* target) {
    if (deferDepth_ > 0 || flushing_) {
        deferredReleases_.push_back(target);
    } else {
        target->release();
    }
}

void CCScheduler::flushReleases() {
    if (flushing_) return;  // the outer flush picks up what is added meanwhile
    flushing_ = true;
    // A release may run a destructor that unschedules more: read the size again.
    for (size_t i = 0; i < deferredReleases_.size(); ++i) deferredReleases_[i]->release();
    deferredReleases_.clear();
    flushing_ = false;
}

// ---------------------------------------------------------------------------
// Not available

void CCScheduler::scheduleTimer(CCTimer*) {
    CORE_ASSERT(false, "Not implemented. Use scheduleSelector:forTarget:");
}

void CCScheduler::unscheduleTimer(CCTimer*) {
    CORE_ASSERT(false, "Not implemented. Use unscheduleSelector:forTarget:");
}

void CCScheduler::unscheduleAllTimers() {
    CORE_ASSERT(false, "Not implemented. Use unscheduleAllSelectors");
}
