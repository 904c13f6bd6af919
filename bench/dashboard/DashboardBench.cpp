// Opening the test dashboard: OFTestDashboard::build finds the Home tab's
// segmented header through the controller loader (its interface file read
// and decoded), lays out the tab bar and the stack two pages deep, and the
// first frame is composed; the baseline makes the same tree in code
// (OFTestDashboard::buildInCode) and composes the same frame. The view is
// taken off the window after each opening. Each side witnesses its work
// (bench::witnessWork): the frames composed with the dashboard shown, times
// the views of its tree.
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "bench/common/UiWitnesses.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFTestDashboard.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

struct Stage {
    Stage() {
        OFTestDashboard::registerClasses();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        driver.frame();
    }
    OFDashboardState dashboardState;  // the dashboard's and the loader's while the bench runs
    ui::testing::Driver driver;
    core::Ref<ui::Window> window;
};

Stage& stage() {
    static Stage* s = new Stage;  // lives for the process
    return *s;
}

template <class Build>
void open(benchmark::State& state, Build build) {
    Stage& s = stage();
    core::Ref<OFTestDashboard> last;
    const bench::ComposedFrames frames;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            core::Ref<OFTestDashboard> dashboard = build(gfx::makeRect(0, 0, 320, 480));
            s.window->addSubview(dashboard->view());
            s.driver.frame();
            dashboard->view()->removeFromSuperview();
            last = std::move(dashboard);
        }
    }
    bench::witnessShownFrames(state, frames, last ? double(bench::viewsInTree(*last->view())) : 0);
}

void OpenDashboard_Loader(benchmark::State& state) {
    open(state, &OFTestDashboard::build);
}
void OpenDashboard_Code(benchmark::State& state) {
    open(state, &OFTestDashboard::buildInCode);
}

BENCHMARK(OpenDashboard_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDashboard_Code)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"open the test dashboard", "OpenDashboard_Loader", "OpenDashboard_Code"}},
                                "(time per opening: build, lay out, first frame; goal <= 2x)");
}
