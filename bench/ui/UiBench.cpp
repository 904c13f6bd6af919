// The UI's drawing, each beside a baseline doing the same work with the
// libraries alone:
//   Compose    a 320 × 480 screen of 300 coloured views (nothing changed
//              between frames): the compositor's whole pass (layout, the
//              draw list, rendering, presenting), against a raw loop that
//              fills a vertex array with the same 300 quads and draws them
//              into a framebuffer of the same size
//   Raster     a two-line label re-rastered into its backing store, against
//              FreeType rendering the same glyphs into a buffer of the same
//              size
// Both sides end with glFinish where GL is involved. Allocations per frame
// are counted (goal for an unchanged screen: none).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenTarget.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

constexpr int kViews = 300;

struct Screen {
    Screen() {
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::blackColor());
        for (int i = 0; i < kViews; ++i) {
            core::Ref<ui::View> v =
                ui::View::viewWithFrame(gfx::makeRect(float(i % 15) * 21, float(i / 15) * 24, 20, 22));
            v->setBackgroundColor(
                ui::Color::colorWithRed(float(i % 7) / 7, float(i % 5) / 5, float(i % 3) / 3, 0.8f));
            window->addSubview(v.get());
        }
        window->makeKeyAndVisible();
        driver.frame();
    }
    ui::testing::Driver driver;
    core::Ref<ui::Window> window;
};

Screen& screen() {
    static Screen* s = new Screen;  // lives for the process
    return *s;
}

void Compose_Ours(benchmark::State& state) {
    Screen& s = screen();
    ui::Compositor& c = s.driver.compositor();
    c.compose();  // warm: the list has its capacity
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) c.compose();
    }
    glFinish();
}

// The same quads through GL directly: a vertex array rebuilt each frame and
// one draw, into a framebuffer of the same size (colour and stencil).
void Compose_Baseline(benchmark::State& state) {
    core::Ref<gl::Context> context = gl::Context::contextWithAPI(gl::API::ES1);
    gl::ContextScope scope(context.get());
    ui::ScreenTarget target(context.get());
    target.resize(320, 480);
    struct Vertex {
        float x, y;
        uint8_t c[4];
    };
    std::vector<Vertex> vertices;
    vertices.reserve(size_t(kViews + 1) * 6);
    glViewport(0, 0, 320, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 320, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    auto quad = [&](float x, float y, float w, float h, const uint8_t c[4]) {
        const Vertex a{x, y, {c[0], c[1], c[2], c[3]}}, b{x + w, y, {c[0], c[1], c[2], c[3]}},
            d{x, y + h, {c[0], c[1], c[2], c[3]}}, e{x + w, y + h, {c[0], c[1], c[2], c[3]}};
        for (const Vertex& v : {a, b, d, b, e, d}) vertices.push_back(v);
    };
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        target.bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        vertices.clear();
        const uint8_t black[4] = {0, 0, 0, 255};
        quad(0, 0, 320, 480, black);
        for (int i = 0; i < kViews; ++i) {
            const float a = 0.8f;
            const uint8_t c[4] = {uint8_t(float(i % 7) / 7 * a * 255), uint8_t(float(i % 5) / 5 * a * 255),
                                  uint8_t(float(i % 3) / 3 * a * 255), uint8_t(a * 255)};
            quad(float(i % 15) * 21, float(i / 15) * 24, 20, 22, c);
        }
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].c);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
        glFlush();
    }
    glFinish();
}

const char* kText = "Your Score is 1234 Kms. Please Enter Your Name";
constexpr int kLabelW = 260, kLabelH = 44;

// The label's text drawn as the compositor re-rasters a store: cleared, then drawRect.
void Raster_Ours(benchmark::State& state) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(gfx::makeRect(0, 0, kLabelW, kLabelH));
    label->setText(kText);
    label->setFont(gfx::SystemFont::systemFontOfSize(15).get());
    label->setNumberOfLines(2);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    auto store = gfx::BitmapContext::create(nullptr, kLabelW, kLabelH, 8, kLabelW * 4, gfx::ColorSpace::RGB,
                                            gfx::AlphaInfo::PremultipliedLast);
    store->translateCTM(0, kLabelH);
    store->scaleCTM(1, -1);
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        std::memset(store->data(), 0, size_t(kLabelW) * kLabelH * 4);
        gfx::pushContext(store.get());
        label->drawRect(label->bounds());
        gfx::popContext();
        benchmark::DoNotOptimize(store->data());
    }
}

// FreeType alone: the same characters rendered and blended into an RGBA
// buffer of the same size, wrapped at the same width.
void Raster_Baseline(benchmark::State& state) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    const core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(15);
    FT_New_Face(lib, font->font()->path().c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 15);
    std::vector<uint8_t> buffer(size_t(kLabelW) * kLabelH * 4);
    const std::string text = kText;
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, buffer.size());
        int x = 0, y = 16;
        for (unsigned char ch : text) {
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            if (x + int(g->advance.x >> 6) > kLabelW) x = 0, y += 18;
            for (unsigned r = 0; r < g->bitmap.rows; ++r) {
                const int row = y - g->bitmap_top + int(r);
                if (row < 0 || row >= kLabelH) continue;
                for (unsigned k = 0; k < g->bitmap.width; ++k) {
                    const int col = x + g->bitmap_left + int(k);
                    if (col < 0 || col >= kLabelW) continue;
                    uint8_t* p = &buffer[(size_t(row) * kLabelW + size_t(col)) * 4];
                    const int cov = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + k];
                    for (int i = 0; i < 4; ++i) p[i] = uint8_t(cov + p[i] * (255 - cov) / 255);
                }
            }
            x += int(g->advance.x >> 6);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

BENCHMARK(Compose_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Compose_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Raster_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raster_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"300-view screen composed", "Compose_Ours", "Compose_Baseline"},
                                 {"label re-rastered", "Raster_Ours", "Raster_Baseline"}},
                                "(real time per frame)");
}
