// The dashboard's list pages beside a plain table data source doing the
// same work:
//   Scroll  a 1,000-record list scrolled 7 points a frame and composed:
//           through the sequence controller helper (row heights from its
//           measuring cell, cells by controller name, records from its
//           section), against a plain data source that hands the same
//           record cells their records straight from an array
//           and against the fill limit: a plain loop drawing one opaque
//           textured quad over the whole 320 × 480 target a frame on the
//           same GL driver (a screen's copy: what a scroll frame cannot go
//           below), and against itself with every row drawn directly each
//           frame (scroll layers off: what the layer saves). The list is
//           the root of a navigation stack, as the dashboard puts it (a
//           page takes its server answers only while on a stack); the
//           framed row shows it as a player sees it, the root of the
//           dashboard's framed stack (its bar and frame composed too)
//   Reload  a 95-record paged list reloaded from a reply held in memory:
//           the helper's whole road (sections from the reply, the load-more
//           row, the table's reload and layout), against the plain source
//           taking the same records and reloading
// The plain source's table sits where the helper's does on its stack (below
// its bar, framed or not), so both show the same rows; the fill limit is a
// floor of other work (bench::kOwnUnits).
// Both sides show the shared sample records and cells (OFDashboardSamples).
// Allocations per frame are counted once warm. Every side witnesses its work
// (bench::witnessWork): the record rows its table shows after the last frame
// or reload, per iteration; the fill limit, the frames whose pixels it read
// back as drawn. A side that showed no rows fails the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "bench/common/PageBenchStage.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "platform/gl/GL.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/render/ScreenTarget.h"
#include "platform/ui/tables/TableView.h"

namespace {

constexpr float kScrollStep = 7;
constexpr float kHeight = 480;

constexpr double kSettleSeconds = 1.0;  // a stack's loading screen comes and goes

bench::PageBenchStage& stage() {
    return bench::PageBenchStage::shared();
}

// False, with the run marked as failed, when the bundle lacks the rows'
// pictures: the helper's rows would draw none, and the figures would not
// be those of the game's pages.
bool rowPicturesFound(benchmark::State& state) {
    if (ui::Image::named("OFTableCellDefaultBackground.png")) return true;
    state.SkipWithError("the row pictures are missing from the bundle: build the game_assets target");
    return false;
}

// The sample records both sides show: 1,000 plain players to scroll, or the
// whole 95-driver leaderboard as one reply to reload.
core::Ref<OFPaginatedSeries> scrollRecords() {
    return OFDashboardSamples::players(1000, 1000);
}
core::Ref<OFPaginatedSeries> reloadRecords() {
    return OFDashboardSamples::leaderboardPage(1, OFDashboardSamples::kLeaderboardSize,
                                               OFDashboardSamples::kLeaderboardSize);
}

// The sample list answering every request with `reply`.
core::Ref<OFSampleLeaderboardController> listOf(core::Ref<OFPaginatedSeries> reply) {
    return OFSampleLeaderboardController::controllerWithPages([reply](uint32_t) { return reply; });
}

// The record rows `table` shows now (a list that dropped its reply shows
// none, or only its "no data" row).
int recordRowsShown(ui::TableView& table) {
    int rows = 0;
    for (ui::TableViewCell* cell : table.visibleCells())
        rows += dynamic_cast<OFSampleLeaderboardCell*>(cell) != nullptr;
    return rows;
}

// Witnesses a loop whose every iteration ended showing a table like the last:
// the record rows `table` shows, per iteration.
void witnessRowsShown(benchmark::State& state, ui::TableView& table) {
    bench::witnessWork(state, double(recordRowsShown(table)) * double(state.iterations()));
}

// The sample list as the dashboard shows it: the root of a navigation stack
// (the framed one, bar and frame, when `framed`) filling the window, shown
// and settled. Taken off the window when it goes.
struct ShownList {
    ShownList(core::Ref<OFPaginatedSeries> reply, bool framed) : list(listOf(std::move(reply))) {
        if (framed)
            stack = core::Ref<OFNavigationController>(
                OFFramedNavigationController::controllerWithRootViewController(list.get()).get());
        else
            stack = OFNavigationController::controllerWithRootViewController(list.get());
        stack->view()->setFrame(stage().window->bounds());
        stage().window->addSubview(stack->view());
        list->viewWillAppear(false);
        list->viewDidAppear(false);
        stage().driver.advance(kSettleSeconds);
    }
    ~ShownList() { stack->view()->removeFromSuperview(); }
    ShownList(const ShownList&) = delete;
    ShownList& operator=(const ShownList&) = delete;

    core::Ref<OFSampleLeaderboardController> list;
    core::Ref<OFNavigationController> stack;
};

class PlainSource : public core::Object, public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return int(rows.size()); }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& p) override {
        core::Ref<ui::TableViewCell> cell =
            table->dequeueReusableCellWithIdentifier(OFSampleLeaderboardCell::kCellName);
        core::Ref<OFSampleLeaderboardCell> record(dynamic_cast<OFSampleLeaderboardCell*>(cell.get()));
        if (!record) record = OFSampleLeaderboardCell::cell();
        record->changeResource(rows[size_t(p.row)].get());
        return core::Ref<ui::TableViewCell>(record.get());
    }
    OFResourceRecords rows;
};

// Scrolls `table` a frame at a time (wrapping at the end) and composes.
void scroll(benchmark::State& state, ui::TableView& table) {
    ui::Compositor& c = stage().driver.compositor();
    const float end = table.maximumContentOffset().y;
    float y = 0;
    auto frame = [&] {
        y = y + kScrollStep > end ? 0 : y + kScrollStep;
        table.setContentOffset({0, y});
        stage().window->layoutIfNeeded();
        c.compose();
    };
    for (int i = 0; i < 200; ++i) frame();  // warm
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) frame();
    }
    c.finishFrames();
    // Where the loop ended depends on how many frames it ran: the rows are
    // counted at the top, the same place on both sides.
    table.setContentOffset({0, 0});
    stage().window->layoutIfNeeded();
    witnessRowsShown(state, table);
}

// The helper's list scrolled on its stack (framed or not), through its
// scroll layer or with every row drawn directly.
void scrollHelper(benchmark::State& state, bool framed, bool layers) {
    if (!rowPicturesFound(state)) return;
    ShownList shown(scrollRecords(), framed);
    stage().driver.compositor().setScrollLayersEnabled(layers);
    scroll(state, *shown.list->tableView());
    stage().driver.compositor().setScrollLayersEnabled(true);
}

void Scroll_Helper(benchmark::State& state) {
    scrollHelper(state, false, true);
}

void Scroll_HelperFramed(benchmark::State& state) {
    scrollHelper(state, true, true);
}

void Scroll_HelperDirect(benchmark::State& state) {
    scrollHelper(state, false, false);
}

// Where the helper's list table sits in the window on its stack (framed or
// not), below the stack's bar, and the height its measuring cell gives a
// record row: the plain table takes both, so that both sides show the same rows.
struct HelperTable {
    gfx::Rect frame;
    float rowHeight = 0;
};
HelperTable helperTable(bool framed) {
    ShownList shown(scrollRecords(), framed);
    ui::TableView& table = *shown.list->tableView();
    HelperTable result{table.convertRectToView(table.bounds(), nullptr), table.rowHeight()};
    for (ui::TableViewCell* cell : table.visibleCells())
        if (dynamic_cast<OFSampleLeaderboardCell*>(cell)) result.rowHeight = cell->frame().size.height;
    return result;
}

// A plain table where the helper's sits, its rows as tall as the helper's.
core::Ref<ui::TableView> plainTableLikeHelpers(bool framed) {
    const HelperTable helper = helperTable(framed);
    core::Ref<ui::TableView> table =
        ui::TableView::tableViewWithFrame(helper.frame, ui::TableViewStyle::Plain);
    table->setRowHeight(helper.rowHeight);
    return table;
}

// The plain source's table where the helper's sits on its stack (framed or
// not), so that both sides show the same rows each frame.
void scrollPlain(benchmark::State& state, bool framed) {
    if (!rowPicturesFound(state)) return;
    core::Ref<ui::TableView> table = plainTableLikeHelpers(framed);
    core::Ref<PlainSource> source(new PlainSource);
    source->rows = scrollRecords()->objects();
    table->setDataSource(source.get());
    stage().window->addSubview(table.get());
    scroll(state, *table);
    table->removeFromSuperview();
}

void Scroll_Plain(benchmark::State& state) {
    scrollPlain(state, false);
}

void Scroll_PlainFramed(benchmark::State& state) {
    scrollPlain(state, true);
}

// One opaque textured quad over the whole target a frame, drawn without
// blending from a texture of the target's size, in a context of its own.
void Scroll_FillLimit(benchmark::State& state) {
    core::Ref<gl::Context> context = gl::Context::contextWithAPI(gl::API::ES1);
    gl::ContextScope scope(context.get());
    ui::ScreenTarget target(context.get());
    const int w = 320, h = int(kHeight);
    target.resize(w, h);
    std::vector<uint8_t> texels(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = i % 4 == 3 ? 255 : uint8_t(i * 7 / 5);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(w), float(h), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const float fw = float(w), fh = float(h);
    const float xy[] = {0, 0, fw, 0, 0, fh, fw, 0, fw, fh, 0, fh};
    const float uv[] = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1};
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    auto frame = [&] {
        target.bind();
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFlush();
    };
    frame();  // the driver's set-up
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) frame();
    }
    glFinish();
    // The frames drawn, witnessed by the target's middle pixel read back as the texel put there.
    uint8_t pixel[4] = {};
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const size_t texel = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
    const bool drawn = std::equal(pixel, pixel + 4, texels.begin() + std::ptrdiff_t(texel));
    bench::witnessWork(state, drawn ? double(state.iterations()) : 0);
    glDeleteTextures(1, &texture);
}

void Reload_Helper(benchmark::State& state) {
    if (!rowPicturesFound(state)) return;
    ShownList shown(reloadRecords(), false);
    for (auto _ : state) {
        shown.list->reloadDataFromServer();
        stage().window->layoutIfNeeded();
    }
    witnessRowsShown(state, *shown.list->tableView());
}

void Reload_Plain(benchmark::State& state) {
    if (!rowPicturesFound(state)) return;
    core::Ref<ui::TableView> table = plainTableLikeHelpers(false);
    core::Ref<PlainSource> source(new PlainSource);
    table->setDataSource(source.get());
    stage().window->addSubview(table.get());
    core::Ref<OFPaginatedSeries> reply = reloadRecords();
    for (auto _ : state) {
        source->rows = reply->objects();
        table->reloadData();
        stage().window->layoutIfNeeded();
    }
    witnessRowsShown(state, *table);
    table->removeFromSuperview();
}

BENCHMARK(Scroll_Helper)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scroll_HelperFramed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scroll_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scroll_PlainFramed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scroll_FillLimit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scroll_HelperDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reload_Helper)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reload_Plain)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"1,000-row list scrolled a frame", "Scroll_Helper", "Scroll_Plain"},
         {"the same against the fill limit", "Scroll_Helper", "Scroll_FillLimit", bench::kOwnUnits},
         {"the same against its rows drawn directly", "Scroll_Helper", "Scroll_HelperDirect"},
         {"the same framed as the dashboard shows it", "Scroll_HelperFramed", "Scroll_PlainFramed"},
         {"95-row paged list reloaded", "Reload_Helper", "Reload_Plain"}},
        "(real time per frame or reload)");
}
