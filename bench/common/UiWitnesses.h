#pragma once
// Witnesses of the work of benchmarks that draw through the UI compositor
// (bench::witnessWork, BenchSupport.h): the frames it composed while timed,
// the rows a table shows, the views of a tree. Main thread only.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "bench/common/BenchSupport.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/View.h"

namespace bench {

// The frames the shared compositor composed (drew and presented) from this
// object's making on: made just before a timed loop, total() after it.
class ComposedFrames {
public:
    ComposedFrames() : start_(count()) {}
    double total() const { return double(count() - start_); }

private:
    static uint64_t count() {
        const ui::Compositor* compositor = ui::Compositor::current();
        return compositor ? compositor->composedFrames() : 0;
    }
    uint64_t start_;
};

// The content rows drawn into tables' scroll layers from this object's
// making on (what frames redrew of their tables, besides showing the layer).
class LayerRowsDrawn {
public:
    LayerRowsDrawn() : start_(ui::Compositor::shared().scrollLayerRowsDrawn()) {}
    double total() const { return double(ui::Compositor::shared().scrollLayerRowsDrawn() - start_); }

private:
    uint64_t start_;
};

// The rows `table` shows now whose cell is a `Cell` (a list that dropped its
// records shows none, or only a "no data" row of another kind).
template <class Cell>
int rowsShown(ui::TableView& table) {
    int rows = 0;
    for (ui::TableViewCell* cell : table.visibleCells()) rows += dynamic_cast<Cell*>(cell) != nullptr;
    return rows;
}

// The rows `table` holds, every section's, while it shows at least one whose
// cell is a `Cell`; else 0. Two tables of one list laid out apart (a bar above
// one, taller rows, another section header) show different rows of it, but a
// list loaded whole and drawn holds the same rows in either.
template <class Cell>
int rowsLoadedAndShown(ui::TableView& table) {
    if (rowsShown<Cell>(table) == 0) return 0;
    int rows = 0;
    for (int section = 0; section < table.numberOfSections(); ++section)
        rows += table.numberOfRowsInSection(section);
    return rows;
}

// The views of `root`'s tree, itself included.
inline size_t viewsInTree(ui::View& root) {
    size_t views = 1;
    for (const core::Ref<ui::View>& sub : root.subviews()) views += viewsInTree(*sub);
    return views;
}

// Witnesses a loop whose every frame composed showed `shownPerFrame` units
// (rows, items): that many per composed frame. 0 when no frame was composed
// or nothing was shown.
inline void witnessShownFrames(benchmark::State& state, const ComposedFrames& frames, double shownPerFrame) {
    witnessWork(state, frames.total() * shownPerFrame);
}

}  // namespace bench
