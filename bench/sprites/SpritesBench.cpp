// N moving, tinted, alpha-blended 26 × 37 sprites bouncing in a 320 × 480
// offscreen view, one frame per iteration (positions moved, everything drawn,
// glFinish so the rasteriser's work is counted):
//
//   Sheet/N   one sprite sheet: every sprite is dirty every frame, the sheet
//             recomputes the quads and draws them in one call
//   Self/N    the same sprites drawing themselves, one draw call each
//   Plain/N   the baseline: a plain GLES 1.1 loop that moves the same
//             positions, writes the same quads into one client array and
//             draws them with one glDrawElements
//
// The closing table gives ms per frame and the ratios Sheet/Plain and
// Self/Plain. The GL is Mesa's software rasteriser: run it also with
// LP_NUM_THREADS=2 to see the ratios with fewer rasteriser threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/GlWitnesses.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteSheet.h"
#include "engine/testing/DrawingState.h"
#include "engine/textures/CCTexture2D.h"
#include "platform/gl/testing/OffscreenContext.h"

namespace {

constexpr int kWidth = 320, kHeight = 480;
constexpr int kSpriteW = 26, kSpriteH = 37;

// One GL context for the whole run, in the engine's drawing state.
gl::testing::OffscreenContext& context() {
    static gl::testing::OffscreenContext* gl = [] {
        auto* c = new gl::testing::OffscreenContext(kWidth, kHeight);
        c->bind();
        c->loadOrtho2D();
        testassets::setEngineDrawingState();
        return c;
    }();
    return *gl;
}

// A soft-edged disc with straight alpha, 26 × 37 in a 32 × 64 texture.
core::Ref<CCTexture2D> spriteTexture() {
    std::vector<uint8_t> texels(32 * 64 * 4, 0);
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kSpriteW; ++x) {
            const float dx = (static_cast<float>(x) - 12.5f) / 13, dy = static_cast<float>(y - 18) / 18.5f;
            const float d = dx * dx + dy * dy;
            uint8_t* p = &texels[(size_t(y) * 32 + x) * 4];
            p[0] = 255, p[1] = uint8_t(128 + x * 4), p[2] = uint8_t(y * 6),
            p[3] = uint8_t(d < 1 ? 255 * (1 - d) : 0);
        }
    return CCTexture2D::textureWithData(texels.data(), CCTexture2DPixelFormat::RGBA8888, 32, 64,
                                        gfx::Size{kSpriteW, kSpriteH});
}

// Positions, velocities and tints, the same for every variant.
struct Swarm {
    struct Body {
        float x, y, vx, vy;
        uint8_t r, g, b;
    };
    explicit Swarm(int n) {
        srand(7);
        for (int i = 0; i < n; ++i)
            bodies.push_back({float(rand() % kWidth), float(rand() % kHeight), float(rand() % 200 - 100) / 50,
                              float(rand() % 200 - 100) / 50, uint8_t(rand() % 256), uint8_t(rand() % 256),
                              uint8_t(128 + rand() % 128)});
    }
    void step() {
        for (Body& b : bodies) {
            b.x += b.vx, b.y += b.vy;
            if (b.x < 0 || b.x > kWidth) b.vx = -b.vx;
            if (b.y < 0 || b.y > kHeight) b.vy = -b.vy;
        }
    }
    std::vector<Body> bodies;
};

// Each frame starts clear and is finished (glFinish), so the rasteriser's
// work is in its time.
void startFrame() {
    glClear(GL_COLOR_BUFFER_BIT);
}

void finishFrame() {
    glFinish();
}

// The witness (bench::witnessWork): the pixels one frame of the swarm one
// step from its start draws, drawn by `drawFrame` after the timed loop, per
// frame. The same frame for every variant: the timed loop's last frame
// would show the swarm after as many steps as the variant ran iterations,
// which differ between the sides of a row, and so would the pixels where
// the sprites overlap.
template <class DrawFrame>
void witnessPixelsDrawn(benchmark::State& state, DrawFrame drawFrame) {
    Swarm witness(int(state.range(0)));
    witness.step();
    startFrame();
    drawFrame(witness);
    finishFrame();
    bench::witnessWork(state, bench::pixelsDrawn() * double(state.iterations()));
}

// Moves and draws sprites made by `make` (one per body, tinted) under `root`.
template <class Make>
void runSprites(benchmark::State& state, CCNode* root, Make make) {
    Swarm swarm(int(state.range(0)));
    std::vector<CCSprite*> sprites;
    for (const Swarm::Body& b : swarm.bodies) {
        core::Ref<CCSprite> s = make();
        s->setColor(ccc3(b.r, b.g, b.b));
        root->addChild(s);
        sprites.push_back(s.get());
    }
    const auto drawFrame = [&](const Swarm& at) {
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition({at.bodies[i].x, at.bodies[i].y});
        root->visit();
    };
    for (auto _ : state) {
        startFrame();
        swarm.step();
        drawFrame(swarm);
        finishFrame();
    }
    witnessPixelsDrawn(state, drawFrame);
}

void BM_Sheet(benchmark::State& state) {
    context();
    core::Ref<CCTexture2D> texture = spriteTexture();
    core::Ref<CCSpriteSheet> sheet =
        CCSpriteSheet::spriteSheetWithTexture(texture.get(), uint32_t(state.range(0)));
    runSprites(state, sheet.get(),
               [&] { return sheet->createSpriteWithRect(gfx::makeRect(0, 0, kSpriteW, kSpriteH)); });
}

void BM_Self(benchmark::State& state) {
    context();
    core::Ref<CCTexture2D> texture = spriteTexture();
    core::Ref<CCNode> root = CCNode::node();
    runSprites(state, root.get(), [&] { return CCSprite::spriteWithTexture(texture.get()); });
}

// The baseline: the same quads from one client array, one glDrawElements.
void BM_Plain(benchmark::State& state) {
    context();
    core::Ref<CCTexture2D> texture = spriteTexture();
    Swarm swarm(int(state.range(0)));
    const size_t n = swarm.bodies.size();
    struct Vertex {
        float x, y, z;
        uint8_t r, g, b, a;
        float u, v;
    };
    std::vector<Vertex> vertices(n * 4);
    std::vector<GLushort> indices(n * 6);
    const float u1 = kSpriteW / 32.f, v1 = kSpriteH / 64.f;
    for (size_t i = 0; i < n; ++i) {
        const Swarm::Body& b = swarm.bodies[i];
        const float tex[4][2] = {{0, 0}, {0, v1}, {u1, 0}, {u1, v1}};  // tl, bl, tr, br
        for (int k = 0; k < 4; ++k) vertices[i * 4 + k] = {0, 0, 0, b.r, b.g, b.b, 255, tex[k][0], tex[k][1]};
        const GLushort base = GLushort(i * 4);
        const GLushort quad[6] = {base,
                                  GLushort(base + 1),
                                  GLushort(base + 2),
                                  GLushort(base + 3),
                                  GLushort(base + 2),
                                  GLushort(base + 1)};
        std::copy(quad, quad + 6, &indices[i * 6]);
    }
    const float hw = kSpriteW / 2.f, hh = kSpriteH / 2.f;
    const auto drawFrame = [&](const Swarm& at) {
        for (size_t i = 0; i < n; ++i) {
            const Swarm::Body& b = at.bodies[i];
            Vertex* q = &vertices[i * 4];
            q[0].x = b.x - hw, q[0].y = b.y + hh;
            q[1].x = b.x - hw, q[1].y = b.y - hh;
            q[2].x = b.x + hw, q[2].y = b.y + hh;
            q[3].x = b.x + hw, q[3].y = b.y - hh;
        }
        glPushMatrix();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, texture->name());
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].r);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].u);
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, indices.data());
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glPopMatrix();
    };
    for (auto _ : state) {
        startFrame();
        swarm.step();
        drawFrame(swarm);
        finishFrame();
    }
    witnessPixelsDrawn(state, drawFrame);
}

constexpr int kCounts[] = {500, 2000, 6000};

}  // namespace

BENCHMARK(BM_Sheet)->Arg(500)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Self)->Arg(500)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Plain)->Arg(500)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    std::vector<bench::Row> rows;
    for (int n : kCounts) {
        const std::string arg = "/" + std::to_string(n);
        rows.push_back(
            {"sheet, " + std::to_string(n) + " sprites (a/c)", "BM_Sheet" + arg, "BM_Plain" + arg});
        rows.push_back(
            {"self-rendered, " + std::to_string(n) + " sprites (b/c)", "BM_Self" + arg, "BM_Plain" + arg});
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    const std::string note = std::string("per frame; LP_NUM_THREADS=") + (threads ? threads : "default");
    return bench::runWithRatios(argc, argv, rows, note.c_str());
}
