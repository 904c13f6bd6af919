// The settings page beside a plain baseline:
//   Load_Page   the settings page answering its load with 40 switches in
//               five titled sections (the list made before timing); the page
//               made and pushed on the dashboard's framed stack (made once),
//               its load turned into sections and cells, one frame; then
//               popped
//   Load_Plain  a plain table view of the same five titled sections whose
//               data source makes a cell with a name label and a switch per
//               row shown; reloaded, one frame; then taken down.
// Each side witnesses its work (bench::witnessWork): the rows its table holds
// while it shows them, once per frame composed (bench::rowsLoadedAndShown:
// the two tables show different numbers of them on screen). The program
// prints both times and their ratio (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/BenchSupport.h"
#include "bench/common/PageBenchStage.h"
#include "bench/common/UiWitnesses.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/pages/samples/OFSettingsSamples.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/tables/TableView.h"

namespace {

constexpr size_t kRows = 40;

bench::PageBenchStage& stage() {
    return bench::PageBenchStage::shared();
}

void Load_Page(benchmark::State& state) {
    bench::PageBenchStage& s = stage();
    const core::Ref<OFPaginatedSeries> list = OFSettingsSamples::manySwitches(kRows);
    // The dashboard's stack exists before the page opens: made once, over an empty root.
    core::Ref<ui::ViewController> root(new ui::ViewController);
    core::Ref<OFFramedNavigationController> stack =
        OFFramedNavigationController::controllerWithRootViewController(root.get());
    stack->view()->setFrame(s.window->bounds());
    s.window->addSubview(stack->view());
    s.driver.frame();
    size_t shownRows = 0;
    double rowsLoaded = 0;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        core::Ref<OFUserSettingController> page = OFSettingsSamples::answeringPage([&list] { return list; });
        stack->pushViewController(page.get(), false);
        s.driver.frame();
        shownRows = page->numCellsInTable();
        rowsLoaded += double(bench::rowsLoadedAndShown<ui::TableViewCell>(*page->tableView()));
        stack->popViewControllerAnimated(false);
    }
    stack->view()->removeFromSuperview();
    if (shownRows != kRows) state.SkipWithError("the page did not show every row");
    bench::witnessWork(state, frames.total() > 0 ? rowsLoaded : 0);
}

// The same sections as a plain data source: a titled section per eight rows,
// each row a name and a switch made when the table asks for it.
class PlainSettings : public core::Object, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit PlainSettings(OFPaginatedSeries& list) {
        for (size_t i = 0; i < list.count(); ++i)
            if (auto* section = dynamic_cast<OFTableSectionDescription*>(list.objectAtIndex(i)))
                sections.push_back(core::keepAlive(section));
    }
    int numberOfSectionsInTableView(ui::TableView*) override { return int(sections.size()); }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override {
        return int(sections[size_t(section)]->page->count());
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView*, int section) override {
        return sections[size_t(section)]->title;
    }
    std::optional<float> tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return 44.0f;
    }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView*,
                                                                const ui::IndexPath& p) override {
        auto* setting =
            dynamic_cast<OFUserSetting*>(sections[size_t(p.section)]->page->objectAtIndex(size_t(p.row)));
        core::Ref<ui::TableViewCell> cell =
            ui::TableViewCell::cellWithStyle(ui::TableViewCellStyle::Default, "row");
        cell->setFrame(gfx::makeRect(0, 0, 320, 44));
        core::Ref<ui::Label> name = ui::Label::labelWithFrame(gfx::makeRect(14, 11, 190, 22));
        name->setText(setting ? setting->name : std::string());
        cell->contentView()->addSubview(name.get());
        core::Ref<ui::Switch> toggle =
            ui::Switch::switchWithFrame(gfx::makeRect(216, 8, ui::Switch::kWidth, 27));
        toggle->setOn(setting && setting->value == "1");
        cell->contentView()->addSubview(toggle.get());
        return cell;
    }
    std::vector<core::Ref<OFTableSectionDescription>> sections;
};

void Load_Plain(benchmark::State& state) {
    bench::PageBenchStage& s = stage();
    const core::Ref<OFPaginatedSeries> list = OFSettingsSamples::manySwitches(kRows);
    const core::Ref<PlainSettings> rows(new PlainSettings(*list));
    double rowsLoaded = 0;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        core::Ref<ui::TableView> table =
            ui::TableView::tableViewWithFrame(gfx::makeRect(0, 44, 320, 436), ui::TableViewStyle::Plain);
        table->setDataSource(rows.get());
        table->setDelegate(rows.get());
        s.window->addSubview(table.get());
        table->reloadData();
        s.driver.frame();
        rowsLoaded += double(bench::rowsLoadedAndShown<ui::TableViewCell>(*table));
        table->removeFromSuperview();
    }
    bench::witnessWork(state, frames.total() > 0 ? rowsLoaded : 0);
}

BENCHMARK(Load_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(Load_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv, {{"40 settings in five sections: load to first frame", "Load_Page", "Load_Plain"}},
        "(320 x 480 headless; compositor frame, real time)");
}
