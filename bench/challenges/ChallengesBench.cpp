// The challenge list beside a plain baseline:
//   Pending  from the page's answer (200 pending challenges, prepared
//            outside the timing) to the first composed frame: the records
//            turned into a titled section, the table reloaded and drawn,
//            against a plain table view taking the same 200 records in one
//            titled section (the same row cells) and drawing them
//   Types    the same with the "History" tab's 200 challenge types.
// Each side witnesses its work (bench::witnessWork): the rows its table holds
// while it shows records, in each frame composed (bench::rowsLoadedAndShown). The program prints both times
// and their ratios (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"
#include "bench/common/PageBenchStage.h"
#include "bench/common/UiWitnesses.h"
#include "online/client/front/OFClientContext.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/game/OFChallengeListCells.h"
#include "online/pages/game/OFChallengeListController.h"
#include "online/pages/samples/OFChallengeSamples.h"
#include "platform/ui/tables/TableView.h"

namespace {

constexpr size_t kRows = 200;

// The session the rows are told from: the sample game and player.
class SampleSession : public OFClientContext {
public:
    bool isOnline() override { return true; }
    std::string clientApplicationId() override { return OFChallengeSamples::kGameId; }
    std::string lastLoggedInUserId() override { return OFChallengeSamples::kLocalPlayerId; }
};

bench::PageBenchStage& stage() {
    static SampleSession* session = new SampleSession;  // lives for the process
    return bench::PageBenchStage::shared(session);
}

// The list answering with records prepared once.
class PreparedList : public OFChallengeListController {
public:
    static core::Ref<PreparedList> list(int type, core::Ref<OFPaginatedSeries> records) {
        core::Ref<PreparedList> made =
            core::makeInitialised(new PreparedList, [](PreparedList& l) { return l.init(); });
        if (!made) return nullptr;
        made->setListType(type);
        made->setClientApplicationId(OFChallengeSamples::kGameId);
        made->m_records = std::move(records);
        return made;
    }
    void doIndexActionWithPage(uint32_t, const OFDelegate& success, const OFDelegate&) override {
        success.invoke(m_records.get());
    }
    bool canReceiveCallbacksNow() override { return true; }  // shown without a navigation stack

private:
    PreparedList() = default;
    core::Ref<OFPaginatedSeries> m_records;
};

core::Ref<OFPaginatedSeries> recordsFor(int type) {
    return type == OFChallengeListController::Types ? OFChallengeSamples::types(kRows)
                                                    : OFChallengeSamples::pending(kRows);
}

void Page(benchmark::State& state, int type) {
    bench::PageBenchStage& s = stage();
    core::Ref<PreparedList> page = PreparedList::list(type, recordsFor(type));
    if (!page) {
        state.SkipWithError("no challenge list");
        return;
    }
    page->view()->setFrame(gfx::makeRect(0, 0, 320, 480));
    s.window->addSubview(page->view());
    page->viewWillAppear(false);  // the first load
    page->viewDidAppear(false);
    s.driver.frame();
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        page->reloadDataFromServer();  // answered at once
        s.driver.frame();
    }
    bench::witnessShownFrames(state, frames,
                              bench::rowsLoadedAndShown<OFTableCellHelper>(*page->tableView()));
    if (page->sections().size() != 1 || page->sections().front()->page->count() != kRows)
        state.SkipWithError("the rows did not load");
    page->view()->removeFromSuperview();
}

// One titled section of prepared records, each row the page's own cell.
class PlainChallenges : public core::Object, public ui::TableViewDataSource {
public:
    int numberOfSectionsInTableView(ui::TableView*) override { return records ? 1 : 0; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return int(records->count()); }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView*, int) override {
        return title;
    }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& p) override {
        core::Ref<ui::TableViewCell> cell = table->dequeueReusableCellWithIdentifier(cellName);
        if (!cell) cell = OFControllerLoader::loadCell(cellName);
        if (auto* row = dynamic_cast<OFTableCellHelper*>(cell.get()))
            row->changeResource(records->objectAtIndex(size_t(p.row)));
        return cell;
    }
    core::Ref<OFPaginatedSeries> records;
    std::string title, cellName;
};

void Plain(benchmark::State& state, int type) {
    bench::PageBenchStage& s = stage();
    const bool types = type == OFChallengeListController::Types;
    core::Ref<ui::TableView> table =
        ui::TableView::tableViewWithFrame(gfx::makeRect(0, 0, 320, 480), ui::TableViewStyle::Plain);
    table->setRowHeight(types ? 72 : 66);
    core::Ref<PlainChallenges> source(new PlainChallenges);
    source->title = types ? "Challenge Types" : "Pending Challenges";
    source->cellName = types ? OFChallengeDefinitionStatsCell::kCellName : OFChallengeToUserCell::kCellName;
    core::Ref<OFPaginatedSeries> records = recordsFor(type);
    table->setDataSource(source.get());
    s.window->addSubview(table.get());
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        state.PauseTiming();
        source->records = nullptr;
        state.ResumeTiming();
        source->records = records;
        table->reloadData();
        s.driver.frame();
    }
    bench::witnessShownFrames(state, frames, bench::rowsLoadedAndShown<OFTableCellHelper>(*table));
    table->removeFromSuperview();
}

void Pending_Page(benchmark::State& state) {
    Page(state, OFChallengeListController::Pending);
}
void Pending_Plain(benchmark::State& state) {
    Plain(state, OFChallengeListController::Pending);
}
void Types_Page(benchmark::State& state) {
    Page(state, OFChallengeListController::Types);
}
void Types_Plain(benchmark::State& state) {
    Plain(state, OFChallengeListController::Types);
}

BENCHMARK(Pending_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(Pending_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(Types_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(Types_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"200 pending challenges: answer to frame", "Pending_Page", "Pending_Plain"},
                                 {"200 challenge types: answer to frame", "Types_Page", "Types_Plain"}},
                                "(320 x 480 headless; compositor frame, real time)");
}
