#pragma once
// Shared set-up of the particle and ribbon suites: the sprite suites' GL
// fixture (offscreen ES 1.1 context in the engine's drawing state, a bundle
// folder), plus "fire.png" in that folder, a fixed window size for the
// presets, a fresh scheduler, and a probe emitter recording its hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/director/DirectorInterface.h"
#include "engine/particles/CCParticleSystem.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/support/CGPointExtension.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/Log.h"

namespace particletest {

// A 320 × 480 window for nodes that ask the director.
class FixedWindow final : public engine::DirectorInterface {
public:
    gfx::Size winSize() override { return gfx::Size{320, 480}; }
    gfx::Point convertToGL(gfx::Point p) override { return p; }
    gfx::Point convertToUI(gfx::Point p) override { return p; }
    static engine::DirectorInterface* provide() {
        static FixedWindow window;
        return &window;
    }
};

class GLTest : public spritetest::GLTest {
protected:
    void SetUp() override {
        spritetest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        assets::writeFile(file("fire.png"),
                          assets::encodePng(assets::solid(32, 32, {255, 255, 255, 255}), 32, 32));
        previousWindow_ = engine::DirectorInterface::setProvider(&FixedWindow::provide);
        srandom(1234);
    }
    void TearDown() override {
        engine::DirectorInterface::setProvider(previousWindow_);
        CCScheduler::purgeSharedScheduler();
        spritetest::GLTest::TearDown();
    }

    engine::DirectorInterface::Provider previousWindow_ = nullptr;
};

// One hook call.
struct HookCall {
    int slot;
    gfx::Point position;
    sCCParticle particle;
};

// The bare emitter with its hooks recorded.
class ProbeSystem : public CCParticleSystem {
public:
    static core::Ref<ProbeSystem> withCapacity(int count) {
        return makeWithTotalParticles<ProbeSystem>(count);
    }
    static core::Ref<ProbeSystem> withFile(const std::string& file) {
        return makeWithFile<ProbeSystem>(file);
    }

    void updateQuadWithParticle(sCCParticle* p, gfx::Point position) override {
        calls.push_back(HookCall{particleIdx(), position, *p});
    }
    void postStep() override { ++postSteps; }

    std::vector<HookCall> calls;
    int postSteps = 0;

protected:
    friend class CCParticleSystem;
    ProbeSystem() = default;
};

}  // namespace particletest
