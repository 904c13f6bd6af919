/*
 * Scales and rotates a node over time. Initialisers keep the target values, factors or angles as
 * given; startWithTarget reads the node's current state and derives the change for the run, and
 * update writes start plus change × t. Since update does not build on the previous value, t may
 * jump or go backwards. Copies and reverses are made from the given parameters, not from the state
 * of a run.
 */
#include "engine/actions/CCIntervalActionTransform.h"

#include <cmath>

#include "engine/actions/NodeTarget.h"
#include "engine/nodes/CCNode.h"

// ---------------------------------------------------------------------------
// CCScaleTo, CCScaleBy

core::Ref<CCScaleTo> CCScaleTo::actionWithDuration(float duration, float scale) {
    return actionWithDuration(duration, scale, scale);
}

core::Ref<CCScaleTo> CCScaleTo::actionWithDuration(float duration, float scaleX, float scaleY) {
    return core::makeInitialised(
        new CCScaleTo, [&](CCScaleTo& scale) { return scale.initWithDuration(duration, scaleX, scaleY); });
}

bool CCScaleTo::initWithDuration(float duration, float scale) {
    return initWithDuration(duration, scale, scale);
}

bool CCScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return true;
}

void CCScaleTo::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCNode* node = nodeOf(this)) {
        startScaleX_ = node->scaleX();
        startScaleY_ = node->scaleY();
    }
    // From scale 1 to 3 the delta is 2, so update(0.5) sets 2. The axes are independent and may go
    // in opposite directions.
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void CCScaleTo::update(float t) {
    if (CCNode* node = nodeOf(this)) {
        node->setScaleX(startScaleX_ + deltaX_ * t);
        node->setScaleY(startScaleY_ + deltaY_ * t);
    }
}

core::Ref<CCAction> CCScaleTo::copy() const {
    core::Ref<CCScaleTo> copy = sameClass<CCScaleTo>();
    // Also serves CCScaleBy, which keeps its factors in the same two fields; the deltas are left
    // for the copy's own start to work out.
    copy->initWithDuration(duration(), endScaleX_, endScaleY_);
    return copy;
}

core::Ref<CCScaleBy> CCScaleBy::actionWithDuration(float duration, float scale) {
    return actionWithDuration(duration, scale, scale);
}

core::Ref<CCScaleBy> CCScaleBy::actionWithDuration(float duration, float scaleX, float scaleY) {
    return core::makeInitialised(
        new CCScaleBy, [&](CCScaleBy& scale) { return scale.initWithDuration(duration, scaleX, scaleY); });
}

void CCScaleBy::startWithTarget(core::Object* target) {
    CCScaleTo::startWithTarget(target);
    // Here endScaleX_ and endScaleY_ are factors, so the deltas the base derived from them as end
    // values are replaced. A start scale of 2 with factor 3 gives a delta of 4 and ends at 6.
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

core::Ref<CCFiniteTimeAction> CCScaleBy::reverse() const {
    core::Ref<CCScaleBy> r = sameClass<CCScaleBy>();
    // The inverse factor undoes the scaling: 2 × 4 = 8, then 8 × 0.25 = 2. This needs factors
    // other than 0.
    r->initWithDuration(duration(), 1 / endScaleX_, 1 / endScaleY_);
    return r;
}

// ---------------------------------------------------------------------------
// CCRotateTo, CCRotateBy

core::Ref<CCRotateTo> CCRotateTo::actionWithDuration(float duration, float angle) {
    return core::makeInitialised(
        new CCRotateTo, [&](CCRotateTo& rotate) { return rotate.initWithDuration(duration, angle); });
}

bool CCRotateTo::initWithDuration(float duration, float angle) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    dstAngle_ = angle;
    return true;
}

void CCRotateTo::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCNode* node = nodeOf(this)) startAngle_ = node->rotation();
    // Below a whole turn, sign kept.
    startAngle_ = std::fmod(startAngle_, startAngle_ > 0 ? 360.0f : -360.0f);
    // Picks the shorter way round. From 350 to 10 the difference of −340 becomes 20, and from 10
    // to 350 it changes from 340 to −20; exactly 180 either way is left alone. A single correction
    // is enough for target angles from −180 to 180, since the start lies within one turn of 0.
    diffAngle_ = dstAngle_ - startAngle_;
    if (diffAngle_ > 180) diffAngle_ -= 360;
    if (diffAngle_ < -180) diffAngle_ += 360;
}

void CCRotateTo::update(float t) {
    // The final rotation can differ from dstAngle_ by a whole turn: going from 350 to 10 ends at
    // 370, which looks the same.
    if (CCNode* node = nodeOf(this)) node->setRotation(startAngle_ + diffAngle_ * t);
}

core::Ref<CCAction> CCRotateTo::copy() const {
    core::Ref<CCRotateTo> copy = sameClass<CCRotateTo>();
    copy->initWithDuration(duration(), dstAngle_);
    return copy;
}

core::Ref<CCRotateBy> CCRotateBy::actionWithDuration(float duration, float angle) {
    return core::makeInitialised(
        new CCRotateBy, [&](CCRotateBy& rotate) { return rotate.initWithDuration(duration, angle); });
}

bool CCRotateBy::initWithDuration(float duration, float angle) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    angle_ = angle;
    return true;
}

void CCRotateBy::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    // The start angle is not reduced here and the change is not shortened, so an angle of 720
    // makes two full turns and a negative angle turns the other way.
    if (CCNode* node = nodeOf(this)) startAngle_ = node->rotation();
}

void CCRotateBy::update(float t) {
    if (CCNode* node = nodeOf(this)) node->setRotation(startAngle_ + angle_ * t);
}

core::Ref<CCFiniteTimeAction> CCRotateBy::reverse() const {
    core::Ref<CCRotateBy> r = sameClass<CCRotateBy>();
    // A turn of 90 is undone by one of −90, counted from wherever the node is when the reverse
    // starts.
    r->initWithDuration(duration(), -angle_);
    return r;
}

core::Ref<CCAction> CCRotateBy::copy() const {
    core::Ref<CCRotateBy> copy = sameClass<CCRotateBy>();
    copy->initWithDuration(duration(), angle_);
    return copy;
}
