// What visit() and transform() do to a real ES 1.1 model-view matrix (no
// pixels: the frame tests read those): the node's matrix, vertex z, the
// camera about the anchor, the drawing order, skipped invisible subtrees,
// and the grid hooks with the ancestors re-applied.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/TransformUtils.h"
#include "engine/tests/nodes/NodeProbe.h"
#include "platform/gl/GL.h"
#include "platform/gl/testing/OffscreenContext.h"

using core::Ref;
using gfx::Point;
using nodetest::events;
using nodetest::joined;
using nodetest::pointNear;
using nodetest::Recorder;

// Sole definition of this virtual, so a test program that creates a TestGrid must link this file
// too. Unless the node applies its ancestors again afterwards, their offsets are missing from what
// is drawn under the grid.
void nodetest::TestGrid::beforeDraw() {
    logEvent("grid.beforeDraw");
    glLoadIdentity();
}

namespace {

using Matrix = std::array<float, 16>;

Matrix modelview() {
    Matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// The column-major matrix applied to (x, y, z, 1).
std::array<float, 3> apply(const Matrix& m, float x, float y, float z) {
    // The fourth component is dropped, which holds while the bottom row is 0, 0, 0, 1. A
    // translation by (10, 20) sits in m[12] and m[13], so (1, 0, 0) gives (11, 20, 0).
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

::testing::AssertionResult matrixNear(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 16; ++i) {
        // Stops at the first element off by 1e-4 or more; a NaN also counts as a mismatch, because
        // near() is false for it.
        if (!nodetest::near(actual[i], expected[i])) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual[i] << " instead of " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

Matrix glOf(const gfx::AffineTransform& t) {
    Matrix m;
    CGAffineToGL(t, m.data());
    return m;
}

class NodeDraw : public ::testing::Test {
protected:
    void SetUp() override {
        events().clear();
        // rfind from position 0 is a prefix test. The matrix calls below exist in ES 1.1 but not
        // in ES 2, and a fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(gl.version().rfind("OpenGL ES-CM 1.1", 0), 0u) << gl.version();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    gl::testing::OffscreenContext gl;
};

TEST_F(NodeDraw, TransformMultipliesByTheNodeMatrixAndVertexZ) {
    Ref<CCNode> n = CCNode::node();
    n->setContentSize({40, 20});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition({100, 50});
    n->setRotation(90);
    n->setScale(2);
    n->transform();
    EXPECT_TRUE(matrixNear(modelview(), glOf(n->nodeToParentTransform())));
    const auto corner = apply(modelview(), 0, 0, 0);  // (−20, −10) × 2, clockwise, + (100, 50)
    // The anchor is at (20, 10), so the corner starts at (−20, −10), doubles to (−40, −20), turns
    // clockwise to (−20, 40) and lands on (80, 90).
    EXPECT_TRUE(pointNear({corner[0], corner[1]}, {80, 90}));

    // transform() multiplies into the current matrix, so without this reset the second result
    // would stack on the first.
    glLoadIdentity();
    n->setVertexZ(-7);
    n->transform();
    EXPECT_FLOAT_EQ(apply(modelview(), 0, 0, 0)[2], -7);

    glLoadIdentity();
    n->setPosition({0, 0});  // the cached GL matrix follows the change
    // glOf() describes a flat transform, so a leftover z of −7 would fail the comparison.
    n->setVertexZ(0);
    n->transform();
    EXPECT_TRUE(matrixNear(modelview(), glOf(n->nodeToParentTransform())));
}

TEST_F(NodeDraw, VisitDrawsBehindThenSelfThenInFrontWithWorldMatrices) {
    Ref<Recorder> root = Recorder::make("R");
    root->setPosition({10, 20});
    const struct {
        const char* name;
        int32_t z;
        Point position;
    } kids[] = {{"A", 0, {1, 0}}, {"B", -1, {2, 0}}, {"C", 0, {3, 0}}, {"D", 1, {4, 0}}, {"E", -1, {5, 0}}};
    std::vector<Ref<Recorder>> nodes;
    std::vector<std::string> wrongMatrix;
    for (const auto& k : kids) {
        nodes.push_back(Recorder::make(k.name));
        Recorder* n = nodes.back().get();
        n->setPosition(k.position);
        n->onDraw = [n, &wrongMatrix] {
            // Mismatches are gathered by name while the matrix is current, since visit() pops it
            // afterwards. For A the world offset is (10, 20) + (1, 0) = (11, 20).
            if (!matrixNear(modelview(), glOf(n->nodeToWorldTransform()))) wrongMatrix.push_back(n->name());
        };
        root->addChild(n, k.z);
    }
    Ref<Recorder> hidden = Recorder::make("H"), underHidden = Recorder::make("H1");
    hidden->setVisible(false);
    // H1 itself stays visible, so its absence from the log shows that the whole subtree is
    // skipped.
    hidden->addChild(underHidden);
    nodes[0]->addChild(hidden);

    root->visit();
    // Negative z comes before the parent's own draw, the rest after it, and equal z keeps the
    // order of adding: B before E, A before C.
    EXPECT_EQ(joined(), "B.draw E.draw R.draw A.draw C.draw D.draw");
    // The message is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(wrongMatrix.empty()) << wrongMatrix.front();
    EXPECT_TRUE(matrixNear(modelview(), glOf(gfx::AffineTransform::identity())))
        << "visit pops what it pushed";
}

TEST_F(NodeDraw, CameraLooksAboutTheAnchorUnlessAGridIsActive) {
    Ref<CCNode> n = CCNode::node();
    n->setContentSize({100, 100});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition({50, 50});  // the node's own matrix is the identity
    n->camera()->locate();
    EXPECT_TRUE(matrixNear(modelview(), glOf(gfx::AffineTransform::identity())))
        << "a clean camera does nothing";

    n->camera()->setEyeX(1, 0, 0);  // looking at the origin along −x, about the anchor (50, 50)
    n->transform();
    const Matrix m = modelview();
    const auto anchor = apply(m, 50, 50, 0);
    const auto alongX = apply(m, 60, 50, 0);
    const auto alongY = apply(m, 50, 60, 0);
    EXPECT_TRUE(pointNear({anchor[0], anchor[1]}, {50, 50}));
    // Seen from the eye at x = 1, depth is the x offset from the anchor minus 1: 0 − 1 = −1 here,
    // and 10 − 1 = 9 for the point at x = 60.
    EXPECT_FLOAT_EQ(anchor[2], -1);
    EXPECT_TRUE(pointNear({alongX[0], alongX[1]}, {50, 50}));
    EXPECT_FLOAT_EQ(alongX[2], 9);
    EXPECT_TRUE(pointNear({alongY[0], alongY[1]}, {50, 60}));

    glLoadIdentity();
    n->transform();
    EXPECT_TRUE(matrixNear(modelview(), m)) << "a changed camera stays applied at every frame";

    glLoadIdentity();
    n->setGrid(nodetest::TestGrid::make(true));
    n->transform();
    EXPECT_TRUE(matrixNear(modelview(), glOf(gfx::AffineTransform::identity())));
}

TEST_F(NodeDraw, ActiveGridWrapsTheSubtreeWithTheAncestorsReapplied) {
    Ref<Recorder> top = Recorder::make("T"), withGrid = Recorder::make("G"), child = Recorder::make("K");
    top->setPosition({10, 0});
    withGrid->setPosition({0, 20});
    child->setPosition({1, 1});
    top->addChild(withGrid);
    withGrid->addChild(child);
    // Zero-filled, so a draw that never happened fails the comparison below.
    Matrix seenByGridNode{}, seenByChild{};
    Recorder *g = withGrid.get(), *k = child.get();
    g->onDraw = [&seenByGridNode] { seenByGridNode = modelview(); };
    k->onDraw = [&seenByChild] { seenByChild = modelview(); };

    withGrid->setGrid(nodetest::TestGrid::make(true));
    top->visit();
    EXPECT_EQ(joined(), "T.draw grid.beforeDraw G.draw K.draw grid.afterDraw(G)");
    // T's offset (10, 0) was wiped by beforeDraw(), yet G must see (10, 20) and K (11, 21).
    // Without the ancestors G would see (0, 20).
    EXPECT_TRUE(matrixNear(seenByGridNode, glOf(g->nodeToWorldTransform())));
    EXPECT_TRUE(matrixNear(seenByChild, glOf(k->nodeToWorldTransform())));

    events().clear();
    withGrid->setGrid(nodetest::TestGrid::make(false));
    top->visit();
    EXPECT_EQ(joined(), "T.draw G.draw K.draw") << "an inactive grid is left alone";
}

}  // namespace
