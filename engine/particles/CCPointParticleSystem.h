#pragma once
// CCPointParticleSystem: draws every particle as one point sprite (cheaper
// than quads, but no rotation and sizes of 0..64 points only), with one
// draw call per system from a dynamic vertex buffer object sized once for
// the whole pool; each update uploads only the live prefix.
//
// Expects the engine's drawing state. Main thread only, with the engine's GL
// context current.
#include <vector>

#include "engine/particles/CCParticleSystem.h"

class CCPointParticleSystem : public CCParticleSystem {
public:
    static core::Ref<CCPointParticleSystem> particleWithTotalParticles(int count);
    static core::Ref<CCPointParticleSystem> particleWithFile(const std::string& file);

    // False (with "engine: Particle system: not enough memory") when the
    // vertex array cannot be had.
    bool initWithTotalParticles(int count) override;

    // Sizes must lie in 0..64 ("PointParticleSystem only supports 0 <= size
    // <= 64"); the end size may also be -1 (keep the start size).
    void setStartSize(float size) override;
    void setEndSize(float size) override;
    // Spins must be 0 ("PointParticleSystem doesn't support spinning").
    void setStartSpin(float v) override;
    void setStartSpinVar(float v) override;
    void setEndSpin(float v) override;
    void setEndSpinVar(float v) override;

    void updateQuadWithParticle(sCCParticle* particle, gfx::Point newPosition) override;
    void postStep() override;
    // Nothing when no particle was updated.
    void draw() override;

    const ccPointSprite* vertices() const { return vertices_.data(); }
    GLuint verticesID() const { return buffer_.name(); }

protected:
    friend class CCParticleSystem;  // its convenience constructors
    CCPointParticleSystem() = default;
    ~CCPointParticleSystem() override;

private:
    std::vector<ccPointSprite> vertices_;
    CCParticleBuffer buffer_;
};
