// The UI's drawing, each beside a baseline doing the same work with the
// libraries alone:
//   Compose    a 320 × 480 screen of 300 coloured views, redrawn whole
//              each frame (the window's colour steps): the compositor's
//              whole pass (layout, the draw list, rendering, presenting),
//              against a raw loop that fills a vertex array with the same
//              300 quads and draws them into a framebuffer of the same size
//   Raster     a two-line label re-rastered into its backing store, against
//              FreeType rendering the same glyphs into a buffer of the same
//              size
//   Table      a plain table of 3 × 10,000 rows scrolled 7 points a frame
//              and composed: the data source, tiling and reuse, layout and
//              the compositor, against the stage-1 compositor drawing the
//              same cell trees moved by hand (the rows on screen placed
//              directly, a row's text set when it comes into view, so the
//              same label stores are uploaded). The data source's and the
//              table's own (tiling and layout) time per frame are counters.
// Both sides wait for their last frame (the compositor in its own context,
// Compositor::finishFrames). Allocations per frame are counted (goal for a
// screen whose views only change colour: none). Each side witnesses its work
// (bench::witnessWork): the frames composed or drawn (times the rows shown,
// for the tables), the pixels rastered.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "bench/common/GlWitnesses.h"
#include "bench/common/UiWitnesses.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/render/ScreenTarget.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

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
    // The window's colour steps between two blacks a frame: the compositor
    // draws only what changed, and an unchanged screen would draw nothing.
    const ui::Color blacks[2] = {ui::Color::blackColor(), ui::Color::colorWithWhite(1.0f / 255, 1)};
    int frame = 0;
    auto compose = [&] {
        s.window->setBackgroundColor(blacks[++frame & 1]);
        c.compose();
    };
    compose();  // warm: the list has its capacity
    const bench::ComposedFrames frames;
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) compose();
    }
    c.finishFrames();
    bench::witnessWork(state, frames.total());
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
    {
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
                const uint8_t c[4] = {uint8_t(float(i % 7) / 7 * a * 255),
                                      uint8_t(float(i % 5) / 5 * a * 255),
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
    // The frames drawn, as the compositor's side counts its frames composed.
    bench::witnessWork(state, bench::pixelsDrawn() > 0 ? double(state.iterations()) : 0);
}

const char* kText = "Your Score is 1234 Kms. Please Enter Your Name";
constexpr int kLabelW = 260, kLabelH = 44;

// Witnesses rasters that left an RGBA label store like this: its inked
// pixels, once per iteration.
void witnessPixelsRastered(benchmark::State& state, const uint8_t* rgba) {
    double inked = 0;
    for (size_t i = 0; i < size_t(kLabelW) * kLabelH; ++i) inked += rgba[i * 4 + 3] != 0;
    bench::witnessWork(state, inked * double(state.iterations()));
}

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
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) {
            std::memset(store->data(), 0, size_t(kLabelW) * kLabelH * 4);
            gfx::pushContext(store.get());
            label->drawRect(label->bounds());
            gfx::popContext();
            benchmark::DoNotOptimize(store->data());
        }
    }
    witnessPixelsRastered(state, store->data());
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
    {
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
    }
    witnessPixelsRastered(state, buffer.data());
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// ---- a 10,000-row table scrolling

constexpr int kTableRows = 10000;
constexpr float kScrollStep = 7;  // points per frame: rows are cut at both edges
constexpr float kTableHeight = 480;
constexpr float kRowHeight = 44;

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The row texts made once, so the source's time is the table's calls and
// the cells' text setting, not formatting.
const std::vector<std::string>& rowTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < kTableRows; ++i) t.push_back("Row " + std::to_string(i));
        return t;
    }();
    return texts;
}

class BenchSource : public core::Object, public ui::TableViewDataSource {
public:
    int numberOfSectionsInTableView(ui::TableView*) override { return 3; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return kTableRows; }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& p) override {
        const auto start = std::chrono::steady_clock::now();
        core::Ref<ui::TableViewCell> cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = ui::TableViewCell::cellWithStyle(ui::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText(rowTexts()[size_t(p.row)]);
        seconds += secondsSince(start);
        return cell;
    }
    double seconds = 0;
};

// Shows `window` alone (the compose benchmark's screen hidden) while alive.
struct Alone {
    explicit Alone(ui::Window* w) : window(w) {
        screen().window->setHidden(true);
        window->makeKeyAndVisible();
    }
    ~Alone() {
        window->setHidden(true);
        screen().window->makeKeyAndVisible();
    }
    ui::Window* window;
};

void Table_Ours(benchmark::State& state) {
    Screen& s = screen();
    ui::Compositor& c = s.driver.compositor();
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, kTableHeight));
    core::Ref<ui::TableView> table =
        ui::TableView::tableViewWithFrame(gfx::makeRect(0, 0, 320, kTableHeight), ui::TableViewStyle::Plain);
    core::Ref<BenchSource> source(new BenchSource);
    table->setDataSource(source.get());
    window->addSubview(table.get());
    Alone alone(window.get());
    const float end = table->maximumContentOffset().y;
    float y = 0;
    uint64_t tableAllocations = 0;
    auto frame = [&](double* tableSeconds) {
        y = y + kScrollStep > end ? 0 : y + kScrollStep;
        const auto start = std::chrono::steady_clock::now();
        const uint64_t allocationsBefore = bench::gAllocations.load();
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        tableAllocations += bench::gAllocations.load() - allocationsBefore;
        if (tableSeconds) *tableSeconds += secondsSince(start);
        c.compose();
    };
    for (int i = 0; i < 200; ++i) frame(nullptr);  // warm: every queue and list has its capacity
    source->seconds = 0;
    tableAllocations = 0;
    double tableSeconds = 0;
    const bench::ComposedFrames composed;
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) frame(&tableSeconds);
    }
    c.finishFrames();
    bench::witnessShownFrames(state, composed, bench::rowsShown<ui::TableViewCell>(*table));
    const double frames = double(state.iterations());
    state.counters["source_us"] = source->seconds / frames * 1e6;
    state.counters["table_us"] = (tableSeconds - source->seconds) / frames * 1e6;
    state.counters["table_allocs"] = double(tableAllocations) / frames;
}

// The same cell trees (a white cell, its label and separator) placed by a
// plain loop over the rows on screen; a row's text is set when it comes in.
void Table_Baseline(benchmark::State& state) {
    Screen& s = screen();
    ui::Compositor& c = s.driver.compositor();
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, kTableHeight));
    core::Ref<ui::View> clip = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, kTableHeight));
    clip->setClipsToBounds(true);
    clip->setBackgroundColor(ui::Color::colorWithWhite(1, 1));
    window->addSubview(clip.get());
    constexpr int kSlots = int(kTableHeight / kRowHeight) + 2;
    std::vector<core::Ref<ui::TableViewCell>> cells;
    std::vector<int> shown(kSlots, -1);
    for (int i = 0; i < kSlots; ++i) {
        cells.push_back(ui::TableViewCell::cellWithStyle(ui::TableViewCellStyle::Default, "row"));
        clip->addSubview(cells.back().get());
    }
    Alone alone(window.get());
    const float end = 3 * kTableRows * kRowHeight - kTableHeight;
    float y = 0;
    auto frame = [&] {
        y = y + kScrollStep > end ? 0 : y + kScrollStep;
        const int first = int(y / kRowHeight);
        for (int i = 0; i < kSlots; ++i) {
            const int row = first + i;
            const int slot = row % kSlots;
            ui::TableViewCell& cell = *cells[size_t(slot)];
            cell.setFrame(gfx::makeRect(0, float(row) * kRowHeight - y, 320, kRowHeight));
            if (shown[size_t(slot)] != row) {
                shown[size_t(slot)] = row;
                cell.textLabel()->setText(rowTexts()[size_t(row % kTableRows)]);
            }
        }
        window->layoutIfNeeded();
        c.compose();
    };
    for (int i = 0; i < 200; ++i) frame();
    const bench::ComposedFrames composed;
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) frame();
    }
    c.finishFrames();
    bench::witnessShownFrames(state, composed, double(cells.size()));
}

BENCHMARK(Compose_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Compose_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Raster_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raster_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Table_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Table_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"300-view screen composed", "Compose_Ours", "Compose_Baseline"},
                                 {"label re-rastered", "Raster_Ours", "Raster_Baseline", bench::kOwnUnits},
                                 {"10,000-row table scrolled a frame", "Table_Ours", "Table_Baseline"}},
                                "(real time per frame)");
}
