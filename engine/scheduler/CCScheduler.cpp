// Sections: CCTimer · CCScheduler: singleton · the tick · timers · updates · pausing · releases held back
//     during walks · not available

#include "engine/scheduler/CCScheduler.h"

#include <algorithm>
#include <cmath>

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
    float gathered;
    if (clock_.fire(dt, gathered)) selector_(target_, gathered);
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

    // Timers, slot by slot, a target's side by side. The array, its size and
    // the index are read again only after a call that changed the timers
    // (timersChanged_ moved): those correct timerWalkIndex_, and additions
    // may move the array. A turn that needs closing work (its target lost
    // every timer or paused itself) is closed where its slots end.
    TimerSlot* slots = timers_.data();
    auto count = static_cast<ptrdiff_t>(timers_.size());
    ptrdiff_t turnEnd = -1;
    // A steady slot fires with dt as its clock would (0 + dt is dt) for any
    // dt but -0, NaN and negative ones, which its clock handles instead.
    const bool steadyTick = dt >= 0 && !std::signbit(dt);
    for (ptrdiff_t i = 0; i < count; ++i) {
        if (i == turnEnd) [[unlikely]]
            endTurn();
        TimerSlot& slot = slots[i];
        float gathered = dt;
        if (!(steadyTick && slot.firesWithDt())) [[unlikely]] {
            if (!slot.fire(dt, gathered)) continue;
        }
        // The count restarts before the call; the selector is read before
        // its member runs (Selector.h), and nothing of `slot` is touched
        // after it.
        timerWalkIndex_ = i;
        currentTarget_ = slot.target;
        const uint64_t changes = timersChanged_;
        slot.selector(slot.target, gathered);
        if (timersChanged_ != changes) [[unlikely]] {
            slots = timers_.data();
            count = static_cast<ptrdiff_t>(timers_.size());
            i = timerWalkIndex_;
            turnEnd = turnNeedsClosing() ? endOfTurn(i + 1) : -1;
        }
    }
    endTurn();
    timerWalkIndex_ = -1;
}

void CCScheduler::finishTick() {
    // After a throwing call-back the current target may still be mid-turn.
    endTurn();
    timerWalkIndex_ = -1;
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

    auto found = hashForSelectors_.find(target);
    if (found == hashForSelectors_.end()) {
        found = hashForSelectors_.emplace(target, TimerTarget{nextOrder_++, 0, paused}).first;
        target->retain();
    } else {
        CORE_ASSERT(
            found->second.paused == paused,
            "CCScheduler. Trying to schedule a selector with a pause value different than the target");
    }
    TimerTarget& owner = found->second;

    const size_t first = firstTimerOf(owner.order);
    const size_t end = first + owner.count;
    for (size_t i = first; i < end; ++i) {
        if (timers_[i].selector == selector) {
            timers_[i].clock.interval = interval;
            timers_[i].steady = timers_[i].clock.firesEveryTick();
            return;
        }
    }
    TimerSlot slot{selector, target, CCTimerClock{-1, interval}};
    slot.order = owner.order & ((uint64_t{1} << 62) - 1);  // 2^62 targets are never reached
    // The running target's turn goes on unpaused (it started so); its
    // slots take its flag when the turn ends.
    slot.paused = owner.paused && target != currentTarget_;
    insertTimer(end, slot);
    ++owner.count;
}

void CCScheduler::unscheduleSelector(SchedulerSelector selector, Object* target) {
    if (!target && !selector) return;
    CORE_ASSERT(target != nullptr, "Target MUST not be nil");
    CORE_ASSERT(static_cast<bool>(selector), "Selector MUST not be NULL");

    auto found = hashForSelectors_.find(target);
    if (found == hashForSelectors_.end()) return;
    TimerTarget& owner = found->second;
    const size_t first = firstTimerOf(owner.order);
    for (size_t i = first; i < first + owner.count; ++i) {
        if (!(timers_[i].selector == selector)) continue;
        eraseTimers(i, 1);
        if (--owner.count == 0) timersEmptied(target);
        return;
    }
}

void CCScheduler::unscheduleAllSelectorsForTarget(Object* target) {
    if (!target) return;
    DeferReleases defer(this);  // the target stays alive until both removals are done
    auto found = hashForSelectors_.find(target);
    if (found != hashForSelectors_.end()) {
        eraseAllTimersOf(target, found->second);
        timersEmptied(target);
    }
    unscheduleUpdateForTarget(target);
}

void CCScheduler::unscheduleAllSelectors() {
    DeferReleases defer(this);
    // Target by target in the walk's order, each with its update, as
    // unscheduleAllSelectorsForTarget would; a target that lost its timers
    // during its running turn still stands between its neighbours.
    std::vector<Object*> targets;
    const bool emptiedTurn =
        currentTarget_ && currentTargetEmptied_ && hashForSelectors_.find(currentTarget_)->second.count == 0;
    const auto emptiedAt = static_cast<size_t>(timerWalkIndex_ + 1);
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (emptiedTurn && i == emptiedAt) targets.push_back(currentTarget_);
        if (i == 0 || timers_[i].target != timers_[i - 1].target) targets.push_back(timers_[i].target);
    }
    if (emptiedTurn && emptiedAt >= timers_.size()) targets.push_back(currentTarget_);
    if (currentTarget_) eraseAllTimersOf(currentTarget_, hashForSelectors_.find(currentTarget_)->second);
    eraseTimers(0, timers_.size());
    for (Object* target : targets) {
        hashForSelectors_.find(target)->second.count = 0;
        timersEmptied(target);
        unscheduleUpdateForTarget(target);
    }
    for (UpdateList* list : {&updates0_, &updatesNeg_, &updatesPos_}) {
        for (UpdateEntry* entry = list->head; entry;) {
            UpdateEntry* next = entry->next;
            if (!entry->markedForDeletion) unscheduleUpdateForTarget(entry->target);
            entry = next;
        }
    }
}

size_t CCScheduler::firstTimerOf(uint64_t order) const {
    return static_cast<size_t>(
        std::partition_point(timers_.begin(), timers_.end(),
                             [order](const TimerSlot& slot) { return slot.order < order; }) -
        timers_.begin());
}

void CCScheduler::insertTimer(size_t at, const TimerSlot& slot) {
    timers_.insert(timers_.begin() + static_cast<ptrdiff_t>(at), slot);
    ++timersChanged_;
    // The walk's next step must land on the slot after the one it called;
    // a turn's own places already walked count as behind it too.
    if (static_cast<ptrdiff_t>(at) <= timerWalkIndex_) {
        ++timerWalkIndex_;
    } else if (slot.target == currentTarget_ && turnPlacesWalked_ > 0) {
        --turnPlacesWalked_;
        ++timerWalkIndex_;
    }
}

// Removing all of the running target's timers leaves the walk where it was
// within the target's turn: timers it is given again in the same turn take
// those places first, and only those past the one being called run in it.
void CCScheduler::eraseAllTimersOf(const Object* target, TimerTarget& owner) {
    const size_t first = firstTimerOf(owner.order);
    if (target == currentTarget_ && owner.count > 0) {
        turnPlacesWalked_ = std::max<ptrdiff_t>(0, timerWalkIndex_ - static_cast<ptrdiff_t>(first) + 1);
    }
    eraseTimers(first, owner.count);
    owner.count = 0;
}

void CCScheduler::eraseTimers(size_t from, size_t count) {
    if (count == 0) return;
    const auto begin = timers_.begin() + static_cast<ptrdiff_t>(from);
    timers_.erase(begin, begin + static_cast<ptrdiff_t>(count));
    ++timersChanged_;
    // The walk's next step must land on the slot that moved into the place
    // after the one it called; a slot removed during its own call is not
    // called again.
    const auto first = static_cast<ptrdiff_t>(from);
    const auto end = first + static_cast<ptrdiff_t>(count);
    if (timerWalkIndex_ >= end) {
        timerWalkIndex_ -= static_cast<ptrdiff_t>(count);
    } else if (timerWalkIndex_ >= first) {
        timerWalkIndex_ = first - 1;
    }
}

// A target without timers is let go, except during its own turn: it keeps
// its place until the turn ends, so timers it schedules again meanwhile
// still run in this turn.
void CCScheduler::timersEmptied(Object* target) {
    if (target == currentTarget_) {
        currentTargetEmptied_ = true;
    } else {
        dropTimerTarget(target);
    }
}

bool CCScheduler::turnNeedsClosing() const {
    return currentTargetEmptied_ || currentTargetPauseChanged_ || turnPlacesWalked_ > 0;
}

ptrdiff_t CCScheduler::endOfTurn(ptrdiff_t from) const {
    auto end = static_cast<size_t>(from);
    while (end < timers_.size() && timers_[end].target == currentTarget_) ++end;
    return static_cast<ptrdiff_t>(end);
}

void CCScheduler::endTurn() {
    Object* target = currentTarget_;
    currentTarget_ = nullptr;
    turnPlacesWalked_ = 0;
    if (!currentTargetEmptied_ && !currentTargetPauseChanged_) return;
    currentTargetEmptied_ = false;
    currentTargetPauseChanged_ = false;
    auto found = hashForSelectors_.find(target);
    if (found == hashForSelectors_.end()) return;
    if (found->second.count == 0) {
        dropTimerTarget(target);
    } else {
        setSlotsPaused(found->second);
    }
}

void CCScheduler::setSlotsPaused(const TimerTarget& owner) {
    const size_t first = firstTimerOf(owner.order);
    for (size_t i = first; i < first + owner.count; ++i) timers_[i].paused = owner.paused;
}

void CCScheduler::dropTimerTarget(Object* target) {
    hashForSelectors_.erase(target);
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
    auto timers = hashForSelectors_.find(target);
    if (timers != hashForSelectors_.end()) {
        TimerTarget& owner = timers->second;
        owner.paused = paused;
        if (target == currentTarget_) {
            // Its turn goes on as it started: its slots follow when it ends.
            currentTargetPauseChanged_ = true;
            ++timersChanged_;
        } else {
            setSlotsPaused(owner);
        }
    }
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
