/*
 * Draws a particle system as indexed quads, four vertices and six indices per particle.
 * Initialisation picks the index width, sizes the arrays for the whole pool and fills the parts
 * that do not change per particle: texture coordinates and indices. An update then rewrites
 * colours and corners through updateQuadWithParticle, and postStep uploads the live prefix to the
 * vertex buffer. The indices stay in client memory and are passed to GL at each draw. Texture
 * changes rewrite coordinates in the CPU array, which reach the buffer with a later upload.
 */
#include "engine/particles/CCQuadParticleSystem.h"

#include <cmath>
#include <new>

#include "engine/director/CCConfiguration.h"
#include "engine/support/Angles.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

core::Ref<CCQuadParticleSystem> CCQuadParticleSystem::particleWithTotalParticles(int count) {
    return makeWithTotalParticles<CCQuadParticleSystem>(count);
}

core::Ref<CCQuadParticleSystem> CCQuadParticleSystem::particleWithFile(const std::string& file) {
    return makeWithFile<CCQuadParticleSystem>(file);
}

bool CCQuadParticleSystem::initWithTotalParticles(int count) {
    if (!CCParticleSystem::initWithTotalParticles(count)) return false;
    // 4 × count vertices must be addressable by the index type.
    wideIndices_ = uint32_t(count) > kCCTextureAtlasMax16BitQuads;
    // A 16-bit index reaches 65536 vertices, which is 16384 quads: quad 16383 ends at vertex
    // 65535.
    if (wideIndices_) {
        const bool supported =
            CCConfiguration::sharedConfiguration()->checkForGLExtension("GL_OES_element_index_uint");
        // Has to come before the assertion, which may leave the function with the update still
        // registered.
        if (!supported) unscheduleUpdate();
        CORE_ASSERT(supported, core::format("CCQuadParticleSystem: %d particles need 32-bit indices "
                                            "(GL_OES_element_index_uint), which this GL lacks",
                                            count));
    }
    try {
        quads_.assign(size_t(count), ccV2F_C4F_T2F_Quad{});
        if (wideIndices_)
            indices32_.assign(size_t(count) * 6, 0);
        else
            indices16_.assign(size_t(count) * 6, 0);
    } catch (const std::bad_alloc&) {
        core::log("engine: Particle system: not enough memory");
        // One array may have been obtained before another failed, so the memory of all three is
        // given back.
        quads_ = {};
        indices16_ = {};
        indices32_ = {};
        unscheduleUpdate();
        return false;
    }
    // Both fills work on the size of quads_, so they follow the assigns; the coordinates are in
    // place before the buffer is created from the array.
    initTexCoordsWithRect(gfx::makeRect(0, 0, 1, 1));
    initIndices();
    buffer_.create(quads_.data(), quads_.size() * sizeof(ccV2F_C4F_T2F_Quad));
    return true;
}

CCQuadParticleSystem::~CCQuadParticleSystem() = default;

void CCQuadParticleSystem::initTexCoordsWithRect(gfx::Rect rect) {
    const float left = rect.origin.x, right = rect.origin.x + rect.size.width;
    const float top = rect.origin.y, bottom = rect.origin.y + rect.size.height;
    // Covers unused slots too: a particle that later lands in one gets its colour and corners from
    // updateQuadWithParticle, but not its coordinates.
    for (ccV2F_C4F_T2F_Quad& q : quads_) {
        q.bl.texCoords = ccTex2F{left, bottom};
        q.br.texCoords = ccTex2F{right, bottom};
        q.tl.texCoords = ccTex2F{left, top};
        q.tr.texCoords = ccTex2F{right, top};
    }
}

void CCQuadParticleSystem::initIndices() {
    const size_t count = quads_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t base = uint32_t(i * 4);
        // Two triangles sharing the edge between the quad's vertices 1 and 2. Quad 1 gives 4, 5, 6
        // and 7, 6, 5.
        const uint32_t six[6] = {base, base + 1, base + 2, base + 3, base + 2, base + 1};
        for (int k = 0; k < 6; ++k) {
            if (wideIndices_)
                indices32_[i * 6 + k] = six[k];
            else
                indices16_[i * 6 + k] = GLushort(six[k]);
        }
    }
}

void CCQuadParticleSystem::setTexture(CCTexture2D* texture, gfx::Rect rect) {
    if (!texture) {
        // No texture, no coordinates to compute.
        if (texture_) CCParticleSystem::setTexture(nullptr);
        return;
    }
    // The qualified call is needed: the one-argument override leads back here and would recurse
    // without end. The same texture with another rect skips this step but still gets new
    // coordinates below.
    if (!texture_ || texture->name() != texture_->name()) CCParticleSystem::setTexture(texture);
    const float wide = float(texture->pixelsWide()), high = float(texture->pixelsHigh());
    // Avoids dividing by zero; the earlier coordinates stay.
    if (wide <= 0 || high <= 0) return;
    // Pixels to fractions: the rect (32, 0, 32, 16) in a 64 × 64 texture gives left 0.5, right 1,
    // top 0 and bottom 0.25.
    initTexCoordsWithRect(gfx::makeRect(rect.origin.x / wide, rect.origin.y / high, rect.size.width / wide,
                                        rect.size.height / high));
}

void CCQuadParticleSystem::setTexture(CCTexture2D* texture) {
    const gfx::Rect whole =
        texture ? gfx::makeRect(0, 0, float(texture->pixelsWide()), float(texture->pixelsHigh()))
                : gfx::Rect{};
    setTexture(texture, whole);
}

void CCQuadParticleSystem::setDisplayFrame(CCSpriteFrame* frame) {
    CORE_ASSERT(frame->offset() == gfx::Point{}, "QuadParticle only supports SpriteFrames with no offsets");
    CCTexture2D* texture = frame->texture();
    const GLuint current = texture_ ? texture_->name() : 0;
    // A missing texture counts as name 0. When the names match, nothing is touched, including the
    // coordinates.
    if ((texture ? texture->name() : 0) != current) setTexture(texture);
}

void CCQuadParticleSystem::updateQuadWithParticle(sCCParticle* p, gfx::Point pos) {
    ccV2F_C4F_T2F_Quad& quad = quads_[size_t(particleIdx_)];
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = p->color;
    const float h = p->size / 2;
    const float x = pos.x, y = pos.y;
    if (p->rotation != 0) {
        // Negated so that positive degrees turn clockwise: at 90 with h = 1 around the origin, the
        // top-left corner (-1, 1) moves to (1, 1).
        const float r = -p->rotation * engine::kDegreesToRadians;
        const float c = std::cos(r), s = std::sin(r);
        const float x1 = -h, y1 = -h, x2 = h, y2 = h;
        quad.bl.vertices = ccVertex2F{x1 * c - y1 * s + x, x1 * s + y1 * c + y};
        quad.br.vertices = ccVertex2F{x2 * c - y1 * s + x, x2 * s + y1 * c + y};
        quad.tl.vertices = ccVertex2F{x1 * c - y2 * s + x, x1 * s + y2 * c + y};
        quad.tr.vertices = ccVertex2F{x2 * c - y2 * s + x, x2 * s + y2 * c + y};
    } else {
        // Same result as the branch above with c = 1 and s = 0, without the trigonometry.
        quad.bl.vertices = ccVertex2F{x - h, y - h};
        quad.br.vertices = ccVertex2F{x + h, y - h};
        quad.tl.vertices = ccVertex2F{x - h, y + h};
        quad.tr.vertices = ccVertex2F{x + h, y + h};
    }
}

void CCQuadParticleSystem::postStep() {
    buffer_.upload(quads_.data(), size_t(particleCount_) * sizeof(ccV2F_C4F_T2F_Quad));
}

void CCQuadParticleSystem::draw() {
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_.name());
    constexpr GLsizei stride = sizeof(ccV2F_C4F_T2F);
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccV2F_C4F_T2F, vertices)));
    glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccV2F_C4F_T2F, colors)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccV2F_C4F_T2F, texCoords)));
    {
        CCParticleBlendScope blend(blendFunc_);
        if (particleIdx_ != particleCount_) core::log("pd:%d, pc:%d", particleIdx_, particleCount_);
        // Counts the quads written by the update, six indices apiece: 3 particles give 18. With
        // none the call is still made, and counted, with n = 0.
        const GLsizei n = GLsizei(particleIdx_) * 6;
        if (wideIndices_)
            glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_INT, indices32_.data());
        else
            glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_SHORT, indices16_.data());
        ++drawCalls_;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
