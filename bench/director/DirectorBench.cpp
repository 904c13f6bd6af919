// One frame of the director against a plain loop doing the same GL work:
//
//   Frame_Director   drawScene() of a scene holding 10,000 static nodes (a
//                    tree of fan-out 10, five levels: its transforms are
//                    cached after the first frame), headless 320 × 480
//   Frame_PlainLoop  the same GL calls from plain arrays: clear, the frame's
//                    state, one push, multiply and pop per node in the same
//                    order, then the same present
//
// Both present through the GL view, so the difference is the director's and
// the nodes' own work. The summary after the Google Benchmark table gives
// the time per frame of each (the medians of its repetitions) and their
// ratio (director / plain; 1 is no overhead). Each side witnesses its work
// (bench::witnessWork): the frames the GL view presented.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/EAGLView.h"
#include "engine/support/TransformUtils.h"
#include "engine/testing/SceneStage.h"
#include "platform/gl/GL.h"

namespace {

constexpr int kNodes = 10000;
constexpr int kFanOut = 10;

// Node i's parent is (i − 1) / kFanOut; node 0 hangs from the scene.
int parentOf(int i) {
    return i == 0 ? -1 : (i - 1) / kFanOut;
}

struct Placement {
    gfx::Point position;
    float rotation;
    float scale;
};

Placement placementOf(int i) {
    return {{static_cast<float>(i % 37), static_cast<float>(i % 23)},
            static_cast<float>(i % 90),
            1.0f + static_cast<float>(i % 3) * 0.25f};
}

// The timer director on a headless 320 × 480 stage, running a scene of
// kNodes nodes; made once and kept until the process ends.
struct Stage {
    enginetest::SceneStage* stage = nullptr;
    CCDirector* director = nullptr;
    core::Ref<CCScene> scene;
    std::vector<core::Ref<CCNode>> nodes;
};

Stage& stage() {
    static Stage* s = [] {
        auto* st = new Stage;
        enginetest::SceneStageOptions options;
        options.directorType = CCDirectorType::Timer;
        st->stage = new enginetest::SceneStage(options);
        st->director = st->stage->director();
        st->director->setProjection(kCCProjection2D);
        st->scene = CCScene::node();
        for (int i = 0; i < kNodes; ++i) {
            core::Ref<CCNode> n = CCNode::node();
            const Placement p = placementOf(i);
            n->setPosition(p.position);
            n->setRotation(p.rotation);
            n->setScale(p.scale);
            CCNode* parent = i == 0 ? st->scene.get() : st->nodes[static_cast<size_t>(parentOf(i))].get();
            parent->addChild(n);
            st->nodes.push_back(n);
        }
        st->director->runWithScene(st->scene);
        st->director->stopAnimation();  // frames are drawn by the benchmark
        st->stage->frames(1);           // switches to the scene and fills the caches
        return st;
    }();
    return *s;
}

// The frames the director's GL view has presented.
uint64_t presentedFrames() {
    return stage().director->openGLView()->layer()->presentedFrames();
}

void Frame_Director(benchmark::State& state) {
    CCDirector* director = stage().director;
    const uint64_t before = presentedFrames();
    for (auto _ : state) director->drawScene();
    bench::witnessWork(state, double(presentedFrames() - before));
}

// The tree as plain arrays: each node's GL matrix and its children.
struct PlainTree {
    std::vector<std::array<GLfloat, 16>> matrix;
    std::vector<std::vector<int>> children;
    std::vector<int> roots;
};

PlainTree makePlainTree() {
    PlainTree tree;
    tree.matrix.resize(kNodes);
    tree.children.resize(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        // The same local matrices the nodes use.
        CGAffineToGL(stage().nodes[static_cast<size_t>(i)]->nodeToParentTransform(), tree.matrix[i].data());
        if (parentOf(i) < 0) {
            tree.roots.push_back(i);
        } else {
            tree.children[static_cast<size_t>(parentOf(i))].push_back(i);
        }
    }
    return tree;
}

void visitPlain(const PlainTree& tree, int i) {
    glPushMatrix();
    glMultMatrixf(tree.matrix[static_cast<size_t>(i)].data());
    for (int child : tree.children[static_cast<size_t>(i)]) visitPlain(tree, child);
    glPopMatrix();
}

void Frame_PlainLoop(benchmark::State& state) {
    const PlainTree tree = makePlainTree();
    EAGLView* view = stage().director->openGLView();
    const GLfloat sceneMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const uint64_t before = presentedFrames();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
        glPushMatrix();  // the scene
        glMultMatrixf(sceneMatrix);
        for (int root : tree.roots) visitPlain(tree, root);
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopMatrix();
        view->swapBuffers();
    }
    bench::witnessWork(state, double(presentedFrames() - before));
}

// The median of a few repetitions of each: the machine is shared.
constexpr int kRepetitions = 7;
BENCHMARK(Frame_Director)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(Frame_PlainLoop)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    // The software rasteriser draws on the calling thread unless told
    // otherwise, so a frame's time is the work of one thread.
    setenv("LP_NUM_THREADS", "0", 0);
    stage();  // set up outside the timings
    return bench::runWithRatios(argc, argv, {{"Frame", "Frame_Director", "Frame_PlainLoop"}},
                                "(real time per frame, 10,000 nodes, headless 320 x 480)");
}
