#pragma once
// The optional camera of one node: an eye, a point looked at and an up
// vector. A node makes its camera the first time camera() is called; when the
// node has a camera and no active grid, its transform applies the camera's
// look-at about the node's anchor point. A changed camera stays dirty, and is
// applied at every frame, until restore().
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class CCCamera : public core::Object {
public:
    static core::Ref<CCCamera> camera();

    // The default eye distance: the single-precision epsilon, not the
    // director's eye distance.
    static float getZEye();

    bool init();
    // Eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), not dirty.
    void restore();
    // Multiplies the current GL matrix by the look-at when dirty; otherwise nothing.
    void locate();

    void setEyeX(float eyeX, float eyeY, float eyeZ);
    void setCenterX(float centerX, float centerY, float centerZ);
    void setUpX(float upX, float upY, float upZ);
    void eyeX(float* eyeX, float* eyeY, float* eyeZ) const;
    void centerX(float* centerX, float* centerY, float* centerZ) const;
    void upX(float* upX, float* upY, float* upZ) const;

    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    std::string description() const override;

protected:
    CCCamera() = default;

private:
    float eyeX_ = 0, eyeY_ = 0, eyeZ_ = 0;
    float centerX_ = 0, centerY_ = 0, centerZ_ = 0;
    float upX_ = 0, upY_ = 0, upZ_ = 0;
    bool dirty_ = false;
};
