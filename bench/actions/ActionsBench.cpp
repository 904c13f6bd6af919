// The action manager's update with 1,000 running nodes, each running a
// sequence (moves), a spawn (a turn beside a scale sequence) and an eased
// move, all repeated forever, against a baseline loop that computes and sets
// the same properties on the same nodes directly. Each benchmark counts the
// allocations made while timed (bench/common), one iteration being one
// frame: the manager's target is none once warm. After the usual table the
// program prints both times per frame, their ratio (ours / baseline; below 1
// is faster) and the allocation counts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/actions/CCIntervalActionTransform.h"
#include "engine/director/EngineServices.h"
#include "engine/nodes/CCNode.h"

namespace {

constexpr int kNodes = 1000;
constexpr float kFrame = 1.0f / 60;

struct Scene {
    std::vector<core::Ref<CCNode>> nodes;
};

Scene& scene() {
    static Scene s = [] {
        Scene made;
        for (int i = 0; i < kNodes; ++i) {
            core::Ref<CCNode> node = CCNode::node();
            node->onEnter();
            node->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOne(
                CCMoveBy::actionWithDuration(1, {50, 0}), CCMoveBy::actionWithDuration(1, {-50, 0}))));
            node->runAction(CCRepeatForever::actionWithAction(
                CCSpawn::actionOne(CCRotateBy::actionWithDuration(2, 360),
                                   CCSequence::actionOne(CCScaleTo::actionWithDuration(1, 2),
                                                         CCScaleTo::actionWithDuration(1, 1)))));
            node->runAction(CCRepeatForever::actionWithAction(
                CCEaseSineInOut::actionWithAction(CCMoveBy::actionWithDuration(2, {0, 30}))));
            made.nodes.push_back(node);
        }
        return made;
    }();
    return s;
}

void ActionManager(benchmark::State& state) {
    scene();
    CCActionManager* manager = CCActionManager::sharedManager();
    for (int i = 0; i < 120; ++i) manager->update(kFrame);  // warm: two full cycles
    bench::AllocationCounter count(state);
    for (auto _ : state) manager->update(kFrame);
}

// The same per-frame work written out: the same curves, the same setters.
void Baseline(benchmark::State& state) {
    Scene& s = scene();
    struct Clock {
        float elapsed = 0;
        gfx::Point start;
        float rotation = 0;
        float scale = 1;
    };
    std::vector<Clock> clocks(s.nodes.size());
    for (size_t i = 0; i < s.nodes.size(); ++i) clocks[i].start = s.nodes[i]->position();
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        for (size_t i = 0; i < s.nodes.size(); ++i) {
            CCNode* node = s.nodes[i].get();
            Clock& c = clocks[i];
            c.elapsed += kFrame;
            float cycle = std::fmod(c.elapsed, 2.0f);
            float half = cycle < 1 ? cycle : 2 - cycle;
            float eased = -0.5f * (std::cos(3.1415927f * (cycle / 2)) - 1);
            node->setPosition({c.start.x + 50 * half, c.start.y + 30 * eased});
            node->setRotation(c.rotation + 360 * (cycle / 2));
            float scale = cycle < 1 ? 1 + cycle : 2 - (cycle - 1);
            node->setScaleX(scale);
            node->setScaleY(scale);
        }
    }
}

BENCHMARK(ActionManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::installEngineServices();  // runAction() reaches the shared manager without a director
    return bench::runWithRatios(argc, argv, {{"frame", "ActionManager", "Baseline"}},
                                "(1,000 nodes, 3 actions each; real time per frame)");
}
