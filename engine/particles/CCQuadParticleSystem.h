#pragma once
// CCQuadParticleSystem: draws every particle as a textured, coloured,
// rotated square of two triangles, with one indexed draw call per system.
// The quads live in a dynamic vertex buffer object sized once for the whole
// pool; each update uploads only the live prefix. Texture coordinates are
// written for the whole pool once per texture change; the index array is
// built once (16-bit up to kCCTextureAtlasMax16BitQuads particles, 32-bit
// beyond, which needs GL_OES_element_index_uint: a larger pool without it
// is refused with an assertion).
//
// Expects the engine's drawing state (vertex, colour and texture-coordinate
// arrays and texturing on, blend {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}). Main
// thread only, with the engine's GL context current.
#include <cstdint>
#include <vector>

#include "engine/particles/CCParticleSystem.h"
#include "engine/sprites/CCSpriteFrame.h"

class CCQuadParticleSystem : public CCParticleSystem {
public:
    static core::Ref<CCQuadParticleSystem> particleWithTotalParticles(int count);
    static core::Ref<CCQuadParticleSystem> particleWithFile(const std::string& file);

    // False (with "engine: Particle system: not enough memory") when the
    // vertex or index arrays cannot be had.
    bool initWithTotalParticles(int count) override;

    // `rect` in texture coordinates (0..1) for every quad of the pool.
    void initTexCoordsWithRect(gfx::Rect rect);
    void initIndices();
    // `rect` in pixels of the texture.
    void setTexture(CCTexture2D* texture, gfx::Rect rect);
    // The whole texture; always rewrites the texture coordinates.
    void setTexture(CCTexture2D* texture) override;
    // Uses the frame's whole texture; asserts a frame without offset.
    void setDisplayFrame(CCSpriteFrame* frame);

    void updateQuadWithParticle(sCCParticle* particle, gfx::Point newPosition) override;
    void postStep() override;
    void draw() override;

    const ccV2F_C4F_T2F_Quad* quads() const { return quads_.data(); }
    // The index of element i of the index array (6 per quad).
    uint32_t indexAt(uint32_t i) const { return wideIndices_ ? indices32_[i] : indices16_[i]; }
    GLuint quadsID() const { return buffer_.name(); }

    // Draw calls made by all quad systems of the process (main thread);
    // tests read it to count the draws of a frame.
    static uint64_t drawCallCount() { return drawCalls_; }

protected:
    friend class CCParticleSystem;  // its convenience constructors
    CCQuadParticleSystem() = default;
    ~CCQuadParticleSystem() override;

private:
    std::vector<ccV2F_C4F_T2F_Quad> quads_;
    std::vector<GLushort> indices16_;  // one of the two is used
    std::vector<GLuint> indices32_;
    bool wideIndices_ = false;
    CCParticleBuffer buffer_;

    static inline uint64_t drawCalls_ = 0;
};
