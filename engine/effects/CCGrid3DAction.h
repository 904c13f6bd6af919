#pragma once
// The effects on the continuous mesh (CCGrid3D). Each frame starts from the
// rest vertices, so nothing accumulates from one frame to the next.
//
//   CCWaves3D    z waves along x + y
//   CCFlipX3D    turns the picture over about its vertical middle (1 × 1 grid)
//   CCFlipY3D    the same about the horizontal middle
//   CCLens3D     a lens bulge; recomputed only when its position moves
//   CCRipple3D   circular z waves fading out at the radius
//   CCShaky3D    random jitter of every vertex (the C library's rand())
//   CCLiquid     x and y waves; the border stays in place
//   CCWaves      x and/or y waves
//   CCTwirl      rotation growing with the distance from the grid's centre
//
// Copies are made with the constructor parameters and the duration; the
// amplitude rate and the lens effect come back to their init values.
#include <cstdint>

#include "engine/effects/CCGridAction.h"
#include "platform/gfx/Geometry.h"

class CCWaves3D : public CCAmplitudeEffect<CCGrid3DAction> {
public:
    static core::Ref<CCWaves3D> actionWithWaves(int32_t waves, float amplitude, ccGridSize grid,
                                                float duration);
    bool initWithWaves(int32_t waves, float amplitude, ccGridSize grid, float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCWaves3D() = default;
    CCAction* allocate() const override { return new CCWaves3D; }

private:
    int32_t waves_ = 0;
};

class CCFlipX3D : public CCGrid3DAction {
public:
    // Grid 1 × 1.
    static core::Ref<CCFlipX3D> actionWithDuration(float duration);
    bool initWithDuration(float duration);
    // Throws "FlipX3D" / "Grid size must be (1,1)" for any other size.
    bool initWithSize(ccGridSize gridSize, float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCFlipX3D() = default;
    CCAction* allocate() const override { return new CCFlipX3D; }
};

class CCFlipY3D : public CCFlipX3D {
public:
    static core::Ref<CCFlipY3D> actionWithDuration(float duration);
    void update(float t) override;

protected:
    CCFlipY3D() = default;
    CCAction* allocate() const override { return new CCFlipY3D; }
};

class CCLens3D : public CCGrid3DAction {
public:
    static core::Ref<CCLens3D> actionWithPosition(gfx::Point position, float radius, ccGridSize grid,
                                                  float duration);
    bool initWithPosition(gfx::Point position, float radius, ccGridSize grid, float duration);
    gfx::Point position() const { return position_; }
    void setPosition(gfx::Point position) { position_ = position; }
    float lensEffect() const { return lensEffect_; }
    void setLensEffect(float lensEffect) { lensEffect_ = lensEffect; }
    // Only when the position moved since the last computed frame.
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCLens3D() = default;
    CCAction* allocate() const override { return new CCLens3D; }

private:
    gfx::Point position_;
    float radius_ = 0;
    float lensEffect_ = 0;
    gfx::Point lastPosition_;
};

class CCRipple3D : public CCAmplitudeEffect<CCGrid3DAction> {
public:
    static core::Ref<CCRipple3D> actionWithPosition(gfx::Point position, float radius, int32_t waves,
                                                    float amplitude, ccGridSize grid, float duration);
    bool initWithPosition(gfx::Point position, float radius, int32_t waves, float amplitude, ccGridSize grid,
                          float duration);
    gfx::Point position() const { return position_; }
    void setPosition(gfx::Point position) { position_ = position; }
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCRipple3D() = default;
    CCAction* allocate() const override { return new CCRipple3D; }

private:
    gfx::Point position_;
    float radius_ = 0;
    int32_t waves_ = 0;
};

class CCShaky3D : public CCGrid3DAction {
public:
    // A range of 0 shakes nothing; a negative range asserts.
    static core::Ref<CCShaky3D> actionWithRange(int32_t range, bool shakeZ, ccGridSize grid, float duration);
    bool initWithRange(int32_t range, bool shakeZ, ccGridSize grid, float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCShaky3D() = default;
    CCAction* allocate() const override { return new CCShaky3D; }

private:
    int32_t randrange_ = 0;
    bool shakeZ_ = false;
};

class CCLiquid : public CCAmplitudeEffect<CCGrid3DAction> {
public:
    static core::Ref<CCLiquid> actionWithWaves(int32_t waves, float amplitude, ccGridSize grid,
                                               float duration);
    bool initWithWaves(int32_t waves, float amplitude, ccGridSize grid, float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCLiquid() = default;
    CCAction* allocate() const override { return new CCLiquid; }

private:
    int32_t waves_ = 0;
};

class CCWaves : public CCAmplitudeEffect<CCGrid3DAction> {
public:
    static core::Ref<CCWaves> actionWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical,
                                              ccGridSize grid, float duration);
    bool initWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, ccGridSize grid,
                       float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCWaves() = default;
    CCAction* allocate() const override { return new CCWaves; }

private:
    int32_t waves_ = 0;
    bool vertical_ = false;
    bool horizontal_ = false;
};

class CCTwirl : public CCAmplitudeEffect<CCGrid3DAction> {
public:
    static core::Ref<CCTwirl> actionWithPosition(gfx::Point position, int32_t twirls, float amplitude,
                                                 ccGridSize grid, float duration);
    bool initWithPosition(gfx::Point position, int32_t twirls, float amplitude, ccGridSize grid,
                          float duration);
    gfx::Point position() const { return position_; }
    void setPosition(gfx::Point position) { position_ = position; }
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCTwirl() = default;
    CCAction* allocate() const override { return new CCTwirl; }

private:
    gfx::Point position_;
    int32_t twirls_ = 0;
};
