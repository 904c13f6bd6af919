#pragma once
// Interval actions that move a node (CCNode) in its parent: straight, in
// jumps, or along a cubic Bézier curve. A "To" action goes to an absolute
// point, a "By" action moves by a displacement; "By" actions reverse to the
// opposite displacement, CCMoveTo has no reverse.
//
// Every action reads the node's position at each start and works out its
// displacement from it then, so an action restarted by a repeat or a
// sequence follows the same rule each time, and copies carry the parameters
// given at creation.
#include <cstdint>

#include "engine/actions/CCIntervalAction.h"

class CCMoveTo : public CCIntervalAction {
public:
    static core::Ref<CCMoveTo> actionWithDuration(float duration, gfx::Point position);
    using CCIntervalAction::initWithDuration;
    virtual bool initWithDuration(float duration, gfx::Point position);

    void startWithTarget(core::Object* target) override;
    // position = start + delta × t
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCMoveTo() = default;
    CCAction* allocate() const override { return new CCMoveTo; }

    gfx::Point endPosition_;
    gfx::Point startPosition_;
    gfx::Point delta_;
};

class CCMoveBy : public CCMoveTo {
public:
    static core::Ref<CCMoveBy> actionWithDuration(float duration, gfx::Point displacement);
    bool initWithDuration(float duration, gfx::Point displacement) override;

    // Keeps the displacement whatever the start position.
    void startWithTarget(core::Object* target) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCMoveBy() = default;
    CCAction* allocate() const override { return new CCMoveBy; }
};

class CCJumpBy : public CCIntervalAction {
public:
    static core::Ref<CCJumpBy> actionWithDuration(float duration, gfx::Point position, float height,
                                                  int32_t jumps);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, gfx::Point position, float height, int32_t jumps);

    void startWithTarget(core::Object* target) override;
    // `jumps` arcs of `height` above the straight line to start + displacement.
    void update(float t) override;
    // Same class, opposite position, same height and jumps.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCJumpBy() = default;
    CCAction* allocate() const override { return new CCJumpBy; }

    gfx::Point startPosition_;
    gfx::Point delta_;         // as given: a displacement (CCJumpBy) or the end point (CCJumpTo)
    gfx::Point displacement_;  // of the current run, set at start
    float height_ = 0;
    int32_t jumps_ = 0;
};

class CCJumpTo : public CCJumpBy {
public:
    static core::Ref<CCJumpTo> actionWithDuration(float duration, gfx::Point position, float height,
                                                  int32_t jumps);
    // The displacement of each run is the end point less that run's start.
    void startWithTarget(core::Object* target) override;

protected:
    CCJumpTo() = default;
    CCAction* allocate() const override { return new CCJumpTo; }
};

// A cubic Bézier curve: relative to the start for CCBezierBy, absolute for
// CCBezierTo.
struct ccBezierConfig {
    gfx::Point endPosition;
    gfx::Point controlPoint_1;
    gfx::Point controlPoint_2;
};

// (1 − t)³·a + 3t(1 − t)²·b + 3t²(1 − t)·c + t³·d
float bezierat(float a, float b, float c, float d, float t);

class CCBezierBy : public CCIntervalAction {
public:
    static core::Ref<CCBezierBy> actionWithDuration(float duration, const ccBezierConfig& config);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, const ccBezierConfig& config);

    const ccBezierConfig& config() const { return config_; }

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    // Same class along the curve run backwards.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCBezierBy() = default;
    CCAction* allocate() const override { return new CCBezierBy; }

    ccBezierConfig config_;  // as given
    ccBezierConfig run_;     // relative to the current run's start, set at start
    gfx::Point startPosition_;
};

class CCBezierTo : public CCBezierBy {
public:
    static core::Ref<CCBezierTo> actionWithDuration(float duration, const ccBezierConfig& config);
    // The curve of each run is the absolute curve less that run's start.
    void startWithTarget(core::Object* target) override;

protected:
    CCBezierTo() = default;
    CCAction* allocate() const override { return new CCBezierTo; }
};
