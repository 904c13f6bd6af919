// The dashboard's framed page stack beside its plain navigation stack doing
// the same page changes:
//   PushPop  a driver's page (the sample leaderboard, with the player banner
//            for the driver) pushed in the driver's context and popped, both
//            animated; 0.8 s of frames after each (the frame's banner and
//            bar slides included), every frame composed on the manual clock.
//            The plain side pushes and pops the same page on an
//            OFNavigationController for the same frames.
// Both sides make a new page for each push, as the dashboard does. Each side
// witnesses the record rows its pushed page showed once settled
// (bench::witnessWork) and reports the frames it composed per push and pop
// ("frames").
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr double kSettleSeconds = 0.8;

struct Stage {
    Stage() {
        core::RunLoop::initMain();
        core::testing::useBuildAssetsAsMainBundle();
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        driver.frame();
    }
    OFDashboardState dashboardState;  // the dashboard's and the loader's while the bench runs
    ui::testing::Driver driver;
    core::Ref<ui::Window> window;
    core::Ref<OFUser> driverShown =
        OFDashboardSamples::bannerPlayer(4210, "Ann Rally", 1250, "Varnotrek", true);
};

Stage& stage() {
    static Stage* s = new Stage;  // lives for the process
    return *s;
}

// The record rows `table` shows now (a page that dropped its reply shows none).
int recordRowsShown(ui::TableView& table) {
    int rows = 0;
    for (ui::TableViewCell* cell : table.visibleCells())
        rows += dynamic_cast<OFSampleLeaderboardCell*>(cell) != nullptr;
    return rows;
}

// Pushes a new driver's page with `push`, settles, pops it, settles.
template <class Push>
void pushAndPop(benchmark::State& state, OFNavigationController& stack, Push push) {
    ui::testing::Driver& driver = stage().driver;
    stage().window->addSubview(stack.view());
    stack.view()->setFrame(stage().window->bounds());
    driver.frame();
    double rowsShown = 0;  // the pushed pages' record rows, each page settled
    auto cycle = [&] {
        core::Ref<OFSamplePlayerPage> page = OFSamplePlayerPage::page();
        push(page.get());
        driver.advance(kSettleSeconds);
        rowsShown += double(recordRowsShown(*page->tableView()));
        stack.popViewControllerAnimated(true);
        driver.advance(kSettleSeconds);
    };
    for (int i = 0; i < 3; ++i) cycle();  // warm
    rowsShown = 0;
    const uint64_t composedBefore = driver.compositor().composedFrames();
    for (auto _ : state) cycle();
    driver.compositor().finishFrames();
    const double iterations = double(state.iterations());
    state.counters["frames"] = double(driver.compositor().composedFrames() - composedBefore) / iterations;
    bench::witnessWork(state, rowsShown);
    stack.view()->removeFromSuperview();
}

core::Ref<OFSampleLeaderboardController> rootList() {
    core::Ref<OFSampleLeaderboardController> list = OFSampleLeaderboardController::controllerWithPages();
    list->setTitle("Varnotrek");
    return list;
}

void PushPop_Framed(benchmark::State& state) {
    core::Ref<OFSampleLeaderboardController> root = rootList();
    core::Ref<OFFramedNavigationController> stack =
        OFFramedNavigationController::controllerWithRootViewController(root.get());
    pushAndPop(state, *stack, [&](ui::ViewController* page) {
        stack->pushViewController(page, true, stage().driverShown.get());
    });
}

void PushPop_Plain(benchmark::State& state) {
    core::Ref<OFSampleLeaderboardController> root = rootList();
    core::Ref<OFNavigationController> stack =
        OFNavigationController::controllerWithRootViewController(root.get());
    pushAndPop(state, *stack, [&](ui::ViewController* page) { stack->pushViewController(page, true); });
}

BENCHMARK(PushPop_Framed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PushPop_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv, {{"page with its banner pushed and popped", "PushPop_Framed", "PushPop_Plain"}},
        "(real time per push and pop, 96 frames composed)");
}
