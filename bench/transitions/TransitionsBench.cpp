// One director frame (headless 320 × 480) while a scene transition runs,
// against a frame of the same two scenes drawn by the plain transition
// scene, which draws both scenes and runs no effect:
//
//   Frame_SplitCols, Frame_SplitRows  the whole picture goes through a grid
//                                     (render to texture, then the mesh)
//   Frame_ShrinkGrow                  two scale actions with easing
//   Frame_TwoScenes                   the baseline
//
// The transitions are made long (an hour) so that every timed frame is a
// frame of the effect; frames are 1/60 s apart on the stage's stepped clock. Each scene is a full-screen
// colour layer with 50 smaller layers over it. Each side witnesses its work
// (bench::witnessWork): the frames presented, times the pixels the last one
// showed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "bench/common/BenchSupport.h"
#include "bench/common/GlWitnesses.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/EAGLView.h"
#include "engine/testing/SceneStage.h"
#include "engine/touch/CCLayer.h"
#include "engine/transitions/CCTransition.h"

namespace {

constexpr float kForever = 3600;

core::Ref<CCScene> sceneOf(uint8_t red) {
    core::Ref<CCScene> scene = CCScene::node();
    scene->addChild(CCColorLayer::layerWithColor(ccColor4B{red, 40, 90, 255}).get());
    for (int i = 0; i < 50; ++i) {
        core::Ref<CCColorLayer> l =
            CCColorLayer::layerWithColor(ccColor4B{uint8_t(i * 5), red, 20, 200}, 40, 30);
        l->setPosition({float(i * 37 % 280), float(i * 53 % 450)});
        scene->addChild(l.get());
    }
    return scene;
}

// The timer director on a headless 320 × 480 stage; made once and kept until
// the process ends.
enginetest::SceneStage& stage() {
    static enginetest::SceneStage* s = [] {
        enginetest::SceneStageOptions options;
        options.directorType = CCDirectorType::Timer;
        auto* made = new enginetest::SceneStage(options);
        made->director()->runWithScene(CCScene::node().get());
        made->frames(1);
        return made;
    }();
    return *s;
}

using Make = std::function<core::Ref<CCTransitionScene>(CCScene*)>;

// Installs fresh scenes A and B and a transition from A to B, then times frames.
void runFrames(benchmark::State& state, const Make& make) {
    enginetest::SceneStage& s = stage();
    CCDirector* d = s.director();
    core::Ref<CCScene> a = sceneOf(200), b = sceneOf(30);
    d->replaceScene(a.get());
    s.frames(1);
    d->replaceScene(make(b.get()).get());
    s.frames(2);
    gl::Drawable& layer = *s.view()->layer();
    const uint64_t before = layer.presentedFrames();
    for (auto _ : state) s.frames(1);
    bench::witnessWork(state, double(layer.presentedFrames() - before) * bench::pixelsPresented(layer));
}

void Frame_SplitCols(benchmark::State& state) {
    runFrames(state, [](CCScene* s) -> core::Ref<CCTransitionScene> {
        return CCSplitColsTransition::transitionWithDuration(kForever, s);
    });
}
void Frame_SplitRows(benchmark::State& state) {
    runFrames(state, [](CCScene* s) -> core::Ref<CCTransitionScene> {
        return CCSplitRowsTransition::transitionWithDuration(kForever, s);
    });
}
void Frame_ShrinkGrow(benchmark::State& state) {
    runFrames(state, [](CCScene* s) -> core::Ref<CCTransitionScene> {
        return CCShrinkGrowTransition::transitionWithDuration(kForever, s);
    });
}
void Frame_TwoScenes(benchmark::State& state) {
    runFrames(state, [](CCScene* s) { return CCTransitionScene::transitionWithDuration(kForever, s); });
}

constexpr int kRepetitions = 5;
BENCHMARK(Frame_SplitCols)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(Frame_SplitRows)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(Frame_ShrinkGrow)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(Frame_TwoScenes)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    // The software rasteriser draws on the calling thread unless told
    // otherwise, so a frame's time is the work of one thread.
    setenv("LP_NUM_THREADS", "0", 0);
    stage();  // set up outside the timings
    // Google Benchmark names repeated real-time runs "<name>/repeats:N/real_time".
    const std::string suffix = "/repeats:" + std::to_string(kRepetitions) + "/real_time";
    return bench::runWithRatios(
        argc, argv,
        {{"split columns", "Frame_SplitCols" + suffix, "Frame_TwoScenes" + suffix},
         {"split rows", "Frame_SplitRows" + suffix, "Frame_TwoScenes" + suffix},
         {"shrink-grow", "Frame_ShrinkGrow" + suffix, "Frame_TwoScenes" + suffix}},
        "ms per frame, headless 320 x 480; baseline: the same two scenes without an effect");
}
