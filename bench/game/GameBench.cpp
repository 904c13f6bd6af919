// One gameplay frame of a seeded run standing at 20, 60 and 110 km (the
// start, the second road look, the fourth), on a headless 320 × 480 stage,
// with the car kept from crashing so the traffic keeps flowing:
//
//   Update/KM     the scheduler's tick of one 1/60 s frame: the run's frame
//                 (road, 20 traffic passes, power-ups, achievements), its
//                 actions and the three particle systems
//   Draw/KM       the running scene drawn (visit) and glFinish, the same
//                 frame each time
//   PlainDraw/KM  the baseline: a plain loop drawing the same quads (taken
//                 from the same frame, already in screen space) with the same
//                 textures and blend functions, one glDrawElements per node
//   Frame/KM      update and drawing together
//   PlayToRun     PLAY tapped on the menu to the run's first frame drawn
//                 (glFinish): the gameplay scene built and replacing the
//                 menu, as a player's tap does, with the run's pictures
//                 preloaded behind the splash as the game does
//   PlainReplace  the baseline: a plain scene of as many sprites with the
//                 same textures, frames and places as the run's first frame
//                 made and replacing the menu, its first frame drawn
//
// Update and Frame run 600 frames (ten seconds of play), so the run stays
// near its distance.
//
// Every benchmark also reports "budget%", its time as a share of the 16.7 ms
// a 60 fps frame may take. The GL is Mesa's software rasteriser: run it with
// LP_NUM_THREADS=2 as well (docs/benchmarks.md).
//
// The sides of each row witness their work (bench::witnessWork): the pixels
// their last frame drew other than the clear colour, per frame.
//
// Sections: the run · drawing a frame · the menu to the run
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/GlWitnesses.h"
#include "engine/director/NodeDrawingState.h"
#include "engine/nodes/CCAtlasNode.h"
#include "engine/particles/CCQuadParticleSystem.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/support/EAGLView.h"
#include "engine/testing/SceneStage.h"
#include "engine/textures/CCTextureCache.h"
#include "game/HelloWorld.h"
#include "game/Menu.h"
#include "game/Random.h"
#include "game/Sound.h"
#include "game/testing/SilentSound.h"
#include "platform/core/testing/TempDir.h"

namespace {

constexpr double kBudgetSeconds = 1.0 / 60;
constexpr float kStep = 1.0f / 60;

// --- the run ---

// The process's stage, seam stand-ins and scratch documents folder.
struct World {
    World() {
        setenv("VARNOTREK_DOCUMENTS", documents.path().c_str(), 1);
        game::setSound(&sound);
        game::setFixedSeed(7);
    }
    core::testing::TempDir documents;
    game::testing::SilentSound sound;
    enginetest::SceneStage stage;
};

World& world() {
    static World* w = new World;
    return *w;
}

// An invisibility that never ends: a picked-up one would set its timer back.
void keepImmune(game::HelloWorld* run) {
    game::RunState& s = run->mutableState();
    s.invisibilityFlag = 1, s.iLimit = 1e9f, s.iFlag = 0;
}

game::HelloWorld* gRun = nullptr;

// One frame of the run, still immune.
void tick() {
    keepImmune(gRun);
    CCScheduler::sharedScheduler()->tick(kStep);
}

void drawScene(CCDirector* director);

// `scene` in place of the running one (the first run), drawn once.
void showScene(const core::Ref<CCScene>& scene) {
    CCDirector* director = world().stage.director();
    if (director->runningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    world().stage.frames(1);
}

// A run standing at `km`, a second of traffic later, that cannot crash, its
// frame drawn once untimed: the process's first draw of a scene pays the GL
// driver's one-time set-up (tens of milliseconds), which would otherwise be
// a timed iteration — the only one when the benchmark settles on one
// iteration, as a repetition of a slow first run does.
game::HelloWorld* runAt(int km) {
    CCDirector* director = world().stage.director();
    showScene(game::HelloWorld::scene());
    game::HelloWorld* run = game::HelloWorld::layerOf(director->runningScene());
    if (!run) return nullptr;
    keepImmune(run);
    run->startAt(km);
    world().stage.frames(60);
    gRun = run;
    drawScene(director);
    return run;
}

void reportBudget(benchmark::State& state, std::chrono::steady_clock::duration spent) {
    const double perFrame =
        std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["budget%"] = 100 * perFrame / kBudgetSeconds;
}

// --- drawing a frame ---

void drawScene(CCDirector* director) {
    glClear(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    {
        const NodeDrawingState frame;
        director->runningScene()->visit();
    }
    glPopMatrix();
    glFinish();
}

// The baseline's quads: every textured quad the scene draws, in screen
// space, grouped by node (texture and blend function).
struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
struct Batch {
    GLuint texture;
    ccBlendFunc blend;
    std::vector<Vertex> vertices;  // four per quad: bl, br, tl, tr
};

Vertex vertex(const gfx::AffineTransform& t, float x, float y, ccColor4B c, ccTex2F uv) {
    const gfx::Point p = t.apply(gfx::Point{x, y});
    return {p.x, p.y, c.r, c.g, c.b, c.a, uv.u, uv.v};
}

void addQuad(Batch& batch, const gfx::AffineTransform& t, const ccV3F_C4B_T2F_Quad& q) {
    for (const ccV3F_C4B_T2F* corner : {&q.bl, &q.br, &q.tl, &q.tr})
        batch.vertices.push_back(
            vertex(t, corner->vertices.x, corner->vertices.y, corner->colors, corner->texCoords));
}

ccColor4B bytes(ccColor4F c) {
    const auto b = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void collect(CCNode* node, std::vector<Batch>& batches) {
    if (!node->visible()) return;
    const gfx::AffineTransform t = node->nodeToWorldTransform();
    if (auto* sprite = dynamic_cast<CCSprite*>(node); sprite && sprite->texture()) {
        batches.push_back({sprite->texture()->name(), sprite->blendFunc(), {}});
        addQuad(batches.back(), t, sprite->quad());
    } else if (auto* particles = dynamic_cast<CCQuadParticleSystem*>(node);
               particles && particles->texture()) {
        Batch batch{particles->texture()->name(), particles->blendFunc(), {}};
        for (int i = 0; i < particles->particleCount(); ++i) {
            const ccV2F_C4F_T2F_Quad& q = particles->quads()[i];
            for (const ccV2F_C4F_T2F* c : {&q.bl, &q.br, &q.tl, &q.tr})
                batch.vertices.push_back(
                    vertex(t, c->vertices.x, c->vertices.y, bytes(c->colors), c->texCoords));
        }
        if (!batch.vertices.empty()) batches.push_back(std::move(batch));
    } else if (auto* atlas = dynamic_cast<CCAtlasNode*>(node); atlas && atlas->textureAtlas()) {
        Batch batch{atlas->textureAtlas()->texture()->name(), atlas->blendFunc(), {}};
        for (uint32_t i = 0; i < atlas->textureAtlas()->totalQuads(); ++i)
            addQuad(batch, t, atlas->textureAtlas()->quads()[i]);
        batches.push_back(std::move(batch));
    }
    if (CCArray* children = node->children())
        for (uint32_t i = 0; i < children->count(); ++i)
            collect(static_cast<CCNode*>(children->objectAtIndex(i)), batches);
}

void drawPlain(const std::vector<Batch>& batches, const std::vector<GLushort>& indices) {
    glClear(GL_COLOR_BUFFER_BIT);
    glPushMatrix();  // the director's camera: the quads are in the scene's space
    const NodeDrawingState frame;
    for (const Batch& b : batches) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glBlendFunc(b.blend.src, b.blend.dst);
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &b.vertices[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &b.vertices[0].r);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &b.vertices[0].u);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.vertices.size() / 4 * 6), GL_UNSIGNED_SHORT,
                       indices.data());
    }
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glPopMatrix();
    glFinish();
}

template <class Body>
void measure(benchmark::State& state, Body body) {
    game::HelloWorld* run = runAt(static_cast<int>(state.range(0)));
    if (!run) {
        state.SkipWithError("no gameplay layer: is the game's art in the bundle?");
        return;
    }
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        spent += std::chrono::steady_clock::now() - start;
    }
    reportBudget(state, spent);
    state.counters["km"] = run->state().distance;  // where the run stood at the end
    state.counters["crashed"] = run->state().gameOver;
}

void Update(benchmark::State& state) {
    measure(state, [] { tick(); });
}

void Draw(benchmark::State& state) {
    measure(state, [] { drawScene(world().stage.director()); });  // the same frame, drawn again
    bench::witnessWork(state, bench::pixelsDrawn() * double(state.iterations()));
}

void PlainDraw(benchmark::State& state) {
    game::HelloWorld* run = runAt(static_cast<int>(state.range(0)));
    if (!run) {
        state.SkipWithError("no gameplay layer");
        return;
    }
    std::vector<Batch> batches;
    collect(world().stage.director()->runningScene(), batches);
    size_t most = 0;
    for (const Batch& b : batches) most = std::max(most, b.vertices.size() / 4);
    std::vector<GLushort> indices;
    for (size_t q = 0; q < most; ++q)
        for (int k : {0, 1, 2, 3, 2, 1}) indices.push_back(static_cast<GLushort>(q * 4 + k));
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        drawPlain(batches, indices);
        spent += std::chrono::steady_clock::now() - start;
    }
    size_t quads = 0;
    for (const Batch& b : batches) quads += b.vertices.size() / 4;
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["batches"] = static_cast<double>(batches.size());
    reportBudget(state, spent);
    bench::witnessWork(state, bench::pixelsDrawn() * double(state.iterations()));
}

// --- the menu to the run ---

// A new menu, drawn once, once the loader threads have finished what the
// splash asked of them.
void showMenu() {
    showScene(game::Menu::scene());
    world().stage.frames(1);  // a splash's first tick starts its preloading
    CCTextureCache::waitForLoaderThreads();
}

// Where the menu's PLAY button is, in screen points.
constexpr float kPlayX = 185, kPlayY = 210;

// The process's first menu shows the splash, which starts the preloading;
// the menus after it show the buttons.
void showMenuAfterTheSplash() {
    game::Menu::setSplashShown(false);
    showMenu();
    showMenu();
}

// Times `replace` (which makes a new scene replace the menu) and the first
// frame after it, finished; the menu comes back untimed, so the scene left
// behind is released outside the timing too.
template <class Replace>
void timeReplacements(benchmark::State& state, Replace replace) {
    for (auto _ : state) {
        state.PauseTiming();
        showMenu();
        state.ResumeTiming();
        replace();
        world().stage.frames(1);
        glFinish();
    }
    bench::witnessWork(state,
                       bench::pixelsPresented(*world().stage.view()->layer()) * double(state.iterations()));
}

void PlayToRun(benchmark::State& state) {
    showMenuAfterTheSplash();
    timeReplacements(state, [] { world().stage.tap(kPlayX, kPlayY); });
    if (!game::HelloWorld::layerOf(world().stage.director()->runningScene()))
        state.SkipWithError("PLAY did not start a run: is the game's art in the bundle?");
}

// One plain sprite for each textured sprite of the run's first frame.
struct PlainSprite {
    core::Ref<CCTexture2D> texture;
    gfx::Rect rect;
    gfx::Point at;  // in the scene
    gfx::Point anchor;
    float scaleX, scaleY, rotation;
    uint8_t opacity;
};

void collectSprites(CCNode* node, std::vector<PlainSprite>& sprites) {
    if (auto* sprite = dynamic_cast<CCSprite*>(node); sprite && sprite->texture())
        sprites.push_back({core::Ref<CCTexture2D>(sprite->texture()), sprite->textureRect(),
                           node->parent()->convertToWorldSpace(node->position()), sprite->anchorPoint(),
                           sprite->scaleX(), sprite->scaleY(), sprite->rotation(), sprite->opacity()});
    if (CCArray* children = node->children())
        for (uint32_t i = 0; i < children->count(); ++i)
            collectSprites(static_cast<CCNode*>(children->objectAtIndex(i)), sprites);
}

void PlainReplace(benchmark::State& state) {
    showMenuAfterTheSplash();
    world().stage.tap(kPlayX, kPlayY);
    world().stage.frames(1);
    std::vector<PlainSprite> sprites;
    collectSprites(world().stage.director()->runningScene(), sprites);
    if (sprites.empty()) {
        state.SkipWithError("PLAY did not start a run: is the game's art in the bundle?");
        return;
    }
    timeReplacements(state, [&sprites] {
        core::Ref<CCScene> scene = CCScene::node();
        for (const PlainSprite& p : sprites) {
            core::Ref<CCSprite> sprite = CCSprite::spriteWithTexture(p.texture.get(), p.rect);
            sprite->setPosition(p.at);
            sprite->setAnchorPoint(p.anchor);
            sprite->setScaleX(p.scaleX);
            sprite->setScaleY(p.scaleY);
            sprite->setRotation(p.rotation);
            sprite->setOpacity(p.opacity);
            scene->addChild(sprite);
        }
        world().stage.director()->replaceScene(scene);
    });
    state.counters["sprites"] = static_cast<double>(sprites.size());
}

void Frame(benchmark::State& state) {
    measure(state, [] {
        tick();
        drawScene(world().stage.director());
    });
}

}  // namespace

// Ten seconds of play each (600 frames), so the run stays near its distance.
BENCHMARK(Update)->Arg(20)->Arg(60)->Arg(110)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Draw)->Arg(20)->Arg(60)->Arg(110)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainDraw)->Arg(20)->Arg(60)->Arg(110)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlayToRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainReplace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Frame)->Arg(20)->Arg(60)->Arg(110)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    std::vector<bench::Row> rows;
    for (const char* km : {"20", "60", "110"}) {
        rows.push_back({std::string("drawing at ") + km + " km", std::string("Draw/") + km,
                        std::string("PlainDraw/") + km});
    }
    rows.push_back({"menu to the run", "PlayToRun", "PlainReplace"});
    return bench::runWithRatios(
        argc, argv, rows,
        "Update, Draw and Frame also give budget%: the share of the 16.7 ms of a 60 fps frame.");
}
