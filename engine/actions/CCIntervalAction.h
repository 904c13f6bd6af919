#pragma once
// Interval actions: actions that change their target over a duration, and
// the actions that compose or reinterpret other actions.
//
//   CCIntervalAction  turns the time gathered by step() into a progress t
//                     from 0 to 1 for update(); the first step after a start
//                     delivers t = 0 and does not count its dt
//   CCSequence        two actions one after the other
//   CCSpawn           two actions at the same time (the shorter one waits)
//   CCRepeat          an action a fixed number of times
//   CCDelayTime       nothing for a while
//   CCReverseTime     an action played backwards
//
// Compositions drive their inner actions only through startWithTarget,
// update and stop, never step, so any finite action nests in any other; they
// own (retain) their inner actions. A duration of 0 is stored as FLT_EPSILON
// so that the progress never divides by zero.
//
// The node-changing actions are in CCIntervalActionMotion.h,
// CCIntervalActionTransform.h and CCIntervalActionVisual.h; sprite-frame
// animation in CCIntervalActionAnimate.h. Main thread only.
#include <cstdint>
#include <initializer_list>

#include "engine/actions/CCAction.h"

class CCIntervalAction : public CCFiniteTimeAction {
public:
    static core::Ref<CCIntervalAction> actionWithDuration(float duration);

    // Not usable: throws "IntervalActionInit".
    bool init() override;
    // 0 becomes FLT_EPSILON.
    bool initWithDuration(float duration);

    float elapsed() const { return elapsed_; }
    // True once the time gathered reaches the duration.
    bool isDone() const override;
    // False while isDone() is sure to be false: before the time is up, unless
    // the class said it may end sooner (setEndsEarly). The repeats ask
    // isDone() only once this is true, which spares a call nearly every step.
    bool mayBeDone() const { return endsEarly_ || elapsed_ >= duration(); }
    // The progress rule of every interval action (subclasses change
    // update()); final and inline, so the wrappers' steps call it directly.
    void step(float dt) final { update(advance(dt)); }
    // step() without the update: gathers dt into the clock (none on the first
    // tick) and returns the progress, at most 1. For a wrapper that reads the
    // clock before it updates (an update never moves its own action's clock).
    float advance(float dt) {
        if (firstTick_) {
            firstTick_ = false;
            elapsed_ = 0;
        } else {
            elapsed_ += dt;
        }
        const float t = elapsed_ / duration();
        return t > 1 ? 1 : t;
    }
    // Resets the clock: the action may be started again and runs from its
    // beginning.
    void startWithTarget(core::Object* target) override;

    // Same class and duration.
    core::Ref<CCAction> copy() const override;
    // The base has no reverse: throws "ReverseActionNotImplemented".
    core::Ref<CCFiniteTimeAction> reverse() const override;

    // The strength hooks that grid effects answer; the base throws
    // "IntervalAction (Amplitude)".
    virtual float getAmplitudeRate();
    virtual void setAmplitudeRate(float rate);

    // reverse() of an interval action, checked to be one (the reverse of an
    // interval action is always an interval action).
    static core::Ref<CCIntervalAction> reverseOf(const CCIntervalAction* action);

protected:
    CCIntervalAction() = default;
    CCAction* allocate() const override { return new CCIntervalAction; }
    // For an override of isDone() that can answer true before the time is up.
    void setEndsEarly(bool early) { endsEarly_ = early; }

private:
    float elapsed_ = 0;
    // firstTick_ and endsEarly_ are CCAction's (in its padding).
};

class CCSequence : public CCIntervalAction {
public:
    static core::Ref<CCSequence> actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    // The list up to its first null: null when the first is null, the action
    // itself for one action, else nested sequences (((a, b), c), d).
    static core::Ref<CCFiniteTimeAction> actions(std::initializer_list<CCFiniteTimeAction*> list);
    // Asserts both are non-null; duration = the sum of theirs.
    bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCFiniteTimeAction* actionAt(int index) const { return actions_[index].get(); }

    void startWithTarget(core::Object* target) override;
    // Every inner action gets a final update of 1 and a stop before the next
    // one starts, even when one frame jumps over its end.
    void update(float t) override;
    void stop() override;

    // The second action's reverse first.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCSequence() = default;
    CCAction* allocate() const override { return new CCSequence; }

private:
    // Ends the part updated last (its final update of 1 and its stop) and
    // starts part `found`.
    void enterPart(int32_t found);

    core::Ref<CCFiniteTimeAction> actions_[2];
    float split_ = 0;    // the first action's share of the duration
    int32_t last_ = -1;  // index of the action updated last; -1 before the first update
};

class CCSpawn : public CCIntervalAction {
public:
    static core::Ref<CCSpawn> actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    // As CCSequence::actions, combined with actionOne.
    static core::Ref<CCFiniteTimeAction> actions(std::initializer_list<CCFiniteTimeAction*> list);
    // Asserts both are non-null; the duration is the longer one, and the
    // shorter action is followed by a delay so both span it.
    bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCFiniteTimeAction* one() const { return one_.get(); }
    CCFiniteTimeAction* two() const { return two_.get(); }

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    void stop() override;

    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCSpawn() = default;
    CCAction* allocate() const override { return new CCSpawn; }

private:
    core::Ref<CCFiniteTimeAction> one_;
    core::Ref<CCFiniteTimeAction> two_;
};

class CCRepeat : public CCIntervalAction {
public:
    static core::Ref<CCRepeat> actionWithAction(CCFiniteTimeAction* action, uint32_t times);
    // Duration = the action's × times; asserts the action is non-null.
    bool initWithAction(CCFiniteTimeAction* action, uint32_t times);

    CCFiniteTimeAction* innerAction() const { return other_.get(); }
    uint32_t times() const { return times_; }
    // Repetitions completed since the start.
    uint32_t total() const { return total_; }

    // Done when every repetition is complete (the time plays no part); at
    // most one repetition completes per update, so this may come one step
    // after t first reached 1. Never before the time is up, except with no
    // repetitions: done from the start.
    bool isDone() const override { return total_ == times_; }
    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    void stop() override;

    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCRepeat() = default;
    CCAction* allocate() const override { return new CCRepeat; }

private:
    uint32_t times_ = 0;
    uint32_t total_ = 0;
    core::Ref<CCFiniteTimeAction> other_;
};

class CCDelayTime : public CCIntervalAction {
public:
    static core::Ref<CCDelayTime> actionWithDuration(float duration);

    void update(float) override {}
    core::Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCDelayTime() = default;
    CCAction* allocate() const override { return new CCDelayTime; }
};

class CCReverseTime : public CCIntervalAction {
public:
    static core::Ref<CCReverseTime> actionWithAction(CCFiniteTimeAction* action);
    // Same duration as the action; asserts it is non-null.
    bool initWithAction(CCFiniteTimeAction* action);

    CCFiniteTimeAction* innerAction() const { return other_.get(); }

    void startWithTarget(core::Object* target) override;
    // Hands 1 − t to the inner action.
    void update(float t) override;
    void stop() override;

    // A copy of the inner action.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCReverseTime() = default;
    CCAction* allocate() const override { return new CCReverseTime; }

private:
    core::Ref<CCFiniteTimeAction> other_;
};
