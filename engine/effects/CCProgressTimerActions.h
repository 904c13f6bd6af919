#pragma once
// Interval actions that animate a CCProgressTimer's percentage (the target
// must be one).
//
//   CCProgressTo      from the timer's percentage at start (100 counts as
//                     0: a full timer starts again from empty) to a value
//   CCProgressFromTo  between two given values
#include "engine/actions/CCIntervalAction.h"

class CCProgressTo : public CCIntervalAction {
public:
    static core::Ref<CCProgressTo> actionWithDuration(float duration, float percent);
    bool initWithDuration(float duration, float percent);
    using CCIntervalAction::initWithDuration;

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCProgressTo() = default;
    CCAction* allocate() const override { return new CCProgressTo; }

    float to_ = 0;
    float from_ = 0;
};

class CCProgressFromTo : public CCIntervalAction {
public:
    static core::Ref<CCProgressFromTo> actionWithDuration(float duration, float from, float to);
    bool initWithDuration(float duration, float from, float to);
    using CCIntervalAction::initWithDuration;

    void update(float t) override;
    // From `to` back to `from`.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCProgressFromTo() = default;
    CCAction* allocate() const override { return new CCProgressFromTo; }

    float to_ = 0;
    float from_ = 0;
};
