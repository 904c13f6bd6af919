// Emitter property lists: every key reaches its property, both emitter
// modes, textures by name and embedded (Base64 of gzip or zlib of a PNG,
// with or without a file name), and each rejected file's assertion.
#include <string>

#include "engine/particles/CCPointParticleSystem.h"
#include "engine/particles/CCQuadParticleSystem.h"
#include "engine/testing/ParticleTestSupport.h"
#include "platform/core/PropertyList.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using core::testing::expectAssertion;
using particletest::ProbeSystem;

// Each test takes the valid dictionary from gravityEmitter(), changes the keys under test, saves
// it with write() and loads the file by bare name through a particle system's factory. Expected
// values therefore mirror the numbers in that dictionary, so a change there must be carried into
// the tests. The shared texture cache and the shared scheduler are the state that outlives a
// single load within a test, which is why names and order matter in the looped cases.
class EmitterFileTest : public particletest::GLTest {
protected:
    // A gravity-mode emitter of 50 particles with a distinct value per key.
    static core::Value::Dictionary gravityEmitter() {
        // Related keys differ from each other, so reading green for red, or a variance for its
        // value, breaks an expectation. Two entries also work together: 50 particles over a
        // lifespan of 2 give the emission rate of 25 checked below.
        return core::Value::Dictionary{
            {"maxParticles", 50},
            {"angle", 45.0},
            {"angleVariance", 5.0},
            {"duration", -1.0},
            {"blendFuncSource", 770},
            {"blendFuncDestination", 1},
            {"startColorRed", 0.1},
            {"startColorGreen", 0.2},
            {"startColorBlue", 0.3},
            {"startColorAlpha", 0.4},
            {"startColorVarianceRed", 0.01},
            {"startColorVarianceGreen", 0.02},
            {"startColorVarianceBlue", 0.03},
            {"startColorVarianceAlpha", 0.04},
            {"finishColorRed", 0.5},
            {"finishColorGreen", 0.6},
            {"finishColorBlue", 0.7},
            {"finishColorAlpha", 0.8},
            {"finishColorVarianceRed", 0.05},
            {"finishColorVarianceGreen", 0.06},
            {"finishColorVarianceBlue", 0.07},
            {"finishColorVarianceAlpha", 0.08},
            {"startParticleSize", 20.0},
            {"startParticleSizeVariance", 2.0},
            {"finishParticleSize", 10.0},
            {"finishParticleSizeVariance", 1.0},
            {"sourcePositionx", 160.0},
            {"sourcePositiony", "240"},  // strings read by their leading number
            {"sourcePositionVariancex", 7.0},
            {"sourcePositionVariancey", 8.0},
            {"emitterType", 0},
            {"gravityx", 1.5},
            {"gravityy", -2.5},
            {"speed", 100.0},
            {"speedVariance", 10.0},
            {"radialAcceleration", 3.0},
            {"radialAccelVariance", 0.3},
            {"tangentialAcceleration", 4.0},
            {"tangentialAccelVariance", 0.4},
            {"particleLifespan", 2.0},
            {"particleLifespanVariance", 0.5},
            {"textureFileName", "fire.png"},
        };
    }
    // Returns the bare name rather than the full path, because the tests hand it straight to the
    // loader. Loops pass the same name for each case, so a new file takes the place of the one
    // before.
    std::string write(const std::string& name, const core::Value::Dictionary& d) {
        core::Error error;
        // EXPECT rather than ASSERT, since the fatal gtest macros return without a value and do
        // not compile in a function that returns a string.
        EXPECT_TRUE(
            core::writePropertyListFile(core::Value(d), file(name), core::PropertyListFormat::XML, &error))
            << error.message;
        return name;
    }
    // A 4 × 2 PNG, deflated as gzip or zlib, in Base64.
    static std::string embeddedPng(bool gzip) {
        const assets::Bytes png = assets::encodePng(assets::solid(4, 2, {255, 0, 0, 255}), 4, 2);
        // Compression comes first and Base64 last, so the loader has to undo them in the opposite
        // order: decode, inflate, then read the PNG.
        return assets::base64Encode(assets::deflateBytes(png, gzip));
    }
};

TEST_F(EmitterFileTest, GravityEmitterReadsEveryKey) {
    core::Ref<ProbeSystem> s = ProbeSystem::withFile(write("gravity.plist", gravityEmitter()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalParticles(), 50);
    EXPECT_FLOAT_EQ(s->angle(), 45);
    EXPECT_FLOAT_EQ(s->angleVar(), 5);
    EXPECT_FLOAT_EQ(s->duration(), -1);
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_EQ(s->startColor(), ccc4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(s->startColorVar(), ccc4f(0.01f, 0.02f, 0.03f, 0.04f));
    EXPECT_EQ(s->endColor(), ccc4f(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(s->endColorVar(), ccc4f(0.05f, 0.06f, 0.07f, 0.08f));
    EXPECT_FLOAT_EQ(s->startSize(), 20);
    EXPECT_FLOAT_EQ(s->startSizeVar(), 2);
    EXPECT_FLOAT_EQ(s->endSize(), 10);
    EXPECT_FLOAT_EQ(s->endSizeVar(), 1);
    EXPECT_EQ(s->position(), ccp(160, 240));
    // The source position belongs to the node's position; the centre of gravity has to stay at
    // zero, or the offset would be applied twice.
    EXPECT_EQ(s->centerOfGravity(), ccp(0, 0));
    EXPECT_EQ(s->posVar(), ccp(7, 8));
    EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
    EXPECT_EQ(s->gravity(), ccp(1.5f, -2.5f));
    EXPECT_FLOAT_EQ(s->speed(), 100);
    EXPECT_FLOAT_EQ(s->speedVar(), 10);
    EXPECT_FLOAT_EQ(s->radialAccel(), 3);
    EXPECT_FLOAT_EQ(s->radialAccelVar(), 0.3f);
    EXPECT_FLOAT_EQ(s->tangentialAccel(), 4);
    EXPECT_FLOAT_EQ(s->tangentialAccelVar(), 0.4f);
    EXPECT_FLOAT_EQ(s->life(), 2);
    EXPECT_FLOAT_EQ(s->lifeVar(), 0.5f);
    // No key holds the rate. It is derived as maxParticles / particleLifespan, here 50 / 2 = 25
    // per second.
    EXPECT_FLOAT_EQ(s->emissionRate(), 25);
    EXPECT_EQ(s->startSpin(), 0);
    ASSERT_NE(s->texture(), nullptr);
    // Comparing pointers shows that the texture came through the shared cache under the name in
    // the file, not as a private copy.
    EXPECT_EQ(s->texture(), CCTextureCache::sharedTextureCache()->textureForKey("fire.png").get());
    s->update(0.1f);
    // At 25 per second a particle costs 0.04 s, so a step of 0.1 s pays for two and leaves 0.02.
    // Lifespans of 2 ± 0.5 s mean none has died.
    EXPECT_EQ(s->particleCount(), 2);
}

TEST_F(EmitterFileTest, RadiusEmitterReadsItsKeys) {
    core::Value::Dictionary d = gravityEmitter();
    // The gravity keys stay in the dictionary. Gravity properties assert in radius mode, so the
    // loader has to pick the group to apply from emitterType and ignore the other.
    d.set("emitterType", 1);
    d.set("maxRadius", 100.0);
    d.set("maxRadiusVariance", 10.0);
    d.set("minRadius", 5.0);
    d.set("rotatePerSecond", 30.0);
    d.set("rotatePerSecondVariance", 3.0);
    core::Ref<ProbeSystem> s = ProbeSystem::withFile(write("radius.plist", d));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->emitterMode(), kCCParticleModeRadius);
    // maxRadius is the start and minRadius the end, so these particles travel inwards from 100 to
    // 5.
    EXPECT_FLOAT_EQ(s->startRadius(), 100);
    EXPECT_FLOAT_EQ(s->startRadiusVar(), 10);
    EXPECT_FLOAT_EQ(s->endRadius(), 5);
    // The dictionary has no variance for the minimum radius, so the end radius variance is
    // expected to be 0.
    EXPECT_FLOAT_EQ(s->endRadiusVar(), 0);
    EXPECT_FLOAT_EQ(s->rotatePerSecond(), 30);
    EXPECT_FLOAT_EQ(s->rotatePerSecondVar(), 3);
}

TEST_F(EmitterFileTest, EmbeddedTextureLoadsWithOrWithoutAFileName) {
    // The two cases that name a file log its failed lookup. The third has no name to look up, so
    // no third message is declared.
    core::testing::expectLog("'embedded.png' (named in");
    core::testing::expectLog("'embedded-zlib.png' (named in");
    struct Case {
        const char* name;
        const char* textureFileName;  // null: the key is absent
        bool gzip;
    };
    // The named cases use different names because the texture cache is shared: with one name, the
    // zlib case could be served the texture that the gzip case left behind.
    const Case cases[] = {
        {"gzip, unknown file name", "embedded.png", true},
        {"zlib, unknown file name", "embedded-zlib.png", false},
        {"no file name", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Value::Dictionary d = gravityEmitter();
        // The baseline names fire.png, which exists and could supply the texture without the
        // embedded data being read at all.
        d.erase("textureFileName");
        if (c.textureFileName) d.set("textureFileName", c.textureFileName);
        d.set("textureImageData", embeddedPng(c.gzip));
        core::Ref<CCQuadParticleSystem> s =
            CCQuadParticleSystem::particleWithFile(write("embedded.plist", d));
        ASSERT_TRUE(s);
        ASSERT_NE(s->texture(), nullptr);
        EXPECT_EQ(s->texture()->contentSize(), (gfx::Size{4, 2}));
        if (c.textureFileName) {
            // The embedded image is registered in the cache under the name given in the file,
            // although no file of that name exists.
            EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(c.textureFileName).get(),
                      s->texture());
        }
    }
}

TEST_F(EmitterFileTest, RejectedFilesAssertAndLeaveNothingScheduled) {
    core::testing::expectLog("'missing.png' (named in");
    core::testing::expectLog("not a PNG, JPEG or GIF image");
    struct Case {
        const char* name;
        std::function<void(core::Value::Dictionary&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"emitter type", [](core::Value::Dictionary& d) { d.set("emitterType", 2); },
         "Invalid emitterType in config file"},
        {"no texture at all", [](core::Value::Dictionary& d) { d.set("textureFileName", "missing.png"); },
         "CCParticleSystem: error loading the texture"},
        {"no texture name nor data", [](core::Value::Dictionary& d) { d.erase("textureFileName"); },
         "CCParticleSystem: error loading the texture"},
        {"bad Base64",
         [](core::Value::Dictionary& d) {
             // The name has to fail for the embedded data to matter; fire.png from the baseline
             // could satisfy the loader first.
             d.set("textureFileName", "missing.png");
             d.set("textureImageData", "====");
         },
         "CCParticleSystem: error decoding textureImageData"},
        {"not compressed",
         [](core::Value::Dictionary& d) {
             d.set("textureFileName", "missing.png");
             // Valid Base64 of plain bytes: decoding succeeds and inflating fails, which separates
             // this message from the one for bad Base64.
             d.set("textureImageData", assets::base64Encode(assets::Bytes{'n', 'o', 't', ' ', 'g', 'z'}));
         },
         "CCParticleSystem: error ungzipping textureImageData"},
        {"not an image",
         [](core::Value::Dictionary& d) {
             d.set("textureFileName", "missing.png");
             // Three bytes in a proper gzip wrapper pass both decoding and inflating, so the
             // failure comes from the image reader and ends in the same message as having no
             // texture.
             d.set("textureImageData",
                   assets::base64Encode(assets::deflateBytes(assets::Bytes{1, 2, 3}, true)));
         },
         "CCParticleSystem: error loading the texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dictionary for each case keeps one edit from leaking into the next.
        core::Value::Dictionary d = gravityEmitter();
        c.edit(d);
        const std::string name = write("rejected.plist", d);
        expectAssertion([&] { ProbeSystem::withFile(name); }, c.message);
        // Nothing of the rejected emitter stays with the scheduler.
        CCScheduler::sharedScheduler()->tick(0.1f);
    }
    expectAssertion([] { ProbeSystem::withFile("absent.plist"); }, "Particles: file not found");
    // This file exists but is no property list; the loader reports it with the same message as an
    // absent file.
    assets::writeFile(file("garbage.plist"), assets::Bytes{'x', 'y'});
    expectAssertion([] { ProbeSystem::withFile("garbage.plist"); }, "Particles: file not found");
}

TEST_F(EmitterFileTest, MissingNumbersReadAsZero) {
    // The lifespan is kept because the rate is divided by it: 3 / 1 = 3. The remaining numbers are
    // left out on purpose.
    core::Value::Dictionary d{
        {"maxParticles", 3}, {"textureFileName", "fire.png"}, {"particleLifespan", 1.0}};
    core::Ref<CCPointParticleSystem> s = CCPointParticleSystem::particleWithFile(write("sparse.plist", d));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalParticles(), 3);
    EXPECT_EQ(s->duration(), 0);
    // Absent blend factors are taken as 0 and 0 and are not replaced by the default blend
    // function, even though a texture is loaded.
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{0, 0}));
    // An absent emitterType reads as 0, which is the gravity mode.
    EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
    EXPECT_EQ(s->speed(), 0);
    EXPECT_FLOAT_EQ(s->emissionRate(), 3);
}

}  // namespace
