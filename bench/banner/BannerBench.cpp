// One frame of the game's menu on a headless 320 × 480 stage (the director's
// frame and the compositor's, composed), with a status banner (or a received
// challenge's banner) sliding in over it, against the same frame without it. The banner is shown
// again each time its 0.25-s slide ends (outside the timing), so every timed
// frame has one moving. The program prints both times per frame and their
// ratio (goal: at most 1.2). Each side witnesses its work (bench::witnessWork):
// the stage's frames it timed, with the banner shown on the banner's sides
// (the compositor may compose a frame more while a banner comes in, so its
// count is no measure of the work asked).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/common/BenchSupport.h"
#include "engine/testing/UiStage.h"
#include "game/Menu.h"
#include "game/Sound.h"
#include "game/testing/SilentSound.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/banners/OFNotificationView.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/layout/ClassRegistry.h"

namespace {

// The process's stage with the menu running.
struct World {
    World() {
        setenv("VARNOTREK_DOCUMENTS", documents.path().c_str(), 1);
        game::setSound(&sound);
        OFNotificationView::registerClasses(ui::ClassRegistry::shared());
        stage.director()->runWithScene(game::Menu::scene());
        stage.advance(1);
    }
    core::testing::TempDir documents;
    game::testing::SilentSound sound;
    enginetest::UiStage stage;
    OFNotification banners;  // the built-in host: the key window
};

World& world() {
    static World* w = new World;
    return *w;
}

OFNotificationView* shownBanner() {
    for (const auto& v : world().stage.window()->subviews())
        if (auto* b = dynamic_cast<OFNotificationView*>(v.get())) return b;
    return nullptr;
}

void removeBanners() {
    while (OFNotificationView* b = shownBanner()) b->removeFromSuperview();
}

void MenuFrame(benchmark::State& state) {
    World& w = world();
    removeBanners();
    for (auto _ : state) w.stage.frame();
    bench::witnessWork(state, double(state.iterations()));
}

// The two banners' data, made once: the timing is the frames'.
void showTextBanner() {
    static const core::Ref<OFNotificationData> notice =
        OFNotificationData::dataWithText("New high score! Saving locally.", 5);
    world().banners.showBackgroundNotice(*notice, OFNotificationStatusFailure);
}

void showChallengeBanner() {
    static const core::Ref<OFReceivedChallengeNotificationData> challenge = [] {
        core::Ref<OFUser> challenger = OFUser::user();
        challenger->setName("Bo");
        return OFReceivedChallengeNotificationData::dataWithChallenge(OFChallengeSummary{challenger, ""});
    }();
    world().banners.showChallengeNotice(*challenge);
}

// Frames with the banner `showBanner` makes sliding in, shown again as each
// slide ends.
void framesWithSlidingBanner(benchmark::State& state, void (*showBanner)()) {
    World& w = world();
    int frame = 0;
    auto show = [&] {
        removeBanners();
        showBanner();
        w.stage.frame();  // configured and added: the slide starts
        frame = 0;
    };
    show();
    for (auto _ : state) {
        if (++frame > 14) {  // the slide lasts 15 frames
            state.PauseTiming();
            show();
            state.ResumeTiming();
        }
        w.stage.frame();
    }
    if (!shownBanner()) state.SkipWithError("no banner was shown");
    bench::witnessWork(state, shownBanner() ? double(state.iterations()) : 0);
}

void MenuFrameWithBanner(benchmark::State& state) {
    framesWithSlidingBanner(state, showTextBanner);
}

void MenuFrameWithChallengeBanner(benchmark::State& state) {
    framesWithSlidingBanner(state, showChallengeBanner);
}

BENCHMARK(MenuFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(MenuFrameWithBanner)->Unit(benchmark::kMillisecond);
BENCHMARK(MenuFrameWithChallengeBanner)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"menu frame", "MenuFrameWithBanner", "MenuFrame"},
         {"menu frame, challenge banner", "MenuFrameWithChallengeBanner", "MenuFrame"}},
        "(320 x 480 headless; director frame and compositor frame, real time)");
}
