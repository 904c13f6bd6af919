// The ready-made emitters: their counts, rates, placement, blending and
// texture, and the game's fire and meteor running 300 frames headless.
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/particles/CCParticleExamples.h"
#include "engine/testing/ParticleTestSupport.h"

namespace {

// Compares each ready-made emitter with its row in presets(), then steps a few of them as a game
// would. Rows hold factories and not objects, so an emitter is created inside the running test,
// when the fixture's window, textures and scheduler are in place. The later tests create their own
// emitters and check behaviour over time: stopping, the number alive, drawing and restarting.
class PresetTest : public particletest::GLTest {};

// One table can hold the different preset classes because the two factories return the common base
// type.
struct PresetCase {
    const char* name;
    std::function<core::Ref<CCParticleSystem>()> make;
    std::function<core::Ref<CCParticleSystem>(int)> makeWithCount;
    int count;
    float duration;
    float rate;  // at the preset's count
    bool additive;
    gfx::Point position;  // in a 320 × 480 window
    gfx::Point posVar;
    float startSize;
    // True where the rate is a constant. Elsewhere it is count / life and grows with the count.
    bool fixedRate;
};

template <class P>
PresetCase preset(const char* name, int count, float duration, float rate, bool additive, gfx::Point position,
                  gfx::Point posVar, float startSize, bool fixedRate = false) {
    // The derived reference lives until the end of the return expression, so the object is not
    // released before the base reference holds it.
    return PresetCase{
        name,
        [] { return core::Ref<CCParticleSystem>(P::node().get()); },
        [](int n) { return core::Ref<CCParticleSystem>(P::particleWithTotalParticles(n).get()); },
        count,
        duration,
        rate,
        additive,
        position,
        posVar,
        startSize,
        fixedRate};
}

const std::vector<PresetCase>& presets() {
    // Rates follow from count / life: fire has 250 / 3 = 83.33, and explosion 700 / 5 = 140
    // despite its duration of 0.1. Snow starts at 490, just above the 480 high window, and its
    // variance of 160 spans the whole width.
    static const std::vector<PresetCase> cases = {
        preset<CCParticleFire>("fire", 250, -1, 83.333336f, true, {160, 60}, {40, 20}, 54),
        preset<CCParticleFireworks>("fireworks", 1500, -1, 428.57144f, false, {160, 240}, {0, 0}, 8),
        preset<CCParticleSun>("sun", 350, -1, 350, true, {160, 240}, {0, 0}, 30),
        preset<CCParticleGalaxy>("galaxy", 200, -1, 50, true, {160, 240}, {0, 0}, 37),
        preset<CCParticleFlower>("flower", 250, -1, 62.5f, true, {160, 240}, {0, 0}, 30),
        preset<CCParticleMeteor>("meteor", 150, -1, 75, true, {160, 240}, {0, 0}, 60),
        preset<CCParticleSpiral>("spiral", 500, -1, 41.666668f, false, {160, 240}, {0, 0}, 20),
        preset<CCParticleExplosion>("explosion", 700, 0.1f, 140, false, {160, 240}, {0, 0}, 15),
        preset<CCParticleSmoke>("smoke", 200, -1, 50, false, {160, 0}, {20, 0}, 60),
        preset<CCParticleSnow>("snow", 700, -1, 10, false, {160, 490}, {160, 0}, 10, true),
        preset<CCParticleRain>("rain", 1000, -1, 20, false, {160, 480}, {160, 0}, 4, true),
    };
    return cases;
}

TEST_F(PresetTest, EveryPresetHasItsCountRatePlacementAndTexture) {
    for (const PresetCase& c : presets()) {
        SCOPED_TRACE(c.name);
        core::Ref<CCParticleSystem> s = c.make();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->totalParticles(), c.count);
        EXPECT_EQ(s->duration(), c.duration);
        EXPECT_FLOAT_EQ(s->emissionRate(), c.rate);
        EXPECT_EQ(s->blendAdditive(), c.additive);
        // fire.png is a premultiplied PNG: the non-additive presets keep the default.
        if (!c.additive) {
            EXPECT_EQ(s->blendFunc(), kCCBlendFuncDefault);
        }
        EXPECT_EQ(s->position(), c.position);
        EXPECT_EQ(s->posVar(), c.posVar);
        EXPECT_EQ(s->startSize(), c.startSize);
        EXPECT_EQ(s->endSize(), kCCParticleStartSizeEqualToEndSize);
        EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
        EXPECT_EQ(s->centerOfGravity(), ccp(0, 0));
        EXPECT_EQ(s->startSpin(), 0);
        EXPECT_TRUE(s->active());
        EXPECT_EQ(s->texture(), CCTextureCache::sharedTextureCache()->textureForKey("fire.png").get());

        // Doubling the count shows where the rate comes from: fire goes to 500 / 3 = 166.67, while
        // snow stays at 10.
        core::Ref<CCParticleSystem> scaled = c.makeWithCount(c.count * 2);
        EXPECT_EQ(scaled->totalParticles(), c.count * 2);
        EXPECT_FLOAT_EQ(scaled->emissionRate(), c.fixedRate ? c.rate : float(c.count * 2) / scaled->life());
    }
}

TEST_F(PresetTest, MissingTextureLeavesThePresetWithoutOne) {
    // The file has to go before the first preset is made, as that would put the texture into the
    // shared cache.
    std::remove(file("fire.png").c_str());
    core::Ref<CCParticleFire> fire = CCParticleFire::node();
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->texture(), nullptr);
    EXPECT_TRUE(fire->blendAdditive());
}

TEST_F(PresetTest, ExplosionStopsOnceMoreThanItsDurationHasPassed) {
    core::Ref<CCParticleExplosion> s = CCParticleExplosion::node();
    s->update(0.05f);
    s->update(0.05f);
    // Doubling 0.05f is exact and equals 0.1f, so the comparison must be strictly greater; this
    // step sits right on the limit.
    EXPECT_TRUE(s->active());  // 0.1 elapsed, not more
    s->update(0.05f);
    EXPECT_FALSE(s->active());
    // Around 0.15 × 140 = 21 particles, far below the cap of 700.
    const int born = s->particleCount();
    EXPECT_GT(born, 0);
    s->update(0.5f);
    EXPECT_EQ(s->particleCount(), born);  // living out 5 ± 2 s
}

// The game's emitters, stepped at 60 frames per second for 300 frames and
// drawn at the end.
TEST_F(PresetTest, GameEmittersRunThreeHundredFramesAndLightTheirSurroundings) {
    struct Case {
        const char* name;
        std::function<core::Ref<CCQuadParticleSystem>()> make;
        float rate;
        // The shortest life a particle can draw. Before that time births alone decide the count.
        float minLife;
        int cap;
    };
    const Case cases[] = {
        {"fire", [] { return core::Ref<CCQuadParticleSystem>(CCParticleFire::node().get()); }, 250 / 3.0f,
         2.75f, 250},
        {"meteor", [] { return core::Ref<CCQuadParticleSystem>(CCParticleMeteor::node().get()); }, 75, 1,
         150},
    };
    const float dt = 1 / 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<CCQuadParticleSystem> s = c.make();
        int maxCount = 0;
        for (int frame = 1; frame <= 300; ++frame) {
            s->update(dt);
            const float t = static_cast<float>(frame) * dt;
            maxCount = std::max(maxCount, s->particleCount());
            ASSERT_LE(s->particleCount(), c.cap);
            // The margin of one absorbs rounding in the emission counter: at frame 60 the fire may
            // have 82 to 84 particles for 83.33 expected.
            if (t < c.minLife) {  // nobody has died yet: the count is what the rate allows
                ASSERT_LE(s->particleCount(), int(t * c.rate) + 1) << t;
                ASSERT_GE(s->particleCount(), int(t * c.rate) - 1) << t;
            }
        }
        // Integer arithmetic makes the thresholds 187 for the fire and 112 for the meteor.
        EXPECT_GT(maxCount, c.cap * 3 / 4);
        const gfx::Point at = s->position();
        render(s.get());
        // Looks at a box reaching 40 to each side of the emitter, so one that updates but draws
        // nothing fails.
        EXPECT_GT(coverage(int(at.x) - 40, int(at.y) - 40, int(at.x) + 40, int(at.y) + 40), 1000);
    }
}

TEST_F(PresetTest, GameRetunesAndRestartsAFire) {
    core::Ref<CCParticleFire> s = CCParticleFire::node();
    // One second of running leaves old particles with the preset's colour for the reset to remove.
    for (int i = 0; i < 60; ++i) s->update(1 / 60.0f);
    s->setGravity(ccp(0, 50));
    s->setSpeed(10);
    s->setStartColor(ccc4f(1, 1, 1, 1));
    s->setEndSize(4);
    s->setDuration(0.5f);
    // Colour and size are copied into a particle at birth, so the new settings show up only in
    // particles born after this reset.
    s->resetSystem();
    s->update(1 / 60.0f);
    // Without this check the loop below would pass on an empty system.
    ASSERT_GT(s->particleCount(), 0);
    // The newborns have aged by one step. Even if red fell from 1 to 0 within 2.75 s, that would
    // cost about 0.006, so 0.98 leaves room.
    for (int i = 0; i < s->particleCount(); ++i) {
        // Only particles born after the reset live: white, not the preset's 0.76 red.
        EXPECT_GT(s->particles()[i].color.r, 0.98f);
    }
    // The reset restarted the elapsed time, so another second takes it past the new duration of
    // 0.5.
    for (int i = 0; i < 60; ++i) s->update(1 / 60.0f);
    EXPECT_FALSE(s->active());
}

}  // namespace
