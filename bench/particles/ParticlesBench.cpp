// Particle emitters in steady state in a 320 × 480 offscreen view, one frame
// per iteration (update at 60 frames per second, draw, glFinish so the
// rasteriser's work is counted):
//
//   Quad/P    the preset P as it ships: quads, one indexed draw call
//   Point/P   the same emitter values on the point-sprite renderer
//   Plain/P   the baseline: a plain loop over the same number of particle
//             records (gravity, colour and size steps, dead ones re-born at
//             once), writing two triangles per particle into one client
//             array drawn with one glDrawArrays
//
// P is 0 fire (250 particles), 1 meteor (150), 2 fireworks (1,500). The
// closing table gives µs per frame and the ratios Quad/Plain and Point/Plain.
// Each side witnesses its work (bench::witnessWork): the pixels its last
// frame drew, per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/GlWitnesses.h"
#include "engine/director/DirectorInterface.h"
#include "engine/particles/CCParticleExamples.h"
#include "engine/particles/CCPointParticleSystem.h"
#include "engine/testing/DrawingState.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Bundle.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gl/testing/OffscreenContext.h"

namespace {

constexpr int kWidth = 320, kHeight = 480;
constexpr float kStep = 1 / 60.0f;
const char* const kNames[] = {"fire", "meteor", "fireworks"};

class FixedWindow final : public engine::DirectorInterface {
public:
    gfx::Size winSize() override { return gfx::Size{kWidth, kHeight}; }
    gfx::Point convertToGL(gfx::Point p) override { return p; }
    gfx::Point convertToUI(gfx::Point p) override { return p; }
    static engine::DirectorInterface* provide() {
        static FixedWindow window;
        return &window;
    }
};

// A 32 × 32 white disc whose alpha falls off from the centre.
assets::Bytes discPng() {
    const assets::Bytes rgba = assets::pattern(32, 32, [](int x, int y) {
        const float dx = (static_cast<float>(x) - 15.5f) / 16, dy = (static_cast<float>(y) - 15.5f) / 16,
                    d = dx * dx + dy * dy;
        return assets::Rgba{255, 255, 255, uint8_t(d < 1 ? 255 * (1 - d) : 0)};
    });
    return assets::encodePng(rgba, 32, 32);
}

// One GL context for the whole run, in the engine's drawing state, with
// "fire.png" (a soft white disc) in the bundle and the window size set.
gl::testing::OffscreenContext& context() {
    static gl::testing::OffscreenContext* gl = [] {
        auto* c = new gl::testing::OffscreenContext(kWidth, kHeight);
        c->bind();
        c->loadOrtho2D();
        testassets::setEngineDrawingState();
        static core::testing::TempDir dir;
        assets::writeFile(dir.file("fire.png"), discPng());
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
        engine::DirectorInterface::setProvider(&FixedWindow::provide);
        srandom(1);
        return c;
    }();
    return *gl;
}

core::Ref<CCParticlePreset> makePreset(int which) {
    switch (which) {
        case 0:
            return core::Ref<CCParticlePreset>(CCParticleFire::node().get());
        case 1:
            return core::Ref<CCParticlePreset>(CCParticleMeteor::node().get());
        default:
            return core::Ref<CCParticlePreset>(CCParticleFireworks::node().get());
    }
}

// The preset's values on the point renderer (sizes clamped to its 64-point limit).
core::Ref<CCPointParticleSystem> makePointCopy(const CCParticlePreset* preset) {
    const CCParticlePresetValues& v = preset->presetValues();
    core::Ref<CCPointParticleSystem> s = CCPointParticleSystem::particleWithTotalParticles(v.count);
    s->setDuration(preset->duration());
    s->setGravity(preset->gravity());
    s->setSpeed(preset->speed());
    s->setSpeedVar(preset->speedVar());
    s->setRadialAccel(preset->radialAccel());
    s->setRadialAccelVar(preset->radialAccelVar());
    s->setTangentialAccel(preset->tangentialAccel());
    s->setTangentialAccelVar(preset->tangentialAccelVar());
    s->setAngle(preset->angle());
    s->setAngleVar(preset->angleVar());
    s->setPosition(preset->position());
    s->setPosVar(preset->posVar());
    s->setLife(preset->life());
    s->setLifeVar(preset->lifeVar());
    s->setStartSize(std::min(preset->startSize(), 64.0f));
    s->setStartSizeVar(preset->startSizeVar());
    s->setEndSize(kCCParticleStartSizeEqualToEndSize);
    s->setEmissionRate(preset->emissionRate());
    s->setStartColor(preset->startColor());
    s->setStartColorVar(preset->startColorVar());
    s->setEndColor(preset->endColor());
    s->setEndColorVar(preset->endColorVar());
    s->setTexture(preset->texture());
    s->setBlendFunc(preset->blendFunc());
    return s;
}

void frames(CCParticleSystem* s, benchmark::State& state) {
    for (int i = 0; i < 300; ++i) s->update(kStep);  // steady state
    for (auto _ : state) {
        s->update(kStep);
        glClear(GL_COLOR_BUFFER_BIT);
        s->visit();
        glFinish();
    }
    state.counters["particles"] = s->particleCount();
    bench::witnessWork(state, bench::pixelsDrawn() * double(state.iterations()));
}

void BM_Quad(benchmark::State& state) {
    context();
    core::Ref<CCParticlePreset> s = makePreset(int(state.range(0)));
    frames(s.get(), state);
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Point(benchmark::State& state) {
    context();
    core::Ref<CCParticlePreset> preset = makePreset(int(state.range(0)));
    core::Ref<CCPointParticleSystem> s = makePointCopy(preset.get());
    frames(s.get(), state);
    state.SetLabel(kNames[state.range(0)]);
}

// The baseline's particle record and vertex.
struct PlainParticle {
    float x, y, dx, dy, r, g, b, a, dr, dg, db, da, size, ttl;
};
struct PlainVertex {
    float x, y, r, g, b, a, u, v;
};

float draw1() {
    return float(random()) / 1073741824.0f - 1.0f;
}

void born(PlainParticle& p, const CCParticlePreset* s) {
    p.ttl = std::max(0.0f, s->life() + s->lifeVar() * draw1());
    p.x = s->posVar().x * draw1();
    p.y = s->posVar().y * draw1();
    const ccColor4F c = s->startColor(), e = s->endColor();
    p.r = c.r, p.g = c.g, p.b = c.b, p.a = c.a;
    p.dr = (e.r - c.r) / p.ttl, p.dg = (e.g - c.g) / p.ttl, p.db = (e.b - c.b) / p.ttl,
    p.da = (e.a - c.a) / p.ttl;
    p.size = std::max(0.0f, s->startSize() + s->startSizeVar() * draw1());
    const float angle = (s->angle() + s->angleVar() * draw1()) * 0.017453292f;
    const float speed = s->speed() + s->speedVar() * draw1();
    p.dx = std::cos(angle) * speed, p.dy = std::sin(angle) * speed;
}

void BM_Plain(benchmark::State& state) {
    context();
    core::Ref<CCParticlePreset> preset = makePreset(int(state.range(0)));
    const int n = preset->totalParticles();
    std::vector<PlainParticle> particles(static_cast<size_t>(n));
    for (PlainParticle& p : particles) {
        born(p, preset.get());
        p.ttl *= float(random()) / 2147483648.0f;  // staggered, as in steady state
    }
    std::vector<PlainVertex> vertices(size_t(n) * 6);
    const gfx::Point gravity = preset->gravity(), origin = preset->position();
    const ccBlendFunc blend = preset->blendFunc();
    auto step = [&] {
        for (int i = 0; i < n; ++i) {
            PlainParticle& p = particles[size_t(i)];
            p.ttl -= kStep;
            if (p.ttl <= 0) born(p, preset.get());
            p.dx += gravity.x * kStep, p.dy += gravity.y * kStep;
            p.x += p.dx * kStep, p.y += p.dy * kStep;
            p.r += p.dr * kStep, p.g += p.dg * kStep, p.b += p.db * kStep, p.a += p.da * kStep;
            const float h = p.size / 2, x = p.x + origin.x, y = p.y + origin.y;
            const PlainVertex bl{x - h, y - h, p.r, p.g, p.b, p.a, 0, 1},
                br{x + h, y - h, p.r, p.g, p.b, p.a, 1, 1}, tl{x - h, y + h, p.r, p.g, p.b, p.a, 0, 0},
                tr{x + h, y + h, p.r, p.g, p.b, p.a, 1, 0};
            PlainVertex* v = &vertices[size_t(i) * 6];
            v[0] = bl, v[1] = br, v[2] = tl, v[3] = tr, v[4] = tl, v[5] = br;
        }
    };
    for (int i = 0; i < 300; ++i) step();  // steady state, as the emitters are
    for (auto _ : state) {
        step();
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, preset->texture()->name());
        glBlendFunc(blend.src, blend.dst);
        glVertexPointer(2, GL_FLOAT, sizeof(PlainVertex), &vertices[0].x);
        glColorPointer(4, GL_FLOAT, sizeof(PlainVertex), &vertices[0].r);
        glTexCoordPointer(2, GL_FLOAT, sizeof(PlainVertex), &vertices[0].u);
        glDrawArrays(GL_TRIANGLES, 0, n * 6);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glFinish();
    }
    state.counters["particles"] = n;
    bench::witnessWork(state, bench::pixelsDrawn() * double(state.iterations()));
    state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_Quad)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Point)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Plain)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    std::vector<bench::Row> rows;
    for (int i = 0; i < 3; ++i) {
        const std::string arg = "/" + std::to_string(i);
        rows.push_back(
            {std::string(kNames[i]) + ", quads (a/c)", "BM_Quad" + arg, "BM_Plain" + arg, bench::kOwnUnits});
        rows.push_back({std::string(kNames[i]) + ", point sprites (b/c)", "BM_Point" + arg, "BM_Plain" + arg,
                        bench::kOwnUnits});
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    const std::string note =
        std::string("per frame, update + draw; LP_NUM_THREADS=") + (threads ? threads : "default");
    return bench::runWithRatios(argc, argv, rows, note.c_str());
}
