/*
 * Moves a node's camera over time in two layers. The base start takes a snapshot of centre, eye
 * and up vector, and the orbit then turns each progress value into a new eye position around that
 * stored centre. Starting has to come before updating: it fills the centre and the radian start
 * angles that update reads. A centre moved during the run is not followed.
 */
#include "engine/actions/CCCameraAction.h"

#include <cfloat>
#include <cmath>

#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/Angles.h"

namespace {
using engine::kDegreesToRadians;
using engine::kPi;
using engine::kRadiansToDegrees;

// Gives null when targetAs yields no node, so callers test the result and skip their camera work.
CCCamera* cameraOf(const CCAction* action) {
    CCNode* node = targetAs<CCNode>(action, "a node");
    return node ? node->camera() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// CCCameraAction

core::Ref<CCCameraAction> CCCameraAction::actionWithDuration(float duration) {
    return core::makeInitialised(new CCCameraAction,
                                 [&](CCCameraAction& action) { return action.initWithDuration(duration); });
}

// The base start runs first because cameraOf looks the target up through the action, not through
// the argument.
void CCCameraAction::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCCamera* camera = cameraOf(this)) {
        camera->centerX(&centerXOrig_, &centerYOrig_, &centerZOrig_);
        camera->eyeX(&eyeXOrig_, &eyeYOrig_, &eyeZOrig_);
        camera->upX(&upXOrig_, &upYOrig_, &upZOrig_);
    }
}

core::Ref<CCFiniteTimeAction> CCCameraAction::reverse() const {
    return CCReverseTime::actionWithAction(const_cast<CCCameraAction*>(this));
}

// ---------------------------------------------------------------------------
// CCOrbitCamera

core::Ref<CCOrbitCamera> CCOrbitCamera::actionWithDuration(float duration, float radius, float deltaRadius,
                                                           float angleZ, float deltaAngleZ, float angleX,
                                                           float deltaAngleX) {
    return core::makeInitialised(new CCOrbitCamera, [&](CCOrbitCamera& orbit) {
        return orbit.initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX,
                                      deltaAngleX);
    });
}

bool CCOrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    radius_ = radius;
    deltaRadius_ = deltaRadius;
    angleZ_ = angleZ;
    deltaAngleZ_ = deltaAngleZ;
    angleX_ = angleX;
    deltaAngleX_ = deltaAngleX;
    // The deltas are final here and can be converted once. The start angles wait for
    // startWithTarget, as they may still be NaN.
    radDeltaZ_ = deltaAngleZ * kDegreesToRadians;
    radDeltaX_ = deltaAngleX * kDegreesToRadians;
    return true;
}

// asin covers only -90 to 90 degrees, so a negative x is mirrored through pi: an offset of (-1, 0,
// 0) gives azimuth pi, and (-1, -1, 0) gives 1.25 pi.
void CCOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) const {
    CCCamera* camera = cameraOf(this);
    // The outputs stay untouched here, so callers set them beforehand, as startWithTarget does
    // with zeros.
    if (!camera) return;
    float ex, ey, ez, cx, cy, cz;
    camera->eyeX(&ex, &ey, &ez);
    camera->centerX(&cx, &cy, &cz);
    float x = ex - cx, y = ey - cy, z = ez - cz;

    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // Avoids 0 / 0 below: an eye on the z axis gets azimuth 0, and an eye on the centre gets a
    // zenith of 90 degrees.
    if (s == 0) s = FLT_EPSILON;
    if (r == 0) r = FLT_EPSILON;

    *zenith = std::acos(z / r);
    *azimuth = x < 0 ? kPi - std::asin(y / s) : std::asin(y / s);
    *newRadius = r / CCCamera::getZEye();
}

void CCOrbitCamera::startWithTarget(core::Object* target) {
    CCCameraAction::startWithTarget(target);
    float r = 0, zenith = 0, azimuth = 0;
    sphericalRadius(&r, &zenith, &azimuth);
    if (std::isnan(radius_)) radius_ = r;
    if (std::isnan(angleZ_)) angleZ_ = zenith * kRadiansToDegrees;
    if (std::isnan(angleX_)) angleX_ = azimuth * kRadiansToDegrees;
    // Has to follow the NaN checks, or NaN would spread into each eye position.
    radZ_ = angleZ_ * kDegreesToRadians;
    radX_ = angleX_ * kDegreesToRadians;
}

void CCOrbitCamera::update(float t) {
    CCCamera* camera = cameraOf(this);
    if (!camera) return;
    // With radius 1, delta 1 and t = 0.5, r is 1.5 times getZEye().
    float r = (radius_ + deltaRadius_ * t) * CCCamera::getZEye();
    float za = radZ_ + radDeltaZ_ * t;
    float xa = radX_ + radDeltaX_ * t;
    camera->setEyeX(std::sin(za) * std::cos(xa) * r + centerXOrig_,
                    std::sin(za) * std::sin(xa) * r + centerYOrig_, std::cos(za) * r + centerZOrig_);
}

core::Ref<CCAction> CCOrbitCamera::copy() const {
    core::Ref<CCOrbitCamera> copy = sameClass<CCOrbitCamera>();
    copy->initWithDuration(duration(), radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
    return copy;
}
