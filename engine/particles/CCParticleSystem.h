#pragma once
// CCParticleSystem: the emitter node. It owns a fixed pool of particle
// records, emits new particles at a steady rate for a set duration, moves
// every live particle each frame in one of two emitter modes (gravity or
// radius), and hands each live particle with its draw position to the
// renderer hook updateQuadWithParticle(). It draws nothing itself: the quad
// and point systems fill the hook and draw; the presets set the properties.
//
// Live particles always occupy slots 0 .. particleCount()-1; a dead particle
// is replaced by the last live record (order is not kept). The pool is
// allocated once at initialisation and never grows; the cap on live
// particles (setTotalParticles) is clamped to that capacity.
//
// Randomness: every variance takes its own draw of libc random(), which the
// engine never seeds (tests may seed it with srandom()).
//
// Ownership: the system retains its texture. It schedules its own update()
// at initialisation (priority 1), so the scheduler keeps it alive until it is
// cleaned up. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/ccTypes.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/gl/Context.h"

// Gravity mode: particles fly from the spawn point with a speed, pulled by
// gravity and by radial and tangential accelerations.
inline constexpr int kCCParticleModeGravity = 0;
// Radius mode: particles turn around the emitter while their radius changes.
inline constexpr int kCCParticleModeRadius = 1;
// Particles keep their world position when the emitter moves.
inline constexpr int kCCPositionTypeFree = 0;
// Particles move with the emitter (any value other than free).
inline constexpr int kCCPositionTypeGrouped = 1;
// A duration that never ends the emission.
inline constexpr float kCCParticleDurationInfinity = -1;
// An end size (or end radius) meaning "keep the start value".
inline constexpr float kCCParticleStartSizeEqualToEndSize = -1;
inline constexpr float kCCParticleStartRadiusEqualToEndRadius = -1;

// One particle: 21 floats (84 bytes).
struct sCCParticle {
    struct ModeA {       // gravity mode
        gfx::Point dir;  // velocity, points per second
        float radialAccel;
        float tangentialAccel;
    };
    struct ModeB {               // radius mode
        float angle;             // radians
        float degreesPerSecond;  // holds radians per second
        float radius;
        float deltaRadius;  // per second
    };
    union Mode {
        ModeA A{};
        ModeB B;
    };

    gfx::Point pos;       // relative to the emitter's origin
    gfx::Point startPos;  // emitter's world position at birth (free type only)
    ccColor4F color;
    ccColor4F deltaColor;  // per second
    float size = 0;
    float deltaSize = 0;
    float rotation = 0;  // degrees
    float deltaRotation = 0;
    float timeToLive = 0;
    Mode mode;
};
static_assert(sizeof(sCCParticle) == 84);

// The renderers' vertex buffer object: made once for the whole pool in the
// current context (usage GL_DYNAMIC_DRAW), updated in place with the live
// prefix, deleted in its share group when the renderer goes.
class CCParticleBuffer {
public:
    CCParticleBuffer() = default;
    CCParticleBuffer(const CCParticleBuffer&) = delete;
    CCParticleBuffer& operator=(const CCParticleBuffer&) = delete;
    ~CCParticleBuffer();

    void create(const void* data, size_t bytes);
    // Replaces the first `bytes` of the buffer.
    void upload(const void* data, size_t bytes);
    GLuint name() const { return name_; }

private:
    GLuint name_ = 0;
    core::Ref<gl::Context> context_;
};

// Sets `blend` for a renderer's draw when it is not the standing default;
// the destructor restores the default.
class CCParticleBlendScope {
public:
    explicit CCParticleBlendScope(ccBlendFunc blend);
    CCParticleBlendScope(const CCParticleBlendScope&) = delete;
    CCParticleBlendScope& operator=(const CCParticleBlendScope&) = delete;
    ~CCParticleBlendScope();

private:
    bool changed_;
};

class CCParticleSystem : public CCNode, public CCTextureProtocol, public CCBlendProtocol {
public:
    // The file's emitter with a pool of its "maxParticles"; null when the pool
    // cannot be made.
    static core::Ref<CCParticleSystem> particleWithFile(const std::string& file);

    // Not to be used: throws "Particle.init".
    bool init() override;
    // The designated initialiser: a zero-filled pool of `count` records,
    // the defaults, and update() scheduled with priority 1. False (with the
    // log line "Particle system: not enough memory") when the pool cannot be
    // had or the count is negative.
    virtual bool initWithTotalParticles(int count);
    // Resolves the name in the loading bundle and reads the emitter file;
    // asserts "Particles: file not found" for a missing or unreadable file.
    bool initWithFile(const std::string& file);
    // An emitter property list (docs/particles.md lists the keys); its
    // texture file name is taken relative to the loading bundle's folder.
    bool initWithDictionary(const core::Value::Dictionary& dictionary);

    // --- emission
    // Emission off; live particles live out their lives.
    void stopSystem();
    // Emission on from elapsed 0; every live particle dies in the next update.
    void resetSystem();
    bool isFull() const { return particleCount_ == totalParticles_; }
    // False when full; else the next slot is born.
    bool addParticle();
    // Fills a particle record from the emitter's properties.
    void initParticle(sCCParticle* particle);
    // Emits, ages and moves the particles; calls the renderer hooks.
    void update(float dt) override;

    // --- renderer hooks (nothing here)
    // Called once per live particle per update with its draw position, while
    // particleIdx() holds its slot.
    virtual void updateQuadWithParticle(sCCParticle* particle, gfx::Point newPosition);
    // Called at the end of every update that did not remove the system.
    virtual void postStep();

    // --- texture and blending
    CCTexture2D* texture() const override { return texture_.get(); }
    // Retains the texture; a texture without premultiplied alpha turns the
    // default blend function's source into GL_SRC_ALPHA.
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // {GL_SRC_ALPHA, GL_ONE}.
    bool blendAdditive() const;
    void setBlendAdditive(bool additive);

    // --- plain properties
    int emitterMode() const { return emitterMode_; }
    void setEmitterMode(int mode) { emitterMode_ = mode; }
    bool autoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    int positionType() const { return positionType_; }
    void setPositionType(int type) { positionType_ = type; }

    float endSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float endSize() const { return endSize_; }
    virtual void setEndSize(float v) { endSize_ = v; }
    float startSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float startSize() const { return startSize_; }
    virtual void setStartSize(float v) { startSize_ = v; }
    float emissionRate() const { return emissionRate_; }
    void setEmissionRate(float v) { emissionRate_ = v; }
    float endSpinVar() const { return endSpinVar_; }
    virtual void setEndSpinVar(float v) { endSpinVar_ = v; }
    float endSpin() const { return endSpin_; }
    virtual void setEndSpin(float v) { endSpin_ = v; }
    float startSpinVar() const { return startSpinVar_; }
    virtual void setStartSpinVar(float v) { startSpinVar_ = v; }
    float startSpin() const { return startSpin_; }
    virtual void setStartSpin(float v) { startSpin_ = v; }
    float angleVar() const { return angleVar_; }
    void setAngleVar(float v) { angleVar_ = v; }
    float angle() const { return angle_; }
    void setAngle(float v) { angle_ = v; }
    float lifeVar() const { return lifeVar_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float life() const { return life_; }
    void setLife(float v) { life_ = v; }
    float duration() const { return duration_; }
    void setDuration(float v) { duration_ = v; }
    int totalParticles() const { return totalParticles_; }
    // The cap on live particles, clamped to 0 .. the pool's capacity.
    void setTotalParticles(int count);
    // The pool's capacity, fixed at initialisation.
    int allocatedParticles() const { return allocatedParticles_; }
    ccColor4F endColorVar() const { return endColorVar_; }
    void setEndColorVar(ccColor4F c) { endColorVar_ = c; }
    ccColor4F endColor() const { return endColor_; }
    void setEndColor(ccColor4F c) { endColor_ = c; }
    ccColor4F startColorVar() const { return startColorVar_; }
    void setStartColorVar(ccColor4F c) { startColorVar_ = c; }
    ccColor4F startColor() const { return startColor_; }
    void setStartColor(ccColor4F c) { startColor_ = c; }
    gfx::Point posVar() const { return posVar_; }
    void setPosVar(gfx::Point p) { posVar_ = p; }
    gfx::Point centerOfGravity() const { return centerOfGravity_; }
    void setCenterOfGravity(gfx::Point p) { centerOfGravity_ = p; }
    int particleCount() const { return particleCount_; }
    bool active() const { return active_; }
    float elapsed() const { return elapsed_; }
    float emitCounter() const { return emitCounter_; }
    // The slot being updated; after an update, the number of particles updated.
    int particleIdx() const { return particleIdx_; }
    // The live records, slots 0 .. particleCount()-1.
    sCCParticle* particles() { return particles_.get(); }

    // --- mode properties; each asserts the emitter mode
    // Gravity mode ("Particle Mode should be Gravity").
    gfx::Point gravity() const;
    void setGravity(gfx::Point g);
    float speed() const;
    void setSpeed(float v);
    float speedVar() const;
    void setSpeedVar(float v);
    float tangentialAccel() const;
    void setTangentialAccel(float v);
    float tangentialAccelVar() const;
    void setTangentialAccelVar(float v);
    float radialAccel() const;
    void setRadialAccel(float v);
    float radialAccelVar() const;
    void setRadialAccelVar(float v);
    // Radius mode ("Particle Mode should be Radius"); rotation in degrees per second.
    float startRadius() const;
    void setStartRadius(float v);
    float startRadiusVar() const;
    void setStartRadiusVar(float v);
    float endRadius() const;
    void setEndRadius(float v);
    float endRadiusVar() const;
    void setEndRadiusVar(float v);
    float rotatePerSecond() const;
    void setRotatePerSecond(float v);
    float rotatePerSecondVar() const;
    void setRotatePerSecondVar(float v);

    std::string description() const override;

protected:
    CCParticleSystem() = default;
    ~CCParticleSystem() override;

    // For a subclass's convenience constructors.
    template <class T>
    static core::Ref<T> makeWithTotalParticles(int count) {
        return core::makeInitialised(new T, [&](T& system) { return system.initWithTotalParticles(count); });
    }
    template <class T>
    static core::Ref<T> makeWithFile(const std::string& file) {
        return core::makeInitialised(new T, [&](T& system) { return system.initWithFile(file); });
    }

    struct GravityMode {
        gfx::Point gravity;
        float speed = 0, speedVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
        float radialAccel = 0, radialAccelVar = 0;
    };
    struct RadiusMode {
        float startRadius = 0, startRadiusVar = 0;
        float endRadius = 0, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
    };

    bool active_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    gfx::Point centerOfGravity_;
    gfx::Point posVar_;
    float angle_ = 0, angleVar_ = 0;
    int emitterMode_ = 0;
    GravityMode modeA_;
    RadiusMode modeB_;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float life_ = 0, lifeVar_ = 0;
    ccColor4F startColor_, startColorVar_, endColor_, endColorVar_;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    std::unique_ptr<sCCParticle[]> particles_;
    int allocatedParticles_ = 0;
    int totalParticles_ = 0;
    int particleCount_ = 0;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    core::Ref<CCTexture2D> texture_;
    ccBlendFunc blendFunc_ = kCCBlendFuncDefault;
    int positionType_ = kCCPositionTypeFree;
    bool autoRemoveOnFinish_ = false;
    int particleIdx_ = 0;

private:
    void loadDictionary(const core::Value::Dictionary& dictionary);
    // `referringFile`: the path the dictionary was read from; its
    // "textureFileName" is resolved against that file's folder.
    bool initWithDictionary(const core::Value::Dictionary& dictionary, const std::string& referringFile);
    void loadTexture(const core::Value::Dictionary& dictionary, const std::string& referringFile);
};
