/*
 * Holds an eye, a centre and an up vector, and multiplies the GL matrix by their look-at only
 * after one of them has been set. Each setter raises dirty_, locate() tests it, and restore() goes
 * back to the default view and clears it.
 */
#include "engine/nodes/CCCamera.h"

#include <cfloat>

#include "engine/support/glu.h"
#include "platform/core/Format.h"

core::Ref<CCCamera> CCCamera::camera() {
    return core::makeInitialised(new CCCamera, [&](CCCamera& camera) { return camera.init(); });
}

float CCCamera::getZEye() {
    return FLT_EPSILON;
}

bool CCCamera::init() {
    restore();
    return true;
}

void CCCamera::restore() {
    eyeX_ = eyeY_ = 0;
    // The eye must not coincide with the centre, or the look-at would have no direction; this tiny
    // distance keeps them apart.
    eyeZ_ = getZEye();
    centerX_ = centerY_ = centerZ_ = 0;
    upX_ = 0;
    upY_ = 1;
    upZ_ = 0;
    dirty_ = false;
}

void CCCamera::locate() {
    // The flag is not cleared here, because the GL matrix is built anew for each frame.
    if (dirty_) gluLookAt(eyeX_, eyeY_, eyeZ_, centerX_, centerY_, centerZ_, upX_, upY_, upZ_);
}

void CCCamera::setEyeX(float eyeX, float eyeY, float eyeZ) {
    eyeX_ = eyeX, eyeY_ = eyeY, eyeZ_ = eyeZ;
    dirty_ = true;
}

void CCCamera::setCenterX(float centerX, float centerY, float centerZ) {
    centerX_ = centerX, centerY_ = centerY, centerZ_ = centerZ;
    dirty_ = true;
}

void CCCamera::setUpX(float upX, float upY, float upZ) {
    upX_ = upX, upY_ = upY, upZ_ = upZ;
    dirty_ = true;
}

void CCCamera::eyeX(float* eyeX, float* eyeY, float* eyeZ) const {
    *eyeX = eyeX_, *eyeY = eyeY_, *eyeZ = eyeZ_;
}

void CCCamera::centerX(float* centerX, float* centerY, float* centerZ) const {
    *centerX = centerX_, *centerY = centerY_, *centerZ = centerZ_;
}

void CCCamera::upX(float* upX, float* upY, float* upZ) const {
    *upX = upX_, *upY = upY_, *upZ = upZ_;
}

std::string CCCamera::description() const {
    return core::describe(this, "center = (%.2f,%.2f,%.2f)", centerX_, centerY_, centerZ_);
}
