// The game tab's high-score screens beside a plain baseline:
//   Table   from the second of the high-score page's two replies (the
//           friends' 25 rows have arrived) to the first composed frame: the
//           everybody page's 25 rows merged with the friends' into sections,
//           the table reloaded and drawn, against a plain table view taking
//           the same 50 prepared rows in the same two titled sections (the
//           same row cells) and drawing them
//   Ticker  one composed frame of a 320 × 480 headless window with the
//           ticker strip across its top scrolling a server message at 75
//           points a second (a new scroll starts, outside the timing, as one
//           ends, so every timed frame has the message moving), against the
//           same frame with the same strip and the same label moved back
//           and forth by hand as far as a frame of the scroll moves it (an
//           unchanged frame draws nothing).
// Each side witnesses its work (bench::witnessWork): the rows its table holds
// while it shows scores, in each frame composed (bench::rowsLoadedAndShown),
// the ticker's frames composed. The program
// prints both times and their ratios (goals: the table at most 1.5, the
// ticker at most 1.2).
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"
#include "bench/common/PageBenchStage.h"
#include "bench/common/UiWitnesses.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/ticker/OFTickerView.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFHighScoreController.h"
#include "online/pages/samples/OFHighScoreSamples.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr const char* kMessage = "Weekend cup: the longest run on the Ridge road wins a gold badge";

class NoTickerDelegate : public core::Object, public OFTickerViewDelegate {};

// The page stage with the ticker strip the ticker's benchmarks show.
struct Stage {
    bench::PageBenchStage& page = bench::PageBenchStage::shared();
    ui::testing::Driver& driver = page.driver;
    core::Ref<ui::Window>& window = page.window;
    // A strip across the window's top, the only one shown.
    core::Ref<OFTickerView> showStrip() {
        if (strip) strip->removeFromSuperview();
        strip = OFTickerView::tickerWithDelegate<NoTickerDelegate>(nullptr, gfx::makeRect(0, 20, 320, 24));
        window->addSubview(strip.get());
        return strip;
    }
    core::Ref<OFTickerView> strip;
};

Stage& stage() {
    static Stage* s = new Stage;  // lives for the process
    return *s;
}

// ---- the table

// The client as the page sees it here: online.
class OnlineClient : public OFClientContext {
public:
    bool isOnline() override { return true; }
};

// The page's score source holding each load's two replies until the
// benchmark hands them their records.
struct HeldReplies {
    OFDelegate friends;
    OFDelegate everyone;
};

// The 25 + 25 records both sides show.
struct Replies {
    core::Ref<OFPaginatedSeries> friends = OFHighScoreSamples::friendsPage(25);
    core::Ref<OFPaginatedSeries> everyone = OFHighScoreSamples::everyonePage(false);
};

void Table_Page(benchmark::State& state) {
    Stage& s = stage();
    OnlineClient client;
    HeldReplies held;
    Replies replies;
    core::Ref<OFHighScoreController> page = OFPages::load<OFHighScoreController>();
    if (!page) {
        state.SkipWithError("no high-score page");
        return;
    }
    page->setLeaderboard(OFHighScoreSamples::leaderboard().get());
    page->setClientContext(&client);
    OFHighScoreController::Source source;
    source.getPage = [&held](const std::string&, const OFHighScoreService::PageQuery& query,
                             const OFDelegate& success, const OFDelegate&) {
        (query.friendsOnly ? held.friends : held.everyone) = success;
    };
    page->setSource(std::move(source));
    page->view()->setFrame(gfx::makeRect(0, 0, 320, 480));
    s.window->addSubview(page->view());
    page->viewWillAppear(false);  // the first load asks
    page->viewDidAppear(false);
    held.friends.invoke(replies.friends.get());
    held.everyone.invoke(replies.everyone.get());
    s.driver.frame();
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        state.PauseTiming();
        page->reloadDataFromServer();  // both replies held
        held.friends.invoke(replies.friends.get());
        state.ResumeTiming();
        held.everyone.invoke(replies.everyone.get());
        s.driver.frame();
    }
    if (page->sections().size() != 2) state.SkipWithError("the replies were not merged into two sections");
    bench::witnessShownFrames(state, frames, bench::rowsLoadedAndShown<OFHighScoreCell>(*page->tableView()));
    page->view()->removeFromSuperview();
}

// Two titled sections of prepared score rows, each row the page's own cell.
class PlainScores : public core::Object, public ui::TableViewDataSource {
public:
    int numberOfSectionsInTableView(ui::TableView*) override { return int(sections.size()); }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override {
        return int(sections[size_t(section)]->page->count());
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView*, int section) override {
        return sections[size_t(section)]->title;
    }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& p) override {
        core::Ref<ui::TableViewCell> reused =
            table->dequeueReusableCellWithIdentifier(OFHighScoreController::kCellName);
        core::Ref<OFHighScoreCell> cell(dynamic_cast<OFHighScoreCell*>(reused.get()));
        if (!cell) cell = OFHighScoreCell::cell();
        cell->changeResource(sections[size_t(p.section)]->page->objectAtIndex(size_t(p.row)));
        return core::Ref<ui::TableViewCell>(cell.get());
    }
    std::vector<core::Ref<OFTableSectionDescription>> sections;
};

void Table_Plain(benchmark::State& state) {
    Stage& s = stage();
    Replies replies;
    core::Ref<ui::TableView> table =
        ui::TableView::tableViewWithFrame(gfx::makeRect(0, 0, 320, 480), ui::TableViewStyle::Plain);
    table->setRowHeight(OFHighScoreCell::kHeight);
    core::Ref<PlainScores> source(new PlainScores);
    table->setDataSource(source.get());
    s.window->addSubview(table.get());
    auto* everyone = dynamic_cast<OFTableSectionDescription*>(replies.everyone->objectAtIndex(0));
    if (!everyone) {
        state.SkipWithError("no everybody section");
        return;
    }
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        state.PauseTiming();
        source->sections.clear();
        state.ResumeTiming();
        source->sections = {
            OFTableSectionDescription::sectionWithTitle("Friends", replies.friends.get()),
            OFTableSectionDescription::sectionWithTitle(everyone->title, everyone->page.get())};
        table->reloadData();
        s.driver.frame();
    }
    bench::witnessShownFrames(state, frames, bench::rowsLoadedAndShown<OFHighScoreCell>(*table));
    table->removeFromSuperview();
}

// ---- the ticker

void TickerStill(benchmark::State& state) {
    Stage& s = stage();
    core::Ref<OFTickerView> strip = s.showStrip();
    core::Ref<ui::Label> label = OFTickerView::messageLabel(kMessage, 24);
    label->setTransform(gfx::AffineTransform::makeTranslation(60, 0));  // where a scroll passes by
    strip->cropView()->addSubview(label.get());
    s.driver.frame();
    // The compositor draws only what changed, so an unchanged frame draws
    // nothing: the label is moved back and forth by hand the distance a
    // scroll moves it in a frame, so this frame redraws what the scrolling
    // one does, without the ticker's animation.
    const float step = OFTickerView::kPointsPerSecond / 60;
    bool stepped = false;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        stepped = !stepped;
        label->setTransform(gfx::AffineTransform::makeTranslation(stepped ? 60 - step : 60, 0));
        s.driver.frame();
    }
    bench::witnessWork(state, frames.total());
}

void TickerScrolling(benchmark::State& state) {
    Stage& s = stage();
    core::Ref<OFTickerView> strip = s.showStrip();
    int scrolls = 0;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        if (!strip->scrollInProgress()) {
            state.PauseTiming();
            strip->setText(kMessage);
            ++scrolls;
            state.ResumeTiming();
        }
        s.driver.frame();
    }
    if (scrolls == 0 || !strip->label()) state.SkipWithError("the ticker did not scroll");
    bench::witnessWork(state, frames.total());
}

BENCHMARK(Table_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(Table_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(TickerStill)->Unit(benchmark::kMillisecond);
BENCHMARK(TickerScrolling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"2 x 25 scores: second reply to frame", "Table_Page", "Table_Plain"},
                                 {"ticker frame", "TickerScrolling", "TickerStill"}},
                                "(320 x 480 headless; compositor frame, real time)");
}
