// The action manager's update with 1,000 running nodes, each running a
// sequence (moves), a spawn (a turn beside a scale sequence) and an eased
// move, all repeated forever, against a baseline loop that computes and sets
// the same properties on the same nodes directly. Each benchmark counts the
// allocations made while timed (bench/common), one iteration being one
// frame: the manager's target is none once warm. Each side witnesses its work
// (bench::witnessWork): the nodes the timed frames moved, per frame. After the usual table the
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

// Where each node stands and how it is turned and scaled.
struct Pose {
    gfx::Point position;
    float rotation, scale;
    bool operator==(const Pose&) const = default;
};

std::vector<Pose> poses(const Scene& s) {
    std::vector<Pose> out;
    for (const auto& node : s.nodes) out.push_back({node->position(), node->rotation(), node->scaleX()});
    return out;
}

// Witnesses frames that moved the nodes: the nodes whose pose differs from
// `before`, counted once per timed frame.
void witnessNodesMoved(benchmark::State& state, const Scene& s, const std::vector<Pose>& before) {
    const std::vector<Pose> after = poses(s);
    size_t moved = 0;
    for (size_t i = 0; i < after.size(); ++i) moved += !(after[i] == before[i]);
    bench::witnessWork(state, double(moved) * double(state.iterations()));
}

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
    const std::vector<Pose> before = poses(scene());
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) manager->update(kFrame);
    }
    witnessNodesMoved(state, scene(), before);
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
    const std::vector<Pose> before = poses(s);
    {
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
    witnessNodesMoved(state, s, before);
}

BENCHMARK(ActionManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::installEngineServices();  // runAction() reaches the shared manager without a director
    return bench::runWithRatios(argc, argv, {{"frame", "ActionManager", "Baseline"}},
                                "(1,000 nodes, 3 actions each; real time per frame)");
}
