// The action manager's update with 1,000 running nodes, each running a
// sequence (moves), a spawn (a turn beside a scale sequence) and an eased
// move, all repeated forever, against a baseline loop that computes and sets
// the same properties on the same nodes directly. Global operator new is
// replaced to count allocations: each benchmark reports allocations per
// frame (the manager's target is none once warm). After the usual table the
// program prints both times per frame, their ratio (ours / baseline) and the
// allocation counts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/CCActionEase.h"
#include "engine/CCActionManager.h"
#include "engine/CCIntervalActionMotion.h"
#include "engine/CCIntervalActionTransform.h"
#include "engine/CCNode.h"

// ---------------------------------------------------------------------------
// Allocation counting

namespace {
std::atomic<uint64_t> gAllocations{0};
}

// noinline keeps the compiler from pairing the inlined malloc with the
// built-in operator delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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

void report(benchmark::State& state, uint64_t allocationsBefore) {
    uint64_t allocations = gAllocations.load() - allocationsBefore;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void ActionManager(benchmark::State& state) {
    scene();
    CCActionManager* manager = CCActionManager::sharedManager();
    for (int i = 0; i < 120; ++i) manager->update(kFrame);  // warm: two full cycles
    uint64_t before = gAllocations.load();
    for (auto _ : state) manager->update(kFrame);
    report(state, before);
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
    uint64_t before = gAllocations.load();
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
    report(state, before);
}

BENCHMARK(ActionManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(Baseline)->Unit(benchmark::kMicrosecond);

// Prints the console table and keeps each run's time and allocation counter.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            times[r.benchmark_name()] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            auto found = r.counters.find("allocs/frame");
            if (found != r.counters.end()) allocations[r.benchmark_name()] = found->second.value;
        }
    }
    std::map<std::string, double> times;  // seconds per frame
    std::map<std::string, double> allocations;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.times.find("ActionManager");
    auto base = reporter.times.find("Baseline");
    if (ours != reporter.times.end() && base != reporter.times.end()) {
        std::printf("\n%d nodes, 3 actions each, one frame (real time):\n", kNodes);
        std::printf("  action manager %10.1f us   %6.2f allocations/frame\n", ours->second * 1e6,
                    reporter.allocations["ActionManager"]);
        std::printf("  baseline loop  %10.1f us   %6.2f allocations/frame\n", base->second * 1e6,
                    reporter.allocations["Baseline"]);
        std::printf("  ratio          %10.2f\n", ours->second / base->second);
    }
    benchmark::Shutdown();
    return 0;
}
