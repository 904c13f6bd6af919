/*
 * Provides the base for actions that last some time, and composites that pass their progress on to
 * inner actions: one after another, side by side, repeated or backwards. A composite works out its
 * duration from its parts at init, hands them its own target, rescales the progress in update and
 * stops them in stop. Sequence and repeat also start and stop parts in the middle of a run. Inner
 * actions carry run state, so copying a composite copies its parts too, and the two can run
 * independently.
 */
#include "engine/actions/CCIntervalAction.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// (((a, b), c), d) up to the list's first null; null for an empty list.
template <class Composite>
core::Ref<CCFiniteTimeAction> combine(std::initializer_list<CCFiniteTimeAction*> list) {
    // For a sequence of a, b and c lasting 1, 2 and 3 seconds this builds ((a, b), c): the inner
    // pair lasts 3 seconds and the whole 6.
    core::Ref<CCFiniteTimeAction> result;
    for (CCFiniteTimeAction* action : list) {
        if (!action) break;
        if (result) {
            result = Composite::actionOne(result.get(), action);
        } else {
            // A single action comes back unwrapped, so the result need not be a Composite; hence
            // the general return type.
            result.reset(action);
        }
    }
    return result;
}

// Checked reverse() of an inner action.
core::Ref<CCFiniteTimeAction> reversed(const CCFiniteTimeAction* action) {
    // An action that inherits CCIntervalAction::reverse throws here, before the null check is
    // reached.
    core::Ref<CCFiniteTimeAction> r = action->reverse();
    CORE_ASSERT(r != nullptr, action->className() + " has no reverse");
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCIntervalAction

core::Ref<CCIntervalAction> CCIntervalAction::actionWithDuration(float duration) {
    return core::makeInitialised(new CCIntervalAction,
                                 [&](CCIntervalAction& action) { return action.initWithDuration(duration); });
}

bool CCIntervalAction::init() {
    // Stops an interval action from being set up without a duration. For the same reason
    // initWithDuration names CCAction::init explicitly, as the virtual init would end up here.
    throw core::Exception("IntervalActionInit", "Init not supported. Use InitWithDuration");
}

bool CCIntervalAction::initWithDuration(float duration) {
    if (!CCAction::init()) return false;
    // Stored as the smallest step instead, so the progress never divides by 0.
    setDuration(duration == 0 ? FLT_EPSILON : duration);
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

bool CCIntervalAction::isDone() const {
    // The duration is at least the epsilon when 0 was asked for, so an action that has just
    // started (elapsed 0) is not yet done.
    return elapsed_ >= duration();
}

void CCIntervalAction::startWithTarget(core::Object* target) {
    CCFiniteTimeAction::startWithTarget(target);
    // Rewinds the clock, so the same action can be run again, as CCRepeat does with its inner
    // action.
    elapsed_ = 0;
    firstTick_ = true;
}

core::Ref<CCAction> CCIntervalAction::copy() const {
    // Enough for subclasses whose whole setup is the duration, such as CCDelayTime; others have to
    // override it.
    core::Ref<CCIntervalAction> copy = sameClass<CCIntervalAction>();
    copy->initWithDuration(duration());
    return copy;
}

core::Ref<CCFiniteTimeAction> CCIntervalAction::reverse() const {
    throw core::Exception("ReverseActionNotImplemented", "Reverse Action not implemented");
}

float CCIntervalAction::getAmplitudeRate() {
    throw core::Exception("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

void CCIntervalAction::setAmplitudeRate(float) {
    throw core::Exception("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

core::Ref<CCIntervalAction> CCIntervalAction::reverseOf(const CCIntervalAction* action) {
    core::Ref<CCFiniteTimeAction> r = reversed(action);
    // Can fail even for an interval action: a CCReverseTime around a CCShow reverses to a copy of
    // the CCShow, which is an instant action.
    auto* interval = dynamic_cast<CCIntervalAction*>(r.get());
    CORE_ASSERT(interval != nullptr, "the reverse of " + action->className() + " is not an interval action");
    return core::Ref<CCIntervalAction>(interval);
}

// ---------------------------------------------------------------------------
// CCSequence

core::Ref<CCSequence> CCSequence::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    return core::makeInitialised(new CCSequence,
                                 [&](CCSequence& sequence) { return sequence.initOne(one, two); });
}

core::Ref<CCFiniteTimeAction> CCSequence::actions(std::initializer_list<CCFiniteTimeAction*> list) {
    return combine<CCSequence>(list);
}

bool CCSequence::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    CORE_ASSERT(one != nullptr, "Sequence: argument one must be non-nil");
    CORE_ASSERT(two != nullptr, "Sequence: argument two must be non-nil");
    // The sum is taken once, so changing a part's duration later does not change the sequence.
    if (!initWithDuration(one->duration() + two->duration())) return false;
    actions_[0].reset(one);
    actions_[1].reset(two);
    return true;
}

void CCSequence::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    // The share of the progress that belongs to the first part. Parts of 1 and 3 seconds give
    // 0.25.
    split_ = actions_[0]->duration() / duration();
    // No part has been entered yet; enterPart relies on this value.
    last_ = -1;
}

void CCSequence::update(float t) {
    const int32_t found = t >= split_ ? 1 : 0;
    // Rescales t to the part's own 0 to 1. With split_ 0.25, t = 0.125 gives 0.5 in the first part
    // and t = 0.625 gives 0.5 in the second. The tests for 1 and 0 avoid dividing by zero when a
    // part has no length.
    const float newT =
        found == 1 ? (split_ == 1 ? 1 : (t - split_) / (1 - split_)) : (split_ == 0 ? 1 : t / split_);
    if (found != last_) [[unlikely]] {
        // Goes before the update, as the part has to be started first, and before last_ changes,
        // as enterPart reads the old value.
        enterPart(found);
        actions_[found]->update(newT);
        last_ = found;
        return;
    }
    actions_[found]->update(newT);  // most frames: the same part as the last
}

void CCSequence::enterPart(int32_t found) {
    // This is the normal path when the first part is an instant action: its duration 0 makes
    // split_ 0, so the first update already picks the second part, and the instant action does its
    // work here.
    if (found == 1 && last_ == -1) {
        // The first update already lies in the second half: the first
        // action still runs to its end.
        actions_[0]->startWithTarget(target());
        actions_[0]->update(1);
        actions_[0]->stop();
    }
    if (last_ != -1) {
        // A frame seldom lands exactly on the split, so the part being left is brought to its end
        // first. The next part then starts from that final state and not from one slightly short
        // of it.
        actions_[last_]->update(1);
        actions_[last_]->stop();
    }
    actions_[found]->startWithTarget(target());
}

void CCSequence::stop() {
    // Both parts are stopped whichever one is running, so an inner stop has to cope with a part
    // that was not started or has already stopped.
    actions_[0]->stop();
    actions_[1]->stop();
    CCIntervalAction::stop();
}

core::Ref<CCFiniteTimeAction> CCSequence::reverse() const {
    core::Ref<CCSequence> r = sameClass<CCSequence>();
    // Swaps the order as well as reversing each part: a then b becomes reversed b, then reversed
    // a.
    r->initOne(reversed(actions_[1].get()), reversed(actions_[0].get()));
    return r;
}

core::Ref<CCAction> CCSequence::copy() const {
    core::Ref<CCSequence> copy = sameClass<CCSequence>();
    copy->initOne(copyOf(actions_[0].get()), copyOf(actions_[1].get()));
    return copy;
}

// ---------------------------------------------------------------------------
// CCSpawn

core::Ref<CCSpawn> CCSpawn::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    return core::makeInitialised(new CCSpawn, [&](CCSpawn& spawn) { return spawn.initOne(one, two); });
}

core::Ref<CCFiniteTimeAction> CCSpawn::actions(std::initializer_list<CCFiniteTimeAction*> list) {
    return combine<CCSpawn>(list);
}

bool CCSpawn::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    CORE_ASSERT(one != nullptr, "Spawn: argument one must be non-nil");
    CORE_ASSERT(two != nullptr, "Spawn: argument two must be non-nil");
    float d1 = one->duration();
    float d2 = two->duration();
    if (!initWithDuration(std::max(d1, d2))) return false;
    one_.reset(one);
    two_.reset(two);
    // Both span the whole duration: the shorter one waits at its end.
    if (d1 > d2) {
        // With parts of 3 and 1 seconds, the second becomes a sequence of itself and a 2 second
        // delay, so both can be given the same progress in update.
        two_ = CCSequence::actionOne(two, CCDelayTime::actionWithDuration(d1 - d2));
    } else if (d1 < d2) {
        one_ = CCSequence::actionOne(one, CCDelayTime::actionWithDuration(d2 - d1));
    }
    return true;
}

void CCSpawn::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void CCSpawn::update(float t) {
    one_->update(t);
    // Runs after one_, so when both set the same property the value from two_ stands.
    two_->update(t);
}

void CCSpawn::stop() {
    one_->stop();
    two_->stop();
    CCIntervalAction::stop();
}

core::Ref<CCFiniteTimeAction> CCSpawn::reverse() const {
    core::Ref<CCSpawn> r = sameClass<CCSpawn>();
    // The parts already include their padding. Reversing puts the delay first, so a shorter part
    // that ran at the beginning now runs at the end, as a mirrored run should.
    r->initOne(reversed(one_.get()), reversed(two_.get()));
    return r;
}

core::Ref<CCAction> CCSpawn::copy() const {
    core::Ref<CCSpawn> copy = sameClass<CCSpawn>();
    copy->initOne(copyOf(one_.get()), copyOf(two_.get()));
    return copy;
}

// ---------------------------------------------------------------------------
// CCRepeat

core::Ref<CCRepeat> CCRepeat::actionWithAction(CCFiniteTimeAction* action, uint32_t times) {
    return core::makeInitialised(new CCRepeat,
                                 [&](CCRepeat& repeat) { return repeat.initWithAction(action, times); });
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* action, uint32_t times) {
    CORE_ASSERT(action != nullptr, "Repeat: argument must be non-nil");
    // An action of 2 seconds repeated 3 times lasts 6. With times 0 the product is 0, which
    // initWithDuration turns into the epsilon.
    if (!initWithDuration(action->duration() * static_cast<float>(times))) return false;
    times_ = times;
    setEndsEarly(times == 0);
    other_.reset(action);
    total_ = 0;
    return true;
}

void CCRepeat::startWithTarget(core::Object* target) {
    total_ = 0;
    CCIntervalAction::startWithTarget(target);
    other_->startWithTarget(target);
}

void CCRepeat::update(float t) {
    // Counts progress in repetitions. With 3 times and t = 0.4, x is 1.2: the first repetition is
    // finished and the second starts at 0.2. At t = 0.5, x is 1.5 and the second goes on at 0.5.
    float x = static_cast<float>(times_) * t;
    if (x > static_cast<float>(total_ + 1)) {
        // One repetition is over: finish it and start the next one.
        other_->update(1);
        ++total_;
        other_->stop();
        other_->startWithTarget(target());
        // After the last one the inner action is left at its start.
        other_->update(total_ == times_ ? 0 : x - static_cast<float>(total_));
    } else if (t == 1) {
        // The last repetition ends here: with 3 times, x is 3 at t = 1, which is not above total_
        // + 1 = 3, so the branch before does not take it.
        ++total_;
        other_->update(1);
    } else {
        other_->update(std::min(std::fmod(x, 1.0f), 1.0f));
    }
}

void CCRepeat::stop() {
    other_->stop();
    CCIntervalAction::stop();
}

core::Ref<CCFiniteTimeAction> CCRepeat::reverse() const {
    core::Ref<CCRepeat> r = sameClass<CCRepeat>();
    // Reverses each repetition and keeps the count.
    r->initWithAction(reversed(other_.get()), times_);
    return r;
}

core::Ref<CCAction> CCRepeat::copy() const {
    core::Ref<CCRepeat> copy = sameClass<CCRepeat>();
    copy->initWithAction(copyOf(other_.get()), times_);
    return copy;
}

// ---------------------------------------------------------------------------
// CCDelayTime

core::Ref<CCDelayTime> CCDelayTime::actionWithDuration(float duration) {
    return core::makeInitialised(new CCDelayTime,
                                 [&](CCDelayTime& delay) { return delay.initWithDuration(duration); });
}

core::Ref<CCFiniteTimeAction> CCDelayTime::reverse() const {
    // Waiting has no direction, so an equal delay will do. The override is needed because the base
    // method throws.
    core::Ref<CCDelayTime> r = sameClass<CCDelayTime>();
    r->initWithDuration(duration());
    return r;
}

// ---------------------------------------------------------------------------
// CCReverseTime

core::Ref<CCReverseTime> CCReverseTime::actionWithAction(CCFiniteTimeAction* action) {
    return core::makeInitialised(new CCReverseTime,
                                 [&](CCReverseTime& r) { return r.initWithAction(action); });
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* action) {
    CORE_ASSERT(action != nullptr, "ReverseTime: argument must be non-nil");
    if (!initWithDuration(action->duration())) return false;
    other_.reset(action);
    return true;
}

void CCReverseTime::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    // The inner action starts in the normal way and takes its start values from the target as it
    // is now.
    other_->startWithTarget(target);
}

void CCReverseTime::update(float t) {
    // At t = 0 the inner action gets 1 and at t = 0.25 it gets 0.75, so the target goes to the
    // inner end state first and then runs back to the start.
    other_->update(1 - t);
}

void CCReverseTime::stop() {
    other_->stop();
    CCIntervalAction::stop();
}

core::Ref<CCFiniteTimeAction> CCReverseTime::reverse() const {
    // Undoing the reversal is just the inner action running forwards, so no second wrapper is
    // made. A copy keeps the two from sharing run state.
    return copyOf(other_.get());
}

core::Ref<CCAction> CCReverseTime::copy() const {
    core::Ref<CCReverseTime> copy = sameClass<CCReverseTime>();
    copy->initWithAction(copyOf(other_.get()));
    return copy;
}
