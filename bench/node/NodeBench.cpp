// The scheduler and the node tree against plain loops doing the same work:
//
//   Tick        the shared scheduler ticking 1,000 targets, each with one
//               update and two timers firing every tick; the baseline calls
//               the same three member functions on each target through a
//               std::vector.
//   World       nodeToWorldTransform() of every node of a 10,000-node tree
//               whose transforms are cached; the baseline composes the same
//               affine matrices up the same parent chains from plain arrays.
//   WorldMoved  the same after every node was moved (its cached transform
//               rebuilt); the baseline also rebuilds each local matrix.
//
// Each benchmark counts the allocations made while timed (bench/common) and prints them per iteration beside
// the times; the summary after the Google Benchmark table gives ours, the baseline, their ratio (ours /
// baseline; below 1 is faster) and both allocation counts. Each side witnesses its work
// (bench::witnessWork): the targets whose calls ran, per tick; the nodes
// whose world transform the pass reached (not the identity), per pass.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "engine/nodes/CCNode.h"
#include "engine/scheduler/CCScheduler.h"

namespace {
using bench::AllocationCounter;

// --- the scheduler ----------------------------------------------------------

constexpr int kTargets = 1000;
constexpr float kDt = 1.0f / 60;

class Target : public core::Object {
public:
    static core::Ref<Target> make() { return core::Ref<Target>(new Target); }
    __attribute__((noinline)) void update(float dt) { sum_ += dt; }
    __attribute__((noinline)) void fire(float dt) { sum_ += dt * 2; }
    __attribute__((noinline)) void fire2(float dt) { sum_ += dt * 3; }
    float sum() const { return sum_; }

protected:
    Target() = default;

private:
    float sum_ = 0;
};

std::vector<core::Ref<Target>> makeTargets() {
    std::vector<core::Ref<Target>> targets;
    for (int i = 0; i < kTargets; ++i) targets.push_back(Target::make());
    return targets;
}

std::vector<float> sums(const std::vector<core::Ref<Target>>& targets) {
    std::vector<float> out;
    for (const auto& t : targets) out.push_back(t->sum());
    return out;
}

// Witnesses ticks that called the targets: those whose sum grew since
// `before`, once per tick.
void witnessTargetsCalled(benchmark::State& state, const std::vector<core::Ref<Target>>& targets,
                          const std::vector<float>& before) {
    size_t called = 0;
    for (size_t i = 0; i < targets.size(); ++i) called += targets[i]->sum() > before[i];
    bench::witnessWork(state, double(called) * double(state.iterations()));
}

void Tick_Scheduler(benchmark::State& state) {
    auto targets = makeTargets();
    CCScheduler* s = CCScheduler::sharedScheduler();
    for (auto& t : targets) {
        s->scheduleUpdateForTarget(t.get(), 0, false);
        s->scheduleSelector(CORE_SELECTOR(Target, fire), t, 0, false);
        s->scheduleSelector(CORE_SELECTOR(Target, fire2), t, 0, false);
    }
    for (int i = 0; i < 10; ++i) s->tick(kDt);  // warm
    const std::vector<float> before = sums(targets);
    {
        AllocationCounter count(state);
        for (auto _ : state) s->tick(kDt);
    }
    benchmark::DoNotOptimize(targets.front()->sum());
    witnessTargetsCalled(state, targets, before);
    CCScheduler::purgeSharedScheduler();
}

void Tick_PlainLoop(benchmark::State& state) {
    auto refs = makeTargets();
    std::vector<Target*> targets;
    for (auto& t : refs) targets.push_back(t.get());
    const std::vector<float> before = sums(refs);
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            for (Target* t : targets) t->update(kDt);
            for (Target* t : targets) {
                t->fire(kDt);
                t->fire2(kDt);
            }
        }
    }
    benchmark::DoNotOptimize(targets.front()->sum());
    witnessTargetsCalled(state, refs, before);
}

// --- world transforms -------------------------------------------------------

constexpr int kNodes = 10000;
constexpr int kFanOut = 10;

struct Placement {
    gfx::Point position;
    float rotation;
    float scale;
    gfx::Point anchorInPixels;
};

Placement placementOf(int i) {
    return {{static_cast<float>(i % 37), static_cast<float>(i % 23)},
            static_cast<float>(i % 90),
            1.0f + static_cast<float>(i % 3) * 0.25f,
            {static_cast<float>(i % 5), static_cast<float>(i % 7)}};
}

// Node i's parent is (i − 1) / kFanOut: five levels, breadth first.
int parentOf(int i) {
    return i == 0 ? -1 : (i - 1) / kFanOut;
}

struct Tree {
    std::vector<core::Ref<CCNode>> nodes;
};

Tree makeTree() {
    Tree tree;
    for (int i = 0; i < kNodes; ++i) {
        core::Ref<CCNode> n = CCNode::node();
        const Placement p = placementOf(i);
        n->setContentSize({p.anchorInPixels.x * 2, p.anchorInPixels.y * 2});
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(p.position);
        n->setRotation(p.rotation);
        n->setScale(p.scale);
        if (i > 0) tree.nodes[static_cast<size_t>(parentOf(i))]->addChild(n);
        tree.nodes.push_back(n);
    }
    return tree;
}

// The node's local matrix, built as the node builds it.
gfx::AffineTransform localOf(const Placement& p) {
    gfx::AffineTransform t;
    t = t.translated(p.position.x, p.position.y);
    if (p.rotation != 0) t = t.rotated(-0.017453292f * p.rotation);
    if (p.scale != 1) t = t.scaled(p.scale, p.scale);
    if (!(p.anchorInPixels == gfx::kPointZero)) t = t.translated(-p.anchorInPixels.x, -p.anchorInPixels.y);
    return t;
}

struct PlainTree {
    std::vector<int> parent;
    std::vector<Placement> placement;
    std::vector<gfx::AffineTransform> local;
};

PlainTree makePlainTree() {
    PlainTree tree;
    for (int i = 0; i < kNodes; ++i) {
        tree.parent.push_back(parentOf(i));
        tree.placement.push_back(placementOf(i));
        tree.local.push_back(localOf(tree.placement.back()));
    }
    return tree;
}

gfx::AffineTransform plainWorld(const PlainTree& tree, int i) {
    gfx::AffineTransform t = tree.local[static_cast<size_t>(i)];
    for (int p = tree.parent[static_cast<size_t>(i)]; p >= 0; p = tree.parent[static_cast<size_t>(p)]) {
        t = gfx::concat(t, tree.local[static_cast<size_t>(p)]);
    }
    return t;
}

// Witnesses passes over a tree whose nodes' world transforms are these:
// the nodes placed somewhere (not the identity), once per pass.
template <class WorldOf>
void witnessNodesPlaced(benchmark::State& state, WorldOf worldOf) {
    size_t placed = 0;
    for (int i = 0; i < kNodes; ++i) placed += !(worldOf(i) == gfx::AffineTransform());
    bench::witnessWork(state, double(placed) * double(state.iterations()));
}

void World_Nodes(benchmark::State& state) {
    Tree tree = makeTree();
    for (auto& n : tree.nodes) n->nodeToWorldTransform();  // warm the caches
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            for (auto& n : tree.nodes) benchmark::DoNotOptimize(n->nodeToWorldTransform());
        }
    }
    witnessNodesPlaced(state, [&](int i) { return tree.nodes[size_t(i)]->nodeToWorldTransform(); });
}

void World_PlainLoop(benchmark::State& state) {
    PlainTree tree = makePlainTree();
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            for (int i = 0; i < kNodes; ++i) benchmark::DoNotOptimize(plainWorld(tree, i));
        }
    }
    witnessNodesPlaced(state, [&](int i) { return plainWorld(tree, i); });
}

void WorldMoved_Nodes(benchmark::State& state) {
    Tree tree = makeTree();
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            for (auto& n : tree.nodes) n->setRotation(n->rotation());  // marks the cached transforms dirty
            for (auto& n : tree.nodes) benchmark::DoNotOptimize(n->nodeToWorldTransform());
        }
    }
    witnessNodesPlaced(state, [&](int i) { return tree.nodes[size_t(i)]->nodeToWorldTransform(); });
}

void WorldMoved_PlainLoop(benchmark::State& state) {
    PlainTree tree = makePlainTree();
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            for (int i = 0; i < kNodes; ++i)
                tree.local[static_cast<size_t>(i)] = localOf(tree.placement[static_cast<size_t>(i)]);
            for (int i = 0; i < kNodes; ++i) benchmark::DoNotOptimize(plainWorld(tree, i));
        }
    }
    witnessNodesPlaced(state, [&](int i) { return plainWorld(tree, i); });
}

BENCHMARK(Tick_Scheduler);
BENCHMARK(Tick_PlainLoop);
BENCHMARK(World_Nodes);
BENCHMARK(World_PlainLoop);
BENCHMARK(WorldMoved_Nodes);
BENCHMARK(WorldMoved_PlainLoop);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"Tick", "Tick_Scheduler", "Tick_PlainLoop"},
                                 {"World", "World_Nodes", "World_PlainLoop"},
                                 {"WorldMoved", "WorldMoved_Nodes", "WorldMoved_PlainLoop"}},
                                "(real time per tick or per pass over the tree)");
}
