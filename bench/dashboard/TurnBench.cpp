// A frame of the dashboard on a large screen (768 x 1024 points, headless)
// while it turns between portrait and landscape (OFDashboard's rotation: the
// root view's transform, bounds and centre animated over 0.4 s), against the
// same frame standing still, redrawn whole. The test dashboard fills the root controller.
// A new turn starts, outside the timing, each time one ends, so every timed
// frame is mid-turn. The program prints both times per frame and their ratio
// (goal: at most 1.2). Each side witnesses its work (bench::witnessWork): the
// frames it composed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/UiWitnesses.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFTestDashboard.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

// The client (no server: nothing is sent) and the dashboard shown full screen.
struct Stage {
    Stage() {
        const std::filesystem::path dir(folder.path());
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("VARNOTREK_DOCUMENTS", (dir / "Documents").c_str(), 1);
        setenv("VARNOTREK_ONLINE_SETTINGS", (dir / "none.xml").c_str(), 1);
        core::UserDefaults::resetStandard();
        ZaruZudiv::initialize(
            "key", "secret", "Varnotrek", {}, nullptr,
            {.secretStore = std::make_shared<OFFileSecretStore>((dir / "tokens").string())});
        OFTestDashboard::registerClasses();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 768, 1024));
        window->makeKeyAndVisible();
        dashboard = OFTestDashboard::build(gfx::makeRect(0, 0, 768, 1024));
        OFDashboard::presentRootControllerWithModal(dashboard.get());
        driver.advance(0.6);
    }
    core::testing::TempDir folder;
    OFDashboardState dashboardState;  // the dashboard's and the loader's while the bench runs
    ui::testing::Driver driver{ui::testing::DriverOptions{{768, 1024}}};
    core::Ref<ui::Window> window;
    core::Ref<OFTestDashboard> dashboard;
};

Stage& stage() {
    static Stage* s = new Stage;  // lives for the process
    return *s;
}

// The first view (breadth first) with a plain background colour covering the
// whole screen: the bottom layer of the dashboard's picture.
ui::View* screenFillingView(ui::View& root) {
    std::vector<ui::View*> queue{&root};
    for (size_t i = 0; i < queue.size(); ++i) {
        ui::View* view = queue[i];
        const auto& colour = view->backgroundColor();
        if (view->isHidden() || view->alpha() <= 0) continue;
        const gfx::Size size = view->bounds().size;  // either way up, as the turns leave it
        if (colour && colour->alpha() > 0 && !colour->patternImage() &&
            std::min(size.width, size.height) >= 768 && std::max(size.width, size.height) >= 1024)
            return view;
        for (const core::Ref<ui::View>& sub : view->subviews()) queue.push_back(sub.get());
    }
    return nullptr;
}

// The compositor redraws only what changed, so a frame standing still would
// draw nothing: the colour of the view under the whole screen alternates
// between its own and one a step away, which makes every frame a
// whole redraw of the same layers without rastering anything again.
void DashboardFrame(benchmark::State& state) {
    Stage& s = stage();
    s.driver.advance(0.5);  // any turn has ended
    ui::View* bottom = screenFillingView(*s.window);
    if (!bottom) {
        state.SkipWithError("no view fills the screen");
        return;
    }
    const ui::Color own = *bottom->backgroundColor();
    const gfx::Color& c = own.rgba();
    const float delta = 2.0f / (255 * c.a);  // a step the premultiplied bytes keep
    const ui::Color step = ui::Color::colorWithRed(c.r > 0.5f ? c.r - delta : c.r + delta, c.g, c.b, c.a);
    bool stepped = false;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        stepped = !stepped;
        bottom->setBackgroundColor(stepped ? step : own);
        s.driver.frame();
    }
    bench::witnessWork(state, frames.total());
    bottom->setBackgroundColor(own);
}

void DashboardFrameTurning(benchmark::State& state) {
    Stage& s = stage();
    constexpr int kTurnFrames = 23;  // inside the 0.4 s (24 frames) of a turn
    int frame = kTurnFrames;
    int turns = 0;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        if (++frame > kTurnFrames) {
            state.PauseTiming();
            OFDashboard::setDashboardOrientation(OFDashboard::dashboardOrientation() == 1 ? 3 : 1);
            frame = 1;
            ++turns;
            state.ResumeTiming();
        }
        s.driver.frame();
    }
    if (turns == 0 || !OFDashboard::isShowingFullScreen()) state.SkipWithError("the dashboard did not turn");
    bench::witnessWork(state, frames.total());
}

BENCHMARK(DashboardFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(DashboardFrameTurning)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv, {{"dashboard frame", "DashboardFrameTurning", "DashboardFrame"}},
        "(768 x 1024 headless, the test dashboard in the root controller; goal <= 1.2x)");
}
