#pragma once
// The ready-made emitters: quad particle systems that only fix their
// parameters (gravity mode, end size "keep the start size", no spin, the
// texture "fire.png" from the shared texture cache). Positions follow the
// director's window size at initialisation. `node()` uses the preset's
// particle count; particleWithTotalParticles() another count, which scales
// the emission rate (count / life) but for snow and rain, whose rates are
// fixed.
#include "engine/particles/CCQuadParticleSystem.h"

// The values a preset sets; positions are fractions of the window size
// plus a constant.
struct CCParticlePresetValues {
    int count;
    float duration;
    gfx::Point gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    gfx::Point positionOfWindow, positionOffset;  // position = window × first + second
    gfx::Point posVarOfWindow, posVarOffset;
    float life, lifeVar;
    float startSize, startSizeVar;
    float fixedEmissionRate;  // 0: count / life
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// The shared body of the presets.
class CCParticlePreset : public CCQuadParticleSystem {
public:
    const CCParticlePresetValues& presetValues() const { return values_; }
    // With the preset's own count.
    bool init() override;
    bool initWithTotalParticles(int count) override;

protected:
    explicit CCParticlePreset(const CCParticlePresetValues& values) : values_(values) {}

private:
    const CCParticlePresetValues& values_;
};

#define CC_PARTICLE_PRESET(Name)                                                      \
    class Name : public CCParticlePreset {                                            \
    public:                                                                           \
        static const CCParticlePresetValues kValues;                                  \
        static core::Ref<Name> node() {                                               \
            return core::makeInitialised(new Name, [](Name& s) { return s.init(); }); \
        }                                                                             \
        static core::Ref<Name> particleWithTotalParticles(int count) {                \
            return makeWithTotalParticles<Name>(count);                               \
        }                                                                             \
                                                                                      \
    protected:                                                                        \
        friend class CCParticleSystem;                                                \
        Name() : CCParticlePreset(kValues) {}                                         \
    };

CC_PARTICLE_PRESET(CCParticleFire)
CC_PARTICLE_PRESET(CCParticleFireworks)
CC_PARTICLE_PRESET(CCParticleSun)
CC_PARTICLE_PRESET(CCParticleGalaxy)
CC_PARTICLE_PRESET(CCParticleFlower)
CC_PARTICLE_PRESET(CCParticleMeteor)
CC_PARTICLE_PRESET(CCParticleSpiral)
CC_PARTICLE_PRESET(CCParticleExplosion)
CC_PARTICLE_PRESET(CCParticleSmoke)
CC_PARTICLE_PRESET(CCParticleSnow)
CC_PARTICLE_PRESET(CCParticleRain)

#undef CC_PARTICLE_PRESET
