#pragma once
// Interval actions that work on a node's camera (CCNode::camera()).
//
//   CCCameraAction  records the camera's centre, eye and up vector at start;
//                   reverses by running itself backwards in time
//   CCOrbitCamera   moves the eye over a sphere around the centre, changing
//                   the radius, the zenith (from +z) and the azimuth (in the
//                   x-y plane from +x) linearly over the duration
//
// Radii are in units of CCCamera::getZEye(); angles in degrees. A NaN start
// value stands for the camera's current one: it is resolved at the first
// start and stays resolved (copies made later carry it).
#include "engine/actions/CCIntervalAction.h"

class CCCameraAction : public CCIntervalAction {
public:
    static core::Ref<CCCameraAction> actionWithDuration(float duration);

    void startWithTarget(core::Object* target) override;
    // A CCReverseTime around this very action.
    core::Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCCameraAction() = default;
    CCAction* allocate() const override { return new CCCameraAction; }

    float centerXOrig_ = 0, centerYOrig_ = 0, centerZOrig_ = 0;
    float eyeXOrig_ = 0, eyeYOrig_ = 0, eyeZOrig_ = 0;
    float upXOrig_ = 0, upYOrig_ = 0, upZOrig_ = 0;
};

class CCOrbitCamera : public CCCameraAction {
public:
    static core::Ref<CCOrbitCamera> actionWithDuration(float duration, float radius, float deltaRadius,
                                                       float angleZ, float deltaAngleZ, float angleX,
                                                       float deltaAngleX);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    float radius() const { return radius_; }
    float angleZ() const { return angleZ_; }
    float angleX() const { return angleX_; }

    // The camera's eye relative to its centre in spherical form: radius in
    // getZEye() units, zenith and azimuth in radians. A zero distance (in
    // the plane or in space) counts as the float epsilon.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

    void startWithTarget(core::Object* target) override;
    // Sets the eye; the centre and up vector stay.
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCOrbitCamera() = default;
    CCAction* allocate() const override { return new CCOrbitCamera; }

private:
    float radius_ = 0;
    float deltaRadius_ = 0;
    float angleZ_ = 0;
    float deltaAngleZ_ = 0;
    float angleX_ = 0;
    float deltaAngleX_ = 0;
    float radZ_ = 0;
    float radDeltaZ_ = 0;
    float radX_ = 0;
    float radDeltaX_ = 0;
};
