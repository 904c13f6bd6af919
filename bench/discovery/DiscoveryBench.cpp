// The Games tab's screens beside a plain baseline:
//   Banner  one composed frame (1/60 s stepped) of a 320 × 480 headless
//           window holding the featured-game banner mid cross-fade (its
//           background plate under the fading picture), against the same
//           frame holding one image view of the banner's size running the
//           same cross-fade
//   Page    a discovery page of 30 categories and 30 games, from its reply
//           to the first composed frame drawn by the GL threads (the
//           records mapped to their rows, sections built, the table
//           reloaded and drawn, the stack's loading screen starting to
//           go), against a plain
//           table view in the same framed stack taking the same 60 records
//           in the same row cells and drawing them.
// Each side witnesses its work (bench::witnessWork): the banner's frames
// composed, the rows the table holds after each reply while it shows records
// (bench::rowsLoadedAndShown).
// The program prints both times and their ratios (goals: the banner at most
// 1.2, the page at most 1.5).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/PageBenchStage.h"
#include "bench/common/UiWitnesses.h"
#include "online/client/front/OFImageCache.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFLoadingController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFFeaturedGameCell.h"
#include "online/pages/game/OFPlayedGameController.h"
#include "online/pages/samples/OFGameDiscoverySamples.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr const char* kFadedTo = "bench/featured.png";
constexpr uint32_t kRecords = 30;
// A frame more than the stack's loading screen takes to come, and to go.
constexpr double kFrame = 1.0 / 60;
constexpr double kOverlayAppears = OFLoadingView::kAppearSeconds + kFrame;
constexpr double kOverlayGoes = OFLoadingView::kDisappearSeconds + kFrame;

// The pages' shared stage, with the image cache and the banner's two
// pictures this benchmark fades between.
struct Stage {
    Stage() {
        OFImageCache::initializeCache();
        from = ui::Image::named("OFNowPlayingBanner.png");
        OFImageCache::sharedInstance()->store(ui::Image::named("OFButtonStarFilled.png").get(), kFadedTo);
        driver.frame();
    }
    bench::PageBenchStage& page = bench::PageBenchStage::shared();
    ui::testing::Driver& driver = page.driver;
    core::Ref<ui::Window>& window = page.window;
    core::Ref<ui::Image> from;
};

Stage& stage() {
    static Stage* s = new Stage;  // lives for the process
    return *s;
}

// ---- the banner

// Starts a long fade (every timed frame is mid-fade) from the plate to the
// cached picture.
void startFade(OFImageView& view) {
    view.setCrossFadeDuration(10);
    view.setImage(stage().from.get());
    view.setImageUrl(kFadedTo, true);
}

// Steps `view`'s fade one composed frame an iteration (Driver::frame),
// restarting it (outside the timing) before it ends. A step of 1/60 s
// (Driver::advance) composed a frame only when the frame timer's tick fell
// inside it, about every other step and once more after some restarts, so
// the frames per iteration, the row's witness, hung on the iteration count
// and the sides' counts differed now and then.
void runFadeFrames(benchmark::State& state, OFImageView& view) {
    Stage& s = stage();
    startFade(view);
    int frames = 0;
    const bench::ComposedFrames composed;
    for (auto _ : state) {
        if (++frames > 500) {
            state.PauseTiming();
            startFade(view);
            frames = 0;
            state.ResumeTiming();
        }
        s.driver.frame();
    }
    if (!view.imageFadingIn()) state.SkipWithError("no fade ran");
    bench::witnessWork(state, composed.total());
}

void Banner_Featured(benchmark::State& state) {
    stage();  // the page classes registered
    core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(OFFeaturedGameCell::kCellName);
    auto* banner = dynamic_cast<OFFeaturedGameCell*>(loaded.get());
    if (!banner || !banner->imageView()) {
        state.SkipWithError("no featured banner");
        return;
    }
    stage().window->addSubview(banner);
    runFadeFrames(state, *banner->imageView());
    banner->removeFromSuperview();
}

void Banner_ImageView(benchmark::State& state) {
    core::Ref<OFImageView> view = OFImageView::imageViewWithFrame(gfx::makeRect(0, 0, 320, 42));
    view->setUnframed(true);
    view->setUseSharpCorners(true);
    stage().window->addSubview(view.get());
    runFadeFrames(state, *view);
    view->removeFromSuperview();
}

// ---- the page

// Witnesses a loop whose every reply ended with `table` as now: the rows it
// holds while it shows records, per iteration.
void witnessRowsLoaded(benchmark::State& state, ui::TableView& table) {
    bench::witnessWork(state,
                       bench::rowsLoadedAndShown<OFTableCellHelper>(table) * double(state.iterations()));
}

void Page_Discovery(benchmark::State& state) {
    Stage& s = stage();
    const core::Ref<OFPaginatedSeries> reply = OFGameDiscoverySamples::discoveryPage(kRecords, kRecords);
    core::Ref<OFPlayedGameController> page = OFPages::load<OFPlayedGameController>();
    if (!page) {
        state.SkipWithError("no played-games page");
        return;
    }
    OFDelegate held;
    page->setTargetDiscoveryPageName("racing");
    page->setSource([&held](uint32_t, const OFDelegate& success, const OFDelegate&) { held = success; });
    // On a stack, as the page takes its answers only there.
    core::Ref<OFFramedNavigationController> stack =
        OFFramedNavigationController::controllerWithRootViewController(page);
    stack->view()->setFrame(gfx::makeRect(0, 0, 320, 480));
    s.window->addSubview(stack->view());
    page->viewWillAppear(false);  // the first load asks
    held.invoke(reply.get());
    s.driver.advance(kOverlayGoes);
    for (auto _ : state) {
        state.PauseTiming();
        // Asked again, the reply held: the stack's loading screen comes up
        // and stays while the page waits, as it does for a reply from the
        // network. The GL threads finish those frames before the timing
        // resumes: left queued, the timed frame's first texture upload would
        // wait for them. They are finished in the compositor's context: a
        // plain glFinish here reaches another context and waits for nothing.
        page->reloadDataFromServer();
        s.driver.advance(kOverlayAppears);
        ui::Compositor::shared().finishFrames();
        state.ResumeTiming();
        held.invoke(reply.get());
        s.driver.frame();
        ui::Compositor::shared().finishFrames();
        state.PauseTiming();
        s.driver.advance(kOverlayGoes);  // the loading screen gone again
        state.ResumeTiming();
    }
    if (page->sections().empty() || page->sections()[0]->page->count() != 2 * kRecords)
        state.SkipWithError("the reply did not become the page's rows");
    witnessRowsLoaded(state, *page->tableView());
    stack->view()->removeFromSuperview();
}

// The same records in the page's row cells, one plain section.
class PlainDiscovery : public core::Object, public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return int(records.size()); }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& p) override {
        core::Object* record = records[size_t(p.row)].get();
        const char* name = dynamic_cast<OFGameDiscoveryCategory*>(record)
                               ? OFGameDiscoveryCategoryCell::kCellName
                               : OFPlayedGameCell::kCellName;
        core::Ref<ui::TableViewCell> cell = table->dequeueReusableCellWithIdentifier(name);
        if (!cell) cell = OFControllerLoader::loadCell(name);
        if (auto* row = dynamic_cast<OFTableCellHelper*>(cell.get())) row->changeResource(record);
        return cell;
    }
    std::vector<core::Ref<core::Object>> records;
};

class PlainDiscoveryHeights : public core::Object, public ui::TableViewDelegate {
public:
    std::optional<float> tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath& p) override {
        return p.row < int(kRecords) ? OFGameDiscoveryCategoryCell::kHeight : OFPlayedGameCell::kHeight;
    }
};

void Page_Plain(benchmark::State& state) {
    Stage& s = stage();
    const core::Ref<OFPaginatedSeries> reply = OFGameDiscoverySamples::discoveryPage(kRecords, kRecords);
    core::Ref<ui::TableView> table =
        ui::TableView::tableViewWithFrame(gfx::makeRect(0, 0, 320, 480), ui::TableViewStyle::Plain);
    core::Ref<PlainDiscovery> source(new PlainDiscovery);
    core::Ref<PlainDiscoveryHeights> heights(new PlainDiscoveryHeights);
    table->setDataSource(source.get());
    table->setDelegate(heights.get());
    // In the same framed stack as the page, so that only the page's work differs.
    core::Ref<ui::ViewController> holder(new ui::ViewController);
    holder->setView(table.get());
    core::Ref<OFFramedNavigationController> stack =
        OFFramedNavigationController::controllerWithRootViewController(holder.get());
    stack->view()->setFrame(gfx::makeRect(0, 0, 320, 480));
    s.window->addSubview(stack->view());
    for (auto _ : state) {
        state.PauseTiming();
        source->records.clear();
        state.ResumeTiming();
        source->records.assign(reply->objects().begin(), reply->objects().end());
        table->reloadData();
        s.driver.frame();
        ui::Compositor::shared().finishFrames();  // the frame drawn, as on the page's side
    }
    witnessRowsLoaded(state, *table);
    stack->view()->removeFromSuperview();
}

BENCHMARK(Banner_Featured)->Unit(benchmark::kMillisecond);
BENCHMARK(Banner_ImageView)->Unit(benchmark::kMillisecond);
BENCHMARK(Page_Discovery)->Unit(benchmark::kMillisecond);
BENCHMARK(Page_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"featured banner cross-fade frame", "Banner_Featured", "Banner_ImageView"},
                                 {"30 + 30 discovery rows: reply to frame", "Page_Discovery", "Page_Plain"}},
                                "(320 x 480 headless; compositor frame, real time)");
}
