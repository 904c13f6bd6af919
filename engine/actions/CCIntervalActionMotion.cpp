/*
 * Moves a node along a line, a row of arcs or a cubic curve. Initialisers store the parameters,
 * startWithTarget reads the node's position and derives the run's path from it, and update writes
 * the position for a given progress. That position is computed from the start and t, not from the
 * previous update, so t may skip values or run backwards, and position changes made by other code
 * during the run are overwritten. The "To" and "By" variants share update and differ in how they
 * derive the displacement at the start.
 */
#include "engine/actions/CCIntervalActionMotion.h"

#include <cmath>

#include "engine/actions/NodeTarget.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/CGPointExtension.h"

// ---------------------------------------------------------------------------
// CCMoveTo, CCMoveBy

core::Ref<CCMoveTo> CCMoveTo::actionWithDuration(float duration, gfx::Point position) {
    return core::makeInitialised(new CCMoveTo,
                                 [&](CCMoveTo& move) { return move.initWithDuration(duration, position); });
}

bool CCMoveTo::initWithDuration(float duration, gfx::Point position) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    endPosition_ = position;
    return true;
}

void CCMoveTo::startWithTarget(core::Object* target) {
    // The base start comes first, because nodeOf finds the node through this action's target.
    CCIntervalAction::startWithTarget(target);
    if (CCNode* node = nodeOf(this)) startPosition_ = node->position();
    // From (10, 20) to (110, 20) the delta is (100, 0), so update(0.5) places the node at (60,
    // 20).
    delta_ = ccpSub(endPosition_, startPosition_);
}

void CCMoveTo::update(float t) {
    if (CCNode* node = nodeOf(this))
        node->setPosition(ccp(startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t));
}

core::Ref<CCAction> CCMoveTo::copy() const {
    core::Ref<CCMoveTo> copy = sameClass<CCMoveTo>();
    copy->initWithDuration(duration(), endPosition_);
    return copy;
}

core::Ref<CCMoveBy> CCMoveBy::actionWithDuration(float duration, gfx::Point displacement) {
    return core::makeInitialised(
        new CCMoveBy, [&](CCMoveBy& move) { return move.initWithDuration(duration, displacement); });
}

bool CCMoveBy::initWithDuration(float duration, gfx::Point displacement) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    // The displacement goes straight into delta_, which the inherited update reads; endPosition_
    // is not set by this class.
    delta_ = displacement;
    return true;
}

void CCMoveBy::startWithTarget(core::Object* target) {
    // Saved across the base start, which overwrites delta_ with endPosition_ less the start
    // position. Without the restore the node would head for an end point nobody gave.
    gfx::Point displacement = delta_;
    CCMoveTo::startWithTarget(target);
    delta_ = displacement;
}

core::Ref<CCFiniteTimeAction> CCMoveBy::reverse() const {
    core::Ref<CCMoveBy> r = sameClass<CCMoveBy>();
    // delta_ still holds the displacement as given, even after a run, so the reverse can be taken
    // at any time.
    r->initWithDuration(duration(), ccpNeg(delta_));
    return r;
}

// Needs its own copy: the inherited one would pass on endPosition_, which this class leaves unset,
// instead of the displacement.
core::Ref<CCAction> CCMoveBy::copy() const {
    core::Ref<CCMoveBy> copy = sameClass<CCMoveBy>();
    copy->initWithDuration(duration(), delta_);
    return copy;
}

// ---------------------------------------------------------------------------
// CCJumpBy, CCJumpTo

core::Ref<CCJumpBy> CCJumpBy::actionWithDuration(float duration, gfx::Point position, float height,
                                                 int32_t jumps) {
    return core::makeInitialised(new CCJumpBy, [&](CCJumpBy& jump) {
        return jump.initWithDuration(duration, position, height, jumps);
    });
}

bool CCJumpBy::initWithDuration(float duration, gfx::Point position, float height, int32_t jumps) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    delta_ = position;
    height_ = height;
    jumps_ = jumps;
    return true;
}

void CCJumpBy::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCNode* node = nodeOf(this)) startPosition_ = node->position();
    // The run works on displacement_ and leaves delta_ as given, so that CCJumpTo can replace the
    // former at each start while copy still finds the original parameter.
    displacement_ = delta_;
}

void CCJumpBy::update(float t) {
    CCNode* node = nodeOf(this);
    if (!node) return;
    // The fraction is the progress within the current jump, and 4 × frac × (1 − frac) is a
    // parabola that is 0 at both ends and 1 in the middle. With 2 jumps, t = 0.25 gives frac 0.5
    // and the full height, and t = 0.5 gives frac 0, back on the line. At t = 1 the fraction is 0
    // again, so the node lands on the end point.
    float frac = std::fmod(static_cast<float>(jumps_) * t, 1.0f);
    float y = height_ * 4 * frac * (1 - frac);
    y += displacement_.y * t;
    float x = displacement_.x * t;
    node->setPosition(ccp(startPosition_.x + x, startPosition_.y + y));
}

core::Ref<CCFiniteTimeAction> CCJumpBy::reverse() const {
    core::Ref<CCJumpBy> r = sameClass<CCJumpBy>();
    r->initWithDuration(duration(), ccpNeg(delta_), height_, jumps_);
    return r;
}

core::Ref<CCAction> CCJumpBy::copy() const {
    core::Ref<CCJumpBy> copy = sameClass<CCJumpBy>();
    // Also serves CCJumpTo, whose delta_ is the end point as given.
    copy->initWithDuration(duration(), delta_, height_, jumps_);
    return copy;
}

core::Ref<CCJumpTo> CCJumpTo::actionWithDuration(float duration, gfx::Point position, float height,
                                                 int32_t jumps) {
    return core::makeInitialised(new CCJumpTo, [&](CCJumpTo& jump) {
        return jump.initWithDuration(duration, position, height, jumps);
    });
}

void CCJumpTo::startWithTarget(core::Object* target) {
    CCJumpBy::startWithTarget(target);
    // Replaces the displacement the base has just set, and needs the startPosition_ it read. From
    // (30, 0) to an end point of (100, 0) the run moves by (70, 0); a restart from elsewhere gets
    // a new value.
    displacement_ = ccpSub(delta_, startPosition_);
}

// ---------------------------------------------------------------------------
// CCBezierBy, CCBezierTo

float bezierat(float a, float b, float c, float d, float t) {
    // The four weights add up to 1: t = 0 gives a, t = 1 gives d, and t = 0.5 weighs the points
    // 0.125, 0.375, 0.375 and 0.125.
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b +
           3 * std::pow(t, 2.0f) * (1 - t) * c + std::pow(t, 3.0f) * d;
}

core::Ref<CCBezierBy> CCBezierBy::actionWithDuration(float duration, const ccBezierConfig& config) {
    return core::makeInitialised(
        new CCBezierBy, [&](CCBezierBy& bezier) { return bezier.initWithDuration(duration, config); });
}

bool CCBezierBy::initWithDuration(float duration, const ccBezierConfig& config) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    config_ = config;
    return true;
}

void CCBezierBy::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCNode* node = nodeOf(this)) startPosition_ = node->position();
    // The run uses its own curve, so config_ stays as given for copies and restarts.
    run_ = config_;
}

void CCBezierBy::update(float t) {
    CCNode* node = nodeOf(this);
    if (!node) return;
    // The first point is 0 because run_ is relative to the start position, which is added
    // afterwards.
    float x = bezierat(0, run_.controlPoint_1.x, run_.controlPoint_2.x, run_.endPosition.x, t);
    float y = bezierat(0, run_.controlPoint_1.y, run_.controlPoint_2.y, run_.endPosition.y, t);
    node->setPosition(ccpAdd(startPosition_, ccp(x, y)));
}

core::Ref<CCFiniteTimeAction> CCBezierBy::reverse() const {
    ccBezierConfig r;
    r.endPosition = ccpNeg(config_.endPosition);
    // The reversed curve starts at the old end, so the control points swap places and are shifted
    // by the old end. On one axis, points 10 and 40 with end 100 become −60 and −90 with end −100.
    r.controlPoint_1 = ccpAdd(config_.controlPoint_2, ccpNeg(config_.endPosition));
    r.controlPoint_2 = ccpAdd(config_.controlPoint_1, ccpNeg(config_.endPosition));
    core::Ref<CCBezierBy> action = sameClass<CCBezierBy>();
    action->initWithDuration(duration(), r);
    return action;
}

core::Ref<CCAction> CCBezierBy::copy() const {
    core::Ref<CCBezierBy> copy = sameClass<CCBezierBy>();
    copy->initWithDuration(duration(), config_);
    return copy;
}

core::Ref<CCBezierTo> CCBezierTo::actionWithDuration(float duration, const ccBezierConfig& config) {
    return core::makeInitialised(
        new CCBezierTo, [&](CCBezierTo& bezier) { return bezier.initWithDuration(duration, config); });
}

void CCBezierTo::startWithTarget(core::Object* target) {
    CCBezierBy::startWithTarget(target);
    // All three points must move by the same start position or the curve would change shape. They
    // are taken from config_, not run_, so each start converts the absolute points afresh.
    run_.endPosition = ccpSub(config_.endPosition, startPosition_);
    run_.controlPoint_1 = ccpSub(config_.controlPoint_1, startPosition_);
    run_.controlPoint_2 = ccpSub(config_.controlPoint_2, startPosition_);
}
