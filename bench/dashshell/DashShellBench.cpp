// The dashboard's framed page stack beside its plain navigation stack doing
// the same page changes:
//   PushPop  a driver's page (the sample leaderboard, with the player banner
//            for the driver) pushed in the driver's context and popped, both
//            animated; 0.8 s of frames after each (the frame's banner and
//            bar slides included), every frame composed on the manual clock.
//            The plain side pushes and pops the same page on an
//            OFNavigationController for the same frames.
// Both sides make a new page for each push, as the dashboard does. The
// figures are per frame composed: the framed stack composes more frames a
// push and pop than the plain one (its bar and banner slide), so a time per
// push and pop would compare unequal work. Each side witnesses the pushes
// whose page showed its record rows once settled (bench::witnessWork) and
// reports the frames it composed per push and pop ("frames").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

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

// Pushes a new driver's page with `push`, settles, pops it, settles; each
// cycle timed per frame it composed (manual time: the framed stack composes
// some 87 frames a cycle, its bar and banner sliding, the plain one some 47).
template <class Push>
void pushAndPop(benchmark::State& state, OFNavigationController& stack, Push push) {
    ui::testing::Driver& driver = stage().driver;
    stage().window->addSubview(stack.view());
    stack.view()->setFrame(stage().window->bounds());
    driver.frame();
    double pagesShown = 0;  // the cycles whose pushed page showed its record rows, settled
    auto cycle = [&] {
        core::Ref<OFSamplePlayerPage> page = OFSamplePlayerPage::page();
        push(page.get());
        driver.advance(kSettleSeconds);
        pagesShown += recordRowsShown(*page->tableView()) > 0;
        stack.popViewControllerAnimated(true);
        driver.advance(kSettleSeconds);
    };
    for (int i = 0; i < 3; ++i) cycle();  // warm
    pagesShown = 0;
    const uint64_t composedBefore = driver.compositor().composedFrames();
    for (auto _ : state) {
        const uint64_t framesBefore = driver.compositor().composedFrames();
        const auto start = std::chrono::steady_clock::now();
        cycle();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        const uint64_t frames = std::max<uint64_t>(1, driver.compositor().composedFrames() - framesBefore);
        state.SetIterationTime(spent.count() / double(frames));
    }
    driver.compositor().finishFrames();
    const double iterations = double(state.iterations());
    state.counters["frames"] = double(driver.compositor().composedFrames() - composedBefore) / iterations;
    bench::witnessWork(state, pagesShown);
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

BENCHMARK(PushPop_Framed)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(PushPop_Plain)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv, {{"page with its banner pushed and popped", "PushPop_Framed", "PushPop_Plain"}},
        "(real time per frame composed while pushing and popping)");
}
