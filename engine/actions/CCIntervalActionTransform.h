#pragma once
// Interval actions that scale or turn a node (CCNode). "To" actions go to an
// absolute value and have no reverse; "By" actions change by an amount and
// reverse to the opposite amount. Angles are degrees, clockwise.
#include "engine/actions/CCIntervalAction.h"

class CCScaleTo : public CCIntervalAction {
public:
    static core::Ref<CCScaleTo> actionWithDuration(float duration, float scale);
    static core::Ref<CCScaleTo> actionWithDuration(float duration, float scaleX, float scaleY);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    void startWithTarget(core::Object* target) override;
    // setScaleX, then setScaleY: start + delta × t.
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCScaleTo() = default;
    CCAction* allocate() const override { return new CCScaleTo; }

    float startScaleX_ = 0;
    float startScaleY_ = 0;
    float endScaleX_ = 0;
    float endScaleY_ = 0;
    float deltaX_ = 0;
    float deltaY_ = 0;
};

// The values are factors of the scale at the start.
class CCScaleBy : public CCScaleTo {
public:
    static core::Ref<CCScaleBy> actionWithDuration(float duration, float scale);
    static core::Ref<CCScaleBy> actionWithDuration(float duration, float scaleX, float scaleY);

    void startWithTarget(core::Object* target) override;
    // Same class by 1 / factor.
    core::Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCScaleBy() = default;
    CCAction* allocate() const override { return new CCScaleBy; }
};

// Turns the shortest way (at most half a turn) to an angle equal to the
// destination up to whole turns.
class CCRotateTo : public CCIntervalAction {
public:
    static core::Ref<CCRotateTo> actionWithDuration(float duration, float angle);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, float angle);

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCRotateTo() = default;
    CCAction* allocate() const override { return new CCRotateTo; }

private:
    float dstAngle_ = 0;
    float startAngle_ = 0;
    float diffAngle_ = 0;
};

class CCRotateBy : public CCIntervalAction {
public:
    static core::Ref<CCRotateBy> actionWithDuration(float duration, float angle);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, float angle);

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCRotateBy() = default;
    CCAction* allocate() const override { return new CCRotateBy; }

private:
    float angle_ = 0;
    float startAngle_ = 0;
};
