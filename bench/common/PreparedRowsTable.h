#pragma once
// The baseline of the growing-list page benchmarks: a plain 320 × 437 table
// view over prepared cells kept in order with their heights known, and the
// step both sides measure (the newest row at the end, the table scrolled to
// it, one frame). Main thread only.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/kernel/resource/OFResourceDataMap.h"
#include "platform/core/Ref.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace bench {

class PreparedRows : public core::Object, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    void add(core::Ref<ui::TableViewCell> cell) { cells.push_back(std::move(cell)); }
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return int(cells.size()); }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView*,
                                                                const ui::IndexPath& p) override {
        return cells[size_t(p.row)];
    }
    std::optional<float> tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath& p) override {
        return cells[size_t(p.row)]->frame().size.height;
    }
    std::vector<core::Ref<ui::TableViewCell>> cells;
};

// The content rows each timed frame drew into scroll layers, as the counter
// "layer rows": what the frames redrew of the table, besides the copy of its
// viewport to the screen. Started just before the timed loop. The side's
// witness of work is the rows its table gained (one a step, on either side),
// while its frames drew rows: the two sides redraw rows of their own.
class LayerRowsCounter {
public:
    LayerRowsCounter() : start_(ui::Compositor::shared().scrollLayerRowsDrawn()) {}
    void report(benchmark::State& state, double rowsAdded) const {
        const uint64_t drawn = ui::Compositor::shared().scrollLayerRowsDrawn() - start_;
        state.counters["layer rows"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
        witnessWork(state, drawn > 0 ? rowsAdded : 0);
    }

private:
    uint64_t start_;
};

// Scrolls `table` to its last row (of `rows`), without animation.
inline void scrollToEnd(ui::TableView& table, int rows) {
    if (rows > 0)
        table.scrollToRowAtIndexPath(ui::IndexPath{0, rows - 1}, ui::TableViewScrollPosition::Bottom, false);
}

// A plain table over `rows`, added to `window`, loaded and drawn once.
inline core::Ref<ui::TableView> showPreparedRows(PreparedRows& rows, ui::Window& window,
                                                 ui::testing::Driver& driver) {
    core::Ref<ui::TableView> table =
        ui::TableView::tableViewWithFrame(gfx::makeRect(0, 0, 320, 437), ui::TableViewStyle::Plain);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    window.addSubview(table.get());
    table->reloadData();
    driver.frame();
    return table;
}

// The measured step of the baseline: the last prepared row inserted, the scroll, one frame.
inline void insertLastRow(ui::TableView& table, const PreparedRows& rows, ui::testing::Driver& driver) {
    const int count = int(rows.cells.size());
    table.insertRowsAtIndexPaths({ui::IndexPath{0, count - 1}}, false);
    scrollToEnd(table, count);
    driver.frame();
}

// The whole baseline bench: `count` rows made by `makeRow(id)` (ids from 1)
// shown in a plain table in `window`; each iteration makes the next row
// outside the timing and measures insertLastRow.
template <class MakeRow>
void runPlainAppend(benchmark::State& state, ui::Window& window, ui::testing::Driver& driver, size_t count,
                    MakeRow makeRow) {
    core::Ref<PreparedRows> rows(new PreparedRows);
    for (size_t id = 1; id <= count; ++id) rows->add(makeRow(id));
    core::Ref<ui::TableView> table = showPreparedRows(*rows, window, driver);
    size_t next = count + 1;
    const LayerRowsCounter layerRows;
    for (auto _ : state) {
        state.PauseTiming();
        rows->add(makeRow(next++));
        state.ResumeTiming();
        insertLastRow(*table, *rows, driver);
    }
    layerRows.report(state, double(table->numberOfRowsInSection(0)) - double(count));
    table->removeFromSuperview();
}

// The measured side of an append bench: `page` (already loaded with `count`
// records by its index action) shown in a framed stack in `window`, as the
// dashboard shows it; each iteration hands it record `makeRecord(id)` (made
// outside the timing) as a poll would, scrolls to the end and draws a frame.
template <class Page, class MakeRecord>
void runPageAppend(benchmark::State& state, ui::Window& window, ui::testing::Driver& driver, Page& page,
                   size_t count, MakeRecord makeRecord) {
    core::Ref<OFFramedNavigationController> stack =
        OFFramedNavigationController::controllerWithRootViewController(&page);
    stack->view()->setFrame(window.bounds());
    window.addSubview(stack->view());  // the stack makes the page appear, once
    driver.frame();
    size_t next = count + 1;
    const LayerRowsCounter layerRows;
    for (auto _ : state) {
        state.PauseTiming();
        OFResourceRecords polled{core::Ref<core::Object>(makeRecord(next++).get())};
        state.ResumeTiming();
        page.refreshDataIncrementally(polled);
        scrollToEnd(*page.tableView(), page.numCellsInSection(0));
        driver.frame();
    }
    layerRows.report(state, double(page.numCellsInTable()) - double(count));
    if (page.numCellsInTable() != next - 1) state.SkipWithError("the polled records were not all added");
    // An alert over the page (a second appearance once made the chat page
    // rejoin its room and fail) would be timed with it.
    if (ui::Application::sharedApplication().windows().size() > 1)
        state.SkipWithError("another window showed over the page");
    stack->view()->removeFromSuperview();
}

}  // namespace bench
