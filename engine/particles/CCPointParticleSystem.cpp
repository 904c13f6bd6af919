/*
 * Draws a particle system as GL point sprites: one vertex with position, colour and size per
 * particle. Initialisation sizes the CPU array and the vertex buffer for the whole pool. During an
 * update, updateQuadWithParticle fills the slot at particleIdx_, postStep copies the live slots to
 * the buffer, and draw issues one call over the particles written. The size and spin setters
 * assert the limits of point sprites before passing the value to the base class.
 */
#include "engine/particles/CCPointParticleSystem.h"

#include <new>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace {
constexpr const char* kSizeMessage = "PointParticleSystem only supports 0 <= size <= 64";
constexpr const char* kSpinMessage = "PointParticleSystem doesn't support spinning";
}  // namespace

core::Ref<CCPointParticleSystem> CCPointParticleSystem::particleWithTotalParticles(int count) {
    return makeWithTotalParticles<CCPointParticleSystem>(count);
}

core::Ref<CCPointParticleSystem> CCPointParticleSystem::particleWithFile(const std::string& file) {
    return makeWithFile<CCPointParticleSystem>(file);
}

bool CCPointParticleSystem::initWithTotalParticles(int count) {
    if (!CCParticleSystem::initWithTotalParticles(count)) return false;
    try {
        vertices_.assign(size_t(count), ccPointSprite{});
    } catch (const std::bad_alloc&) {
        core::log("engine: Particle system: not enough memory");
        // The scheduler holds a count on a target whose update is registered, so a failed
        // initialisation must drop that registration as well.
        unscheduleUpdate();
        return false;
    }
    buffer_.create(vertices_.data(), vertices_.size() * sizeof(ccPointSprite));
    return true;
}

CCPointParticleSystem::~CCPointParticleSystem() = default;

void CCPointParticleSystem::setStartSize(float size) {
    CORE_ASSERT(size >= 0 && size <= 64, kSizeMessage);
    CCParticleSystem::setStartSize(size);
}

void CCPointParticleSystem::setEndSize(float size) {
    // The sentinel is negative, so it needs its own test beside the range: -1 passes, while -2 or
    // 65 asserts.
    CORE_ASSERT(size == kCCParticleStartSizeEqualToEndSize || (size >= 0 && size <= 64), kSizeMessage);
    CCParticleSystem::setEndSize(size);
}

void CCPointParticleSystem::setStartSpin(float v) {
    CORE_ASSERT(v == 0, kSpinMessage);
    CCParticleSystem::setStartSpin(v);
}

void CCPointParticleSystem::setStartSpinVar(float v) {
    CORE_ASSERT(v == 0, kSpinMessage);
    CCParticleSystem::setStartSpinVar(v);
}

void CCPointParticleSystem::setEndSpin(float v) {
    CORE_ASSERT(v == 0, kSpinMessage);
    CCParticleSystem::setEndSpin(v);
}

void CCPointParticleSystem::setEndSpinVar(float v) {
    CORE_ASSERT(v == 0, kSpinMessage);
    CCParticleSystem::setEndSpinVar(v);
}

void CCPointParticleSystem::updateQuadWithParticle(sCCParticle* p, gfx::Point pos) {
    // Needs particleIdx_ below the count given at initialisation; the vector access is unchecked.
    ccPointSprite& v = vertices_[size_t(particleIdx_)];
    v.pos = ccVertex2F{pos.x, pos.y};
    v.color = p->color;
    v.size = p->size;
}

void CCPointParticleSystem::postStep() {
    buffer_.upload(vertices_.data(), size_t(particleCount_) * sizeof(ccPointSprite));
}

void CCPointParticleSystem::draw() {
    if (particleIdx_ == 0) return;
    // The vertices carry no texture coordinates; GL_COORD_REPLACE_OES generates them across the
    // sprite. The array is switched back on at the end for later drawing.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glEnable(GL_POINT_SPRITE_OES);
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
    // Must precede the pointer calls: with a buffer bound, their last argument is a byte offset
    // into it.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_.name());
    constexpr GLsizei stride = sizeof(ccPointSprite);
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccPointSprite, pos)));
    glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccPointSprite, color)));
    glEnableClientState(GL_POINT_SIZE_ARRAY_OES);
    glPointSizePointerOES(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccPointSprite, size)));
    {
        CCParticleBlendScope blend(blendFunc_);
        glDrawArrays(GL_POINTS, 0, GLsizei(particleIdx_));
    }
    // Code that passes client-memory pointers, as the ribbon segments do, needs no array buffer
    // bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_POINT_SIZE_ARRAY_OES);
    glDisable(GL_POINT_SPRITE_OES);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
