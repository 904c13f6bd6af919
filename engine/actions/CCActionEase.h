#pragma once
// Ease actions: an interval action wrapped so that it progresses at another
// pace over the same duration. Each update with the ease's own progress t
// updates the wrapped action with f(t); the wrapped action is started with
// the ease (so it reads its start values from the node) and stopped with it,
// but never stepped itself.
//
//   CCEaseAction                      f(t) = t; the base of every curve
//   CCEaseRateAction                  power curves with a rate: In, Out, InOut
//   CCEaseExponential{In,Out,InOut}   powers of 2
//   CCEaseSine{In,Out,InOut}          quarter and half sine waves
//   CCEaseElastic{In,Out,InOut}       damped oscillation with a period (0.3)
//   CCEaseBounce{In,Out,InOut}        bounces of the curve b(t)
//   CCEaseBack{In,Out,InOut}          overshoot by 1.70158
//
// All arithmetic is single precision, as the curves are defined. Copies and
// reverses wrap a copy or the reverse of the wrapped action in a new ease
// (tag -1); rate and period are kept, a rate ease reverses with 1 / rate.
// Main thread only.
#include "engine/actions/CCIntervalAction.h"

class CCEaseAction : public CCIntervalAction {
public:
    static core::Ref<CCEaseAction> actionWithAction(CCIntervalAction* action);
    // Asserts "Ease: arguments must be non-nil"; the wrapped action's duration.
    bool initWithAction(CCIntervalAction* action);

    CCIntervalAction* innerAction() const { return other_.get(); }

    void startWithTarget(core::Object* target) override;
    void stop() override;
    void update(float t) override;
    // Same class around the wrapped action's reverse.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCEaseAction() = default;
    CCAction* allocate() const override { return new CCEaseAction; }

    // A new ease of the receiver's class around `action`, with the
    // receiver's parameters (rate, period).
    virtual core::Ref<CCEaseAction> sameAround(CCIntervalAction* action) const;

    core::Ref<CCIntervalAction> other_;
};

// One curve: the convenience constructors and allocate() of class Self. Self
// befriends this template so that it can reach Self's protected constructor.
template <class Self, class Base>
class CCEaseClass : public Base {
public:
    // Self made with the base's initWithAction(action, args...).
    template <class... Args>
    static core::Ref<Self> actionWithAction(CCIntervalAction* action, Args... args) {
        return core::makeInitialised(new Self,
                                     [&](Self& ease) { return ease.initWithAction(action, args...); });
    }

protected:
    CCEaseClass() = default;
    CCAction* allocate() const override { return new Self; }
};

class CCEaseRateAction : public CCEaseAction {
public:
    static core::Ref<CCEaseRateAction> actionWithAction(CCIntervalAction* action, float rate);
    using CCEaseAction::initWithAction;
    bool initWithAction(CCIntervalAction* action, float rate);

    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

    // Same class around the wrapped action's reverse, rate 1 / rate.
    core::Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCEaseRateAction() = default;
    CCAction* allocate() const override { return new CCEaseRateAction; }
    core::Ref<CCEaseAction> sameAround(CCIntervalAction* action) const override;

private:
    float rate_ = 0;
};

// t^rate
class CCEaseIn : public CCEaseClass<CCEaseIn, CCEaseRateAction> {
public:
    void update(float t) override;

protected:
    friend CCEaseClass;
    CCEaseIn() = default;
};

// t^(1 / rate)
class CCEaseOut : public CCEaseClass<CCEaseOut, CCEaseRateAction> {
public:
    void update(float t) override;

protected:
    friend CCEaseClass;
    CCEaseOut() = default;
};

// (2t)^rate / 2 for the first half, mirrored for the second. Whole rates
// follow the defining formula; a fractional rate, whose formula would raise a
// negative number to a fractional power, takes the mirror image
// 1 − |2t − 2|^rate / 2, which is what the formula gives for whole rates.
class CCEaseInOut : public CCEaseClass<CCEaseInOut, CCEaseRateAction> {
public:
    void update(float t) override;
    // Same rate.
    core::Ref<CCFiniteTimeAction> reverse() const override;

protected:
    friend CCEaseClass;
    CCEaseInOut() = default;
};

// 0 at t = 0, else 2^(10(t − 1)) − 0.001 (0.999 at t = 1).
class CCEaseExponentialIn : public CCEaseClass<CCEaseExponentialIn, CCEaseAction> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseExponentialOut

protected:
    friend CCEaseClass;
    CCEaseExponentialIn() = default;
};

// 1 at t = 1, else 1 − 2^(−10t).
class CCEaseExponentialOut : public CCEaseClass<CCEaseExponentialOut, CCEaseAction> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseExponentialIn

protected:
    friend CCEaseClass;
    CCEaseExponentialOut() = default;
};

// Both halves joined at t = 0.5; 2^−11 at t = 0 and 1 − 2^−11 at t = 1.
class CCEaseExponentialInOut : public CCEaseClass<CCEaseExponentialInOut, CCEaseAction> {
public:
    void update(float t) override;

protected:
    friend CCEaseClass;
    CCEaseExponentialInOut() = default;
};

// 1 − cos(t·π/2)
class CCEaseSineIn : public CCEaseClass<CCEaseSineIn, CCEaseAction> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseSineOut

protected:
    friend CCEaseClass;
    CCEaseSineIn() = default;
};

// sin(t·π/2)
class CCEaseSineOut : public CCEaseClass<CCEaseSineOut, CCEaseAction> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseSineIn

protected:
    friend CCEaseClass;
    CCEaseSineOut() = default;
};

// −(cos(π·t) − 1) / 2
class CCEaseSineInOut : public CCEaseClass<CCEaseSineInOut, CCEaseAction> {
public:
    void update(float t) override;

protected:
    friend CCEaseClass;
    CCEaseSineInOut() = default;
};

// The base of the elastic curves: f(t) = t, no reverse of its own.
class CCEaseElastic : public CCEaseAction {
public:
    // Period 0.3.
    static core::Ref<CCEaseElastic> actionWithAction(CCIntervalAction* action);
    static core::Ref<CCEaseElastic> actionWithAction(CCIntervalAction* action, float period);
    bool initWithAction(CCIntervalAction* action);
    bool initWithAction(CCIntervalAction* action, float period);

    float period() const { return period_; }
    void setPeriod(float period) { period_ = period; }

    // Asserts "Override me"; the three curves have their own.
    core::Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCEaseElastic() = default;
    CCAction* allocate() const override { return new CCEaseElastic; }
    core::Ref<CCEaseAction> sameAround(CCIntervalAction* action) const override;

    float period_ = 0;
};

class CCEaseElasticIn : public CCEaseClass<CCEaseElasticIn, CCEaseElastic> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseElasticOut, same period

protected:
    friend CCEaseClass;
    CCEaseElasticIn() = default;
};

class CCEaseElasticOut : public CCEaseClass<CCEaseElasticOut, CCEaseElastic> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseElasticIn, same period

protected:
    friend CCEaseClass;
    CCEaseElasticOut() = default;
};

// A period of 0 becomes 0.45 (stored) at the first update inside (0, 1).
class CCEaseElasticInOut : public CCEaseClass<CCEaseElasticInOut, CCEaseElastic> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // same class, same period

protected:
    friend CCEaseClass;
    CCEaseElasticInOut() = default;
};

// The base of the bounce curves: f(t) = t.
class CCEaseBounce : public CCEaseAction {
public:
    static core::Ref<CCEaseBounce> actionWithAction(CCIntervalAction* action);
    // The bounce curve b(t): four parabolas touching 1 at t = 1/2.75 and 1.
    static float bounceTime(float t);

protected:
    CCEaseBounce() = default;
    CCAction* allocate() const override { return new CCEaseBounce; }
};

// 1 − b(1 − t)
class CCEaseBounceIn : public CCEaseClass<CCEaseBounceIn, CCEaseBounce> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseBounceOut

protected:
    friend CCEaseClass;
    CCEaseBounceIn() = default;
};

// b(t)
class CCEaseBounceOut : public CCEaseClass<CCEaseBounceOut, CCEaseBounce> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseBounceIn

protected:
    friend CCEaseClass;
    CCEaseBounceOut() = default;
};

class CCEaseBounceInOut : public CCEaseClass<CCEaseBounceInOut, CCEaseBounce> {
public:
    void update(float t) override;

protected:
    friend CCEaseClass;
    CCEaseBounceInOut() = default;
};

// t²(2.70158·t − 1.70158): dips below 0 first.
class CCEaseBackIn : public CCEaseClass<CCEaseBackIn, CCEaseAction> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseBackOut

protected:
    friend CCEaseClass;
    CCEaseBackIn() = default;
};

// Rises above 1 before it settles.
class CCEaseBackOut : public CCEaseClass<CCEaseBackOut, CCEaseAction> {
public:
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // CCEaseBackIn

protected:
    friend CCEaseClass;
    CCEaseBackOut() = default;
};

// Both overshoots, by 1.70158 × 1.525.
class CCEaseBackInOut : public CCEaseClass<CCEaseBackInOut, CCEaseAction> {
public:
    void update(float t) override;

protected:
    friend CCEaseClass;
    CCEaseBackInOut() = default;
};
