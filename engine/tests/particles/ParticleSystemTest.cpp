// The emitter's rules: defaults, emission up to the cap, duration, stop and
// reset, death and slot reuse, auto-removal, position types, the two
// emitter modes, birth clamps and variances, blending and the mode-property
// assertions.
//
// Sections: defaults · emission and duration · stop and reset · death and slot reuse · auto-removal ·
//     position types · the emitter modes · birth values and variances · blending · mode-property assertions ·
//     running from the scheduler
#include <cmath>
#include <functional>
#include <vector>

#include "engine/testing/ParticleTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"

namespace {

using core::testing::expectAssertion;
using core::testing::expectException;
using particletest::ProbeSystem;

// Builds small emitters, steps them by hand with update() and inspects the result after each step.
// ProbeSystem makes the inside of an update visible: calls holds one entry per particle drawn,
// with its slot, draw position and record, and postSteps counts the updates that reached their
// end. Entries in calls pile up across updates, so tests that look at a later step clear it first.
// Particles come either from a rate, through emitter(), or one at a time from addParticle(), which
// leaves emission out of the arithmetic.
class ParticleSystemTest : public particletest::GLTest {};

// A system emitting `rate` particles per second that live `life` seconds.
core::Ref<ProbeSystem> emitter(int capacity, float rate, float life,
                               float duration = kCCParticleDurationInfinity) {
    // The duration has to be set explicitly: a fresh system has 0, which ends emission after the
    // first step taken with a rate.
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(capacity);
    s->setEmissionRate(rate);
    s->setLife(life);
    s->setDuration(duration);
    return s;
}

// --- defaults ----------------------------------------------------------------

TEST_F(ParticleSystemTest, FreshSystemHasTheDefaultsAndEmitsNothing) {
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(8);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->active());
    EXPECT_EQ(s->duration(), 0);
    EXPECT_EQ(s->emissionRate(), 0);
    EXPECT_EQ(s->totalParticles(), 8);
    EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
    EXPECT_EQ(s->positionType(), kCCPositionTypeFree);
    EXPECT_FALSE(s->autoRemoveOnFinish());
    EXPECT_EQ(s->blendFunc(), kCCBlendFuncDefault);
    EXPECT_EQ(s->texture(), nullptr);
    for (int i = 0; i < 10; ++i) s->update(1);
    EXPECT_EQ(s->particleCount(), 0);
    // Without a rate the elapsed time does not advance, so the duration of 0 never stops it.
    EXPECT_EQ(s->elapsed(), 0);
    EXPECT_TRUE(s->active());
    // The post-step runs once per update even when there is nothing to draw.
    EXPECT_EQ(s->postSteps, 10);
}

TEST_F(ParticleSystemTest, PlainInitRaisesAndNegativeCountFails) {
    // A system needs its capacity to build the particle pool, so the inherited init() raises
    // instead of leaving an object without one.
    expectException([] { ProbeSystem::withCapacity(4)->init(); }, "Particle.init",
                    "Particle.init shall not be called. Use initWithTotalParticles instead.");
    core::LogCapture log{"Particle system: not enough memory"};
    // A negative count is reported through a null result and a log message, not by raising, so
    // callers have to check the reference.
    EXPECT_FALSE(ProbeSystem::withCapacity(-1));
    EXPECT_TRUE(log.contains("Particle system: not enough memory"));
}

// --- emission and duration ---------------------------------------------------

TEST_F(ParticleSystemTest, EmitsAtTheRateUpToTheCapAndRefillsAtOnce) {
    // Rate 10/s: a step spends 0.1 s per particle while the counter is above 0.1.
    core::Ref<ProbeSystem> s = emitter(5, 10, 1);
    // The counter goes 0.25, 0.15, 0.05, with one birth per 0.1 spent. Newborns are aged by the
    // whole step in the same update, which leaves 1 - 0.25 = 0.75 s to live.
    s->update(0.25f);  // 2 born, counter 0.05; aged 0.25 at once
    EXPECT_EQ(s->particleCount(), 2);
    EXPECT_NEAR(s->emitCounter(), 0.05f, 1e-5);
    EXPECT_NEAR(s->particles()[0].timeToLive, 0.75f, 1e-5);
    // 0.05 + 0.33 = 0.38 pays for three births and leaves 0.08. The first two particles now have
    // 0.42 s left, the new three 0.67 s.
    s->update(0.33f);  // 3 born: full, counter 0.08
    EXPECT_EQ(s->particleCount(), 5);
    EXPECT_TRUE(s->isFull());
    EXPECT_FALSE(s->addParticle());
    // Emission comes before ageing, so the pool is still full when births are decided and no time
    // is spent. The first two then drop from 0.42 below zero, while the others keep 0.17 s.
    s->update(0.5f);  // full: the counter grows to 0.58; the first two die
    EXPECT_EQ(s->particleCount(), 3);
    EXPECT_NEAR(s->emitCounter(), 0.58f, 1e-5);
    // 0.58 + 0.05 = 0.63 would pay for six births, but two slots are free, so 0.2 is spent and
    // 0.43 waits for later space.
    s->update(0.05f);  // the freed slots refill at once
    EXPECT_EQ(s->particleCount(), 5);
    EXPECT_NEAR(s->emitCounter(), 0.43f, 1e-5);
    // After the walk over the live records the index stands one past the last of them, equal to
    // the count.
    EXPECT_EQ(s->particleIdx(), 5);
}

TEST_F(ParticleSystemTest, DurationStopsEmissionAfterTheStepThatPassesIt) {
    // The default duration 0 with a rate: the first step emits what it allows, then stops.
    core::Ref<ProbeSystem> s = emitter(10, 10, 100, 0);
    // Emission runs before the duration check, so 0.25 s still yields two particles; only then is
    // 0.25 found to be more than 0.
    s->update(0.25f);
    EXPECT_EQ(s->particleCount(), 2);
    EXPECT_FALSE(s->active());
    // Stopping overwrites the elapsed time with the duration, so it reads 0 here and not 0.25.
    EXPECT_EQ(s->elapsed(), 0);
    EXPECT_EQ(s->emitCounter(), 0);
    // A full second at this rate would fill the pool, so an unchanged count shows that the stopped
    // system ignores its rate.
    s->update(1);
    EXPECT_EQ(s->particleCount(), 2);

    core::Ref<ProbeSystem> finite = emitter(100, 10, 100, 0.5f);
    finite->update(0.3f);
    EXPECT_TRUE(finite->active());
    // 0.3 + 0.3 = 0.6 passes 0.5, and the stop sets the elapsed time back to exactly 0.5, which is
    // why the check below needs no tolerance.
    finite->update(0.3f);
    EXPECT_FALSE(finite->active());
    EXPECT_EQ(finite->elapsed(), 0.5f);
}

// --- stop and reset ----------------------------------------------------------

TEST_F(ParticleSystemTest, StopLetsParticlesLiveAndResetKillsThemAtTheNextUpdate) {
    // The duration of 7 is far from the time really run, so the elapsed time after the stop can
    // only have come from the duration.
    core::Ref<ProbeSystem> s = emitter(10, 10, 100, 7);
    s->update(0.35f);
    ASSERT_EQ(s->particleCount(), 3);
    s->stopSystem();
    EXPECT_FALSE(s->active());
    EXPECT_EQ(s->elapsed(), 7);
    EXPECT_EQ(s->emitCounter(), 0);
    s->calls.clear();
    s->update(1);
    EXPECT_EQ(s->particleCount(), 3);
    // A stopped system goes on ageing and drawing what is alive; only births end.
    EXPECT_EQ(s->calls.size(), 3u);

    // Reset leaves the records in place and merely ends their lives. The count stays at 3 until
    // the next update walks the pool and drops them.
    s->resetSystem();
    EXPECT_TRUE(s->active());
    EXPECT_EQ(s->elapsed(), 0);
    EXPECT_EQ(s->particleCount(), 3);
    s->calls.clear();
    s->update(0.05f);  // nothing born yet (counter 0.05); every old particle dies
    EXPECT_EQ(s->particleCount(), 0);
    EXPECT_TRUE(s->calls.empty());
    // The counter carried 0.05 over, so 0.15 pays for one birth.
    s->update(0.1f);
    EXPECT_EQ(s->particleCount(), 1);
}

// --- death and slot reuse ----------------------------------------------------

TEST_F(ParticleSystemTest, ParticleBornWithNoLifeDiesBeforeItIsDrawn) {
    core::Ref<ProbeSystem> s = emitter(10, 10, 0);
    // Two particles are born with 0 s to live and aged by 0.25 s in the same update, so they are
    // removed before the draw call is reached.
    s->update(0.25f);
    EXPECT_EQ(s->particleCount(), 0);
    EXPECT_TRUE(s->calls.empty());
    // Losing the last particle does not cut the update short unless auto-removal is on.
    EXPECT_EQ(s->postSteps, 1);
}

TEST_F(ParticleSystemTest, DeadParticleIsReplacedByTheLastLiveRecord) {
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(4);
    // Slots 0, 1 and 2 receive lives of 1, 5 and 3 seconds; the order decides which record is
    // moved below.
    for (float life : {1.0f, 5.0f, 3.0f}) {
        s->setLife(life);
        ASSERT_TRUE(s->addParticle());
    }
    // Slot 0 dies and takes over the record from slot 2. The walk has to visit slot 0 again, or
    // the moved particle would miss this step: it ages from 3 to 1, and slot 1 from 5 to 3. Slot
    // order is therefore not birth order.
    s->update(2);
    ASSERT_EQ(s->particleCount(), 2);
    ASSERT_EQ(s->calls.size(), 2u);
    EXPECT_EQ(s->calls[0].slot, 0);
    EXPECT_NEAR(s->calls[0].particle.timeToLive, 1, 1e-5);  // the life-3 record moved into slot 0
    EXPECT_EQ(s->calls[1].slot, 1);
    EXPECT_NEAR(s->calls[1].particle.timeToLive, 3, 1e-5);
}

TEST_F(ParticleSystemTest, CapAboveThePoolIsClampedToIt) {
    core::Ref<ProbeSystem> s = emitter(4, 100, 100);
    // The pool is allocated once for the capacity, and the cap can only move within it.
    s->setTotalParticles(1000);
    EXPECT_EQ(s->totalParticles(), 4);
    s->update(1);  // would write past a 4-record pool
    EXPECT_EQ(s->particleCount(), 4);
    // Four particles were alive when the cap drops to 2, and the system must still read as full. A
    // test for exact equality would not see that with 4 against 2.
    s->setTotalParticles(2);
    EXPECT_EQ(s->totalParticles(), 2);
    EXPECT_FALSE(s->addParticle());
    // Negative caps become 0, so the cap stays between 0 and the pool size.
    s->setTotalParticles(-3);
    EXPECT_EQ(s->totalParticles(), 0);
}

// --- auto-removal ------------------------------------------------------------

TEST_F(ParticleSystemTest, AutoRemovalLeavesTheParentWhenTheLastParticleDies) {
    core::Ref<CCNode> parent = CCNode::node();
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(4);
    parent->addChild(s.get());
    s->setAutoRemoveOnFinish(true);
    // Removal is tied to the death of a particle, not to an empty pool; otherwise a new emitter
    // would vanish on its first update.
    s->update(1);  // never emitted: stays
    EXPECT_EQ(s->parent(), parent.get());

    s->setLife(1);
    s->addParticle();
    s->update(0.5f);
    EXPECT_EQ(s->parent(), parent.get());
    // Held only by the parent and the scheduler: the removal must not free it mid-update.
    ProbeSystem* raw = s.get();
    // From here on only the raw pointer is left. After the next update it must not be used, so the
    // result is read from the parent.
    s.reset();
    // 0.5 s were left, so this step kills the last particle and triggers the removal from inside
    // the update.
    raw->update(0.6f);
    EXPECT_EQ(parent->children()->count(), 0u);
}

TEST_F(ParticleSystemTest, AutoRemovalEndsTheUpdateWithoutPostStep) {
    core::Ref<CCNode> parent = CCNode::node();
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(4);
    parent->addChild(s.get());
    s->setAutoRemoveOnFinish(true);
    s->setLife(1);
    s->addParticle();
    // The local reference keeps the system alive after its removal, so its state can still be
    // read.
    s->update(2);
    EXPECT_EQ(s->parent(), nullptr);
    // Once removed, the system returns at once and skips the post-step, unlike an update that
    // loses its last particle without auto-removal.
    EXPECT_EQ(s->postSteps, 0);
}

// --- position types ----------------------------------------------------------

TEST_F(ParticleSystemTest, FreeParticlesStayInTheWorldGroupedOnesFollowTheNode) {
    struct Case {
        int type;
        gfx::Point expected;  // draw position after the node moved by (50, 0)
    };
    // Draw positions are relative to the node. A free particle is shifted back by the node's
    // movement, 0 - 50 = -50, and so stays at 100 in the world; a grouped one keeps 0 and ends up
    // at 150.
    for (const Case& c : {Case{kCCPositionTypeFree, {-50, 0}}, Case{kCCPositionTypeGrouped, {0, 0}}}) {
        SCOPED_TRACE(c.type);
        core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(2);
        s->setPositionType(c.type);
        s->setPosition(ccp(100, 100));
        s->setLife(10);
        s->addParticle();
        s->setPosition(ccp(150, 100));
        s->update(0.1f);
        ASSERT_EQ(s->calls.size(), 1u);
        EXPECT_FLOAT_EQ(s->calls[0].position.x, c.expected.x);
        EXPECT_FLOAT_EQ(s->calls[0].position.y, c.expected.y);
    }
}

// --- the emitter modes -------------------------------------------------------

TEST_F(ParticleSystemTest, GravityModeMovesByVelocityAndAccelerations) {
    struct Case {
        const char* name;
        gfx::Point center, gravity;
        float speed, radial, tangential;
        gfx::Point expected;  // after one step of 1 s
    };
    // Velocity is updated before position: speed 10 along angle 0 and gravity -10 give (10, -10),
    // and the particle moves by that in the same step. In the second case it is born at the centre
    // (10, 0), so the radial direction is (1, 0) and the tangential one (0, 1): 10 + 5 = 15 and 0
    // + 2 = 2. At the origin there is no direction to normalise, and both accelerations drop out.
    const Case cases[] = {
        {"speed and gravity", {0, 0}, {0, -10}, 10, 0, 0, {10, -10}},
        {"radial and tangential", {10, 0}, {0, 0}, 0, 5, 2, {15, 2}},
        {"no radial direction at the origin", {0, 0}, {0, 0}, 0, 5, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(1);
        // Grouped positions ignore node movement, so the draw position is the particle's own.
        s->setPositionType(kCCPositionTypeGrouped);
        s->setCenterOfGravity(c.center);
        s->setGravity(c.gravity);
        s->setSpeed(c.speed);
        s->setRadialAccel(c.radial);
        s->setTangentialAccel(c.tangential);
        s->setLife(10);
        s->addParticle();
        s->update(1);
        ASSERT_EQ(s->calls.size(), 1u);
        EXPECT_NEAR(s->calls[0].position.x, c.expected.x, 1e-4);
        EXPECT_NEAR(s->calls[0].position.y, c.expected.y, 1e-4);
    }
}

TEST_F(ParticleSystemTest, RadiusModeTurnsAndKeepsOrChangesTheRadius) {
    struct Case {
        float endRadius;
        float expectedRadius;  // after 1 s of a 2 s life
    };
    // The special constant keeps the radius at 10. An end radius of 20 over a life of 2 s adds 5
    // per second, giving 15 after one second.
    for (const Case& c : {Case{kCCParticleStartRadiusEqualToEndRadius, 10}, Case{20, 15}}) {
        SCOPED_TRACE(c.endRadius);
        core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(1);
        // The mode has to be set before the radius setters, which assert it.
        s->setEmitterMode(kCCParticleModeRadius);
        s->setPositionType(kCCPositionTypeGrouped);
        s->setStartRadius(10);
        s->setEndRadius(c.endRadius);
        s->setRotatePerSecond(90);
        s->setLife(2);
        s->addParticle();
        s->update(1);
        ASSERT_EQ(s->calls.size(), 1u);
        // angle 0 + 90°: (-cos, -sin) × radius
        EXPECT_NEAR(s->calls[0].position.x, 0, 1e-4);
        EXPECT_NEAR(s->calls[0].position.y, -c.expectedRadius, 1e-4);
    }
}

// --- birth values and variances ----------------------------------------------

TEST_F(ParticleSystemTest, SizeKeepsOrFollowsTheEndSizeAndNeverGoesNegative) {
    struct Case {
        float endSize;
        std::vector<float> sizes;  // after steps of 1 s from a start size of 10
    };
    // With the special constant the size delta is 0 and stays 0 when scaled. An end size of 0
    // gives -10 / 2.5 = -4 per second, scaled to -6: the sizes go 10, 4, and then 0 instead of -2.
    for (const Case& c : {Case{kCCParticleStartSizeEqualToEndSize, {10, 10}}, Case{0, {4, 0}}}) {
        SCOPED_TRACE(c.endSize);
        core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(1);
        s->setStartSize(10);
        s->setEndSize(c.endSize);
        // A life of 2.5 s keeps the particle alive through both steps.
        s->setLife(2.5f);
        s->addParticle();
        // Unscaled, the size would reach 0 only at death, and the lower bound would never come
        // into play.
        s->particles()[0].deltaSize *= 1.5f;  // -6 per second: the second step would go below 0
        for (float expected : c.sizes) {
            s->calls.clear();
            s->update(1);
            ASSERT_EQ(s->calls.size(), 1u);
            EXPECT_NEAR(s->calls[0].particle.size, expected, 1e-4);
        }
    }
}

TEST_F(ParticleSystemTest, ColoursAreClampedAtBirthOnly) {
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(1);
    s->setStartColor(ccc4f(2, -1, 0.5f, 1));
    s->setEndColor(ccc4f(0, 0, 0, 3));
    s->setLife(1);
    s->addParticle();
    const sCCParticle& p = s->particles()[0];
    EXPECT_EQ(p.color, ccc4f(1, 0, 0.5f, 1));
    // Deltas are taken from the clamped colours: red is (0 - 1) / 1 = -1, where the raw values
    // would give -2, and alpha goes from 1 to 1, so its delta is 0.
    EXPECT_EQ(p.deltaColor, ccc4f(-1, 0, -0.5f, 0));
    // During life the colour follows its delta without a clamp.
    s->particles()[0].deltaColor.a = 4;
    // Alpha becomes 1 + 4 × 0.5 = 3, above the birth limit of 1.
    s->update(0.5f);
    EXPECT_FLOAT_EQ(s->calls[0].particle.color.a, 3);
    EXPECT_FLOAT_EQ(s->calls[0].particle.color.r, 0.5f);
}

TEST_F(ParticleSystemTest, VariancesDrawEachTermInMinusOneToOne) {
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(1);
    s->setLife(1);
    s->setStartSize(10);
    s->setStartSizeVar(5);
    s->setPosVar(ccp(4, 0));
    float minSize = 100, maxSize = 0, minX = 100, maxX = -100;
    sCCParticle p{};
    for (int i = 0; i < 2000; ++i) {
        // Filling a local record leaves the pool alone, so a system with room for one particle can
        // be sampled 2000 times.
        s->initParticle(&p);
        minSize = std::min(minSize, p.size);
        maxSize = std::max(maxSize, p.size);
        minX = std::min(minX, p.pos.x);
        maxX = std::max(maxX, p.pos.x);
        ASSERT_EQ(p.pos.y, 0);
    }
    // The random factor can be -1 but not 1, so size lies in 5 up to but not including 15: the
    // lower check accepts the bound and the upper one does not.
    EXPECT_GE(minSize, 5);
    EXPECT_LT(maxSize, 15);
    // These checks catch a factor that covers too little of its range. Sizes under 6 are a tenth
    // of the span, so with even draws 2000 samples practically cannot avoid them.
    EXPECT_LT(minSize, 6);
    EXPECT_GT(maxSize, 14);
    EXPECT_GE(minX, -4);
    EXPECT_LT(maxX, 4);
    EXPECT_LT(minX, -3);
}

// --- blending ----------------------------------------------------------------

TEST_F(ParticleSystemTest, BlendFunctionFollowsTextureAndAdditiveFlag) {
    // A texture from raw data has straight alpha; a PNG with alpha is premultiplied.
    const uint8_t texel[16] = {};
    core::Ref<CCTexture2D> straight =
        CCTexture2D::textureWithData(texel, CCTexture2DPixelFormat::RGBA8888, 2, 2, gfx::Size{2, 2});
    core::Ref<CCTexture2D> premultiplied = CCTextureCache::sharedTextureCache()->addImage("fire.png");
    ASSERT_TRUE(straight && premultiplied);
    // The table below depends on these two alpha kinds; if loading changed them, the test should
    // stop here and not fail on blend values.
    ASSERT_FALSE(straight->hasPremultipliedAlpha());
    ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
    const ccBlendFunc additive{GL_SRC_ALPHA, GL_ONE};

    struct Case {
        const char* name;
        CCTexture2D* texture;
        bool additiveFirst;
        ccBlendFunc afterTexture;
        ccBlendFunc afterNotAdditive;
    };
    // Setting a texture picks the blend function from its alpha kind, except when additive
    // blending is already on. Turning additive off works the function out again from the current
    // texture, which is why the third case falls back to straight alpha.
    const Case cases[] = {
        {"straight", straight.get(), false, kCCBlendFuncStraightAlpha, kCCBlendFuncStraightAlpha},
        {"premultiplied", premultiplied.get(), false, kCCBlendFuncDefault, kCCBlendFuncDefault},
        {"additive kept", straight.get(), true, additive, kCCBlendFuncStraightAlpha},
        {"no texture", nullptr, false, kCCBlendFuncDefault, kCCBlendFuncDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(1);
        // This has to come before setTexture(), as the case checks that the texture does not
        // override it.
        if (c.additiveFirst) s->setBlendAdditive(true);
        EXPECT_EQ(s->blendAdditive(), c.additiveFirst);
        s->setTexture(c.texture);
        EXPECT_EQ(s->blendFunc(), c.afterTexture);
        s->setBlendAdditive(false);
        EXPECT_EQ(s->blendFunc(), c.afterNotAdditive);
        s->setBlendAdditive(true);
        EXPECT_EQ(s->blendFunc(), additive);
        EXPECT_TRUE(s->blendAdditive());
    }
}

// --- mode-property assertions ------------------------------------------------

TEST_F(ParticleSystemTest, ModePropertiesAssertTheEmitterMode) {
    core::Ref<ProbeSystem> s = ProbeSystem::withCapacity(1);
    // Getters and setters are both listed, since both check the mode. A new mode property needs
    // its two entries here to be covered.
    const std::vector<std::function<void()>> gravityOnly = {
        [&] { s->gravity(); },
        [&] { s->setGravity({}); },
        [&] { s->speed(); },
        [&] { s->setSpeed(1); },
        [&] { s->speedVar(); },
        [&] { s->setSpeedVar(1); },
        [&] { s->radialAccel(); },
        [&] { s->setRadialAccel(1); },
        [&] { s->radialAccelVar(); },
        [&] { s->setRadialAccelVar(1); },
        [&] { s->tangentialAccel(); },
        [&] { s->setTangentialAccel(1); },
        [&] { s->tangentialAccelVar(); },
        [&] { s->setTangentialAccelVar(1); },
    };
    const std::vector<std::function<void()>> radiusOnly = {
        [&] { s->startRadius(); },        [&] { s->setStartRadius(1); },
        [&] { s->startRadiusVar(); },     [&] { s->setStartRadiusVar(1); },
        [&] { s->endRadius(); },          [&] { s->setEndRadius(1); },
        [&] { s->endRadiusVar(); },       [&] { s->setEndRadiusVar(1); },
        [&] { s->rotatePerSecond(); },    [&] { s->setRotatePerSecond(1); },
        [&] { s->rotatePerSecondVar(); }, [&] { s->setRotatePerSecondVar(1); },
    };
    // A fresh system is in gravity mode, so the radius list is the one that must assert first; the
    // mode change below swaps the roles.
    for (const auto& op : radiusOnly) expectAssertion(op, "Particle Mode should be Radius");
    for (const auto& op : gravityOnly) EXPECT_NO_THROW(op());
    s->setEmitterMode(kCCParticleModeRadius);
    for (const auto& op : gravityOnly) expectAssertion(op, "Particle Mode should be Gravity");
    for (const auto& op : radiusOnly) EXPECT_NO_THROW(op());
}

// --- running from the scheduler ----------------------------------------------

TEST_F(ParticleSystemTest, ScheduledSystemRunsFromTheSchedulerOnceRunning) {
    core::Ref<CCNode> scene = CCNode::node();
    core::Ref<ProbeSystem> s = emitter(10, 10, 100);
    scene->addChild(s.get());
    // The system is scheduled when it joins the scene but stays paused until the scene enters.
    CCScheduler::sharedScheduler()->tick(0.25f);
    EXPECT_EQ(s->postSteps, 0);  // paused while not running
    scene->onEnter();
    CCScheduler::sharedScheduler()->tick(0.25f);
    EXPECT_EQ(s->postSteps, 1);
    // Two births match a single step of 0.25 s; had the paused time been saved up, there would be
    // more.
    EXPECT_EQ(s->particleCount(), 2);
    // The scheduler is shared and holds on to the system, so the test has to take it out again
    // before it ends.
    scene->onExit();
    scene->cleanup();
}

}  // namespace
