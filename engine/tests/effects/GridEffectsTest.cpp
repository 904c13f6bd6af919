// The grid actions on the continuous mesh: taking over or reusing a grid,
// the effects' vertex formulas at known points, the amplitude wrappers and
// their copies, stop and reuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/effects/CCGrid3DAction.h"
#include "engine/effects/CCGridAction.h"
#include "engine/nodes/CCNode.h"
#include "engine/testing/GridTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using gridtest::vertexNear;

namespace {

// Drives grid actions by hand on one bare node and reads the resulting mesh back. Each test gets a
// fresh node with no grid, made after the base fixture has set itself up. An action's
// startWithTarget() puts a grid on the node or takes over the one there, update() then shapes it,
// and grid() fetches it for the checks. The grid belongs to the node's state, so within one test a
// later action meets whatever grid and reuse count the earlier one left.
class GridEffects : public gridtest::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        node = CCNode::node();
    }
    // The cast gives null both when the node has no grid and when its grid is of another kind,
    // such as a tiled one. Tests that are about the grid's presence or kind assert on it first;
    // the others dereference it directly after run().
    CCGrid3D* grid() const { return dynamic_cast<CCGrid3D*>(node->grid()); }
    // Starts `action` on the node and runs update(t).
    void run(CCIntervalAction* action, float t) {
        // Starting comes first because it attaches the grid that update() writes to. Here t is
        // progress through the action, not seconds: the copy test below runs a 3-second ripple
        // with 0.25 and expects a quarter of its waves. Callers may pass a temporary's get(),
        // since the temporary lives until the whole call is done.
        action->startWithTarget(node.get());
        action->update(t);
    }
    Ref<CCNode> node;
};

TEST_F(GridEffects, StartGivesTheNodeAnActiveGridOfTheActionsKindAndSize) {
    Ref<CCWaves3D> waves = CCWaves3D::actionWithWaves(1, 10, ccg(4, 6), 1);
    waves->startWithTarget(node.get());
    CCGrid3D* started = grid();
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(started->active());
    EXPECT_EQ(started->gridSize(), ccg(4, 6));

    // A second action replaces the grid and switches the old one off.
    Ref<CCGridBase> old(grid());
    Ref<CCLiquid> liquid = CCLiquid::actionWithWaves(1, 10, ccg(4, 6), 1);
    liquid->startWithTarget(node.get());
    // The Ref in `old` keeps the first grid alive after the node drops it. Without it, active()
    // could read a freed object, and a new grid at the same address would upset this comparison.
    EXPECT_NE(node->grid(), old.get());
    EXPECT_FALSE(old->active());
}

// Waves at 0.3 bend the mesh, and the reuse action then sets the current grid's count to 1. The
// next action of the same kind and size finds that count, keeps the grid, lowers the count to 0
// and takes the bent vertices as its originals.
TEST_F(GridEffects, ReuseGridLetsTheNextActionContinueFromTheCurrentShape) {
    run(CCWaves3D::actionWithWaves(1, 10, ccg(4, 4), 1).get(), 0.3f);
    const ccVertex3F shaped = grid()->vertex(ccg(2, 2));
    Ref<CCReuseGrid> reuse = CCReuseGrid::actionWithTimes(1);
    reuse->startWithTarget(node.get());
    CCGrid3D* reused = grid();
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->reuseGrid(), 1);

    CCGridBase* before = grid();
    // The size must be 4 × 4 like the waves', or the start would be rejected. A range of 0 adds no
    // movement of its own.
    Ref<CCShaky3D> still = CCShaky3D::actionWithRange(0, false, ccg(4, 4), 1);
    run(still.get(), 0.5f);
    EXPECT_EQ(grid(), before);
    CCGrid3D* after = grid();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->reuseGrid(), 0);
    EXPECT_TRUE(vertexNear(after->originalVertex(ccg(2, 2)), shaped));
}

// While a reuse count is left, a start has to take over the existing grid or throw; it does not
// fall back to a new grid. The grid must be both active and of the action's size.
TEST_F(GridEffects, AGridWithReusesLeftRejectsAMismatchingAction) {
    run(CCWaves3D::actionWithWaves(1, 10, ccg(4, 4), 1).get(), 0);
    grid()->setReuseGrid(1);
    Ref<CCWaves3D> other = CCWaves3D::actionWithWaves(1, 10, ccg(5, 4), 1);
    core::testing::expectException([&] { other->startWithTarget(node.get()); }, "GridBase",
                                   "Cannot reuse grid");
    // The sizes match from here on, so only the inactive state can cause the throw. The count of 1
    // must also have outlived the first failure: with no reuses left, the start would simply have
    // replaced the grid.
    grid()->setActive(false);
    Ref<CCWaves3D> same = CCWaves3D::actionWithWaves(1, 10, ccg(4, 4), 1);
    core::testing::expectException([&] { same->startWithTarget(node.get()); }, "GridBase",
                                   "Cannot reuse grid");
}

// The null target has to be caught before anything changes, so that the same action object can
// still be started properly afterwards.
TEST_F(GridEffects, StartingWithoutATargetFailsClearlyAndLeavesTheNodeAlone) {
    Ref<CCWaves3D> waves = CCWaves3D::actionWithWaves(1, 10, ccg(4, 4), 1);
    core::testing::expectAssertion([&] { waves->startWithTarget(nullptr); }, "started without a target");
    EXPECT_EQ(node->grid(), nullptr);
    run(waves.get(), 0);  // the action is still usable on a node
    ASSERT_NE(grid(), nullptr);
    EXPECT_TRUE(grid()->active());
}

// Stopping only clears the active flag. The grid stays attached, so code that looks for a grid on
// a node must also ask whether it is active.
TEST_F(GridEffects, StopGridSwitchesOffAndKeepsTheGrid) {
    run(CCWaves3D::actionWithWaves(1, 10, ccg(2, 2), 1).get(), 0);
    Ref<CCStopGrid> stop = CCStopGrid::action();
    stop->startWithTarget(node.get());
    CCGrid3D* kept = grid();
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->active());
}

TEST_F(GridEffects, WavesRippleAndTwirlAtKnownVertices) {
    // 10 × 10 cells of 32 × 48 points.
    run(CCWaves3D::actionWithWaves(2, 10, ccg(10, 10), 1).get(), 0);
    // Column 3 × 32 = 96 and row 4 × 48 = 192. At t = 0 the wave has no phase of its own, so the
    // height comes from the position alone: sin(2.88) × 10, about 2.59.
    const ccVertex3F v = grid()->vertex(ccg(3, 4));  // (96, 192)
    EXPECT_TRUE(vertexNear(v, {96, 192, sinf((96 + 192) * 0.01f) * 10}));

    Ref<CCRipple3D> ripple = CCRipple3D::actionWithPosition({160, 240}, 32, 1, 5, ccg(10, 10), 1);
    run(ripple.get(), 0.25f);
    // A quarter of one full wave, so phi is π/2. At the ripple's centre the distance is 0 and the
    // whole radius of 32 enters the sine: sin(1.571 + 3.2) × 5, about -4.99. Vertex (6, 5) lies 32
    // points away, where the effect ends.
    const float phi = 2 * 3.1415927f * 0.25f;
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(5, 5)), {160, 240, sinf(phi + 32 * 0.1f) * 5}));
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(6, 5)), {192, 240, 0}));  // exactly at the radius

    // The position (17, 23) falls on no vertex, yet the mesh's middle vertex (5, 5) holds still
    // while the corner moves.
    Ref<CCTwirl> twirl = CCTwirl::actionWithPosition({17, 23}, 1, 3, ccg(10, 10), 1);
    run(twirl.get(), 0.4f);
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(5, 5)), {160, 240, 0}));
    EXPECT_FALSE(vertexNear(grid()->vertex(ccg(0, 0)), {0, 0, 0}));
}

TEST_F(GridEffects, LiquidKeepsTheBorderAndWavesFollowTheirFlags) {
    run(CCLiquid::actionWithWaves(1, 20, ccg(4, 4), 1).get(), 0.3f);
    // With j at 0 and 4, (i, j) walks the bottom and top edges and (j, i) the left and right ones,
    // so the whole border is covered and corners are seen twice.
    for (int i = 0; i <= 4; ++i) {
        for (int j : {0, 4}) {
            EXPECT_TRUE(vertexNear(grid()->vertex(ccg(i, j)), grid()->originalVertex(ccg(i, j))));
            EXPECT_TRUE(vertexNear(grid()->vertex(ccg(j, i)), grid()->originalVertex(ccg(j, i))));
        }
    }
    EXPECT_FALSE(vertexNear(grid()->vertex(ccg(1, 1)), grid()->originalVertex(ccg(1, 1))));

    struct Case {
        bool horizontal, vertical;
    };
    for (Case c : {Case{false, false}, Case{true, true}, Case{true, false}, Case{false, true}}) {
        run(CCWaves::actionWithWaves(1, 10, c.horizontal, c.vertical, ccg(4, 4), 1).get(), 0);
        const ccVertex3F o = grid()->originalVertex(ccg(1, 2));  // (80, 240)
        // The vertical flag shifts x by a sine of y, and the horizontal flag shifts y by a sine of
        // the x that has already moved, so the order matters. With both set, x = 80 + sin(2.4) ×
        // 10 = 86.75 and y = 240 + sin(0.8675) × 10 = 247.63; from the unmoved x it would be
        // 247.17.
        const float x = c.vertical ? o.x + sinf(o.y * 0.01f) * 10 : o.x;
        const float y = c.horizontal ? o.y + sinf(x * 0.01f) * 10 : o.y;
        EXPECT_TRUE(vertexNear(grid()->vertex(ccg(1, 2)), {x, y, 0}))
            << "horizontal " << c.horizontal << " vertical " << c.vertical;
    }
}

// Half way, the edges are foreshortened by cos(45°): 320 × 0.7071 = 226.27, and 320 less that is
// 93.73. The depth is a quarter of the side, 320 / 4 = 80 for X and 480 / 4 = 120 for Y, positive
// on one edge and negative on the other.
TEST_F(GridEffects, FlipX3DAndFlipY3DAtHalfTime) {
    run(CCFlipX3D::actionWithDuration(1).get(), 0.5f);
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(0, 0)), {93.72583f, 0, 80}));
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(0, 1)), {93.72583f, 480, 80}));
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(1, 0)), {226.27417f, 0, -80}));
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(1, 1)), {226.27417f, 480, -80}));

    run(CCFlipY3D::actionWithDuration(1).get(), 0.5f);
    const float dy = 480 - 480 * 0.70710677f;
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(0, 0)), {0, dy, 120}, 1e-2f));
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(1, 1)), {320, 480 - dy, -120}, 1e-2f));

    Ref<CCFlipX3D> bad;
    // The flip works on the four corners of a single cell, so any other grid size is refused at
    // initialisation.
    core::testing::expectException([&] { CCFlipX3D::actionWithDuration(1)->initWithSize(ccg(2, 1), 1); },
                                   "FlipX3D", "Grid size must be (1,1)");
}

TEST_F(GridEffects, LensChangesTheMeshOnlyOnceItsPositionMoves) {
    Ref<CCLens3D> lens = CCLens3D::actionWithPosition({-1, -1}, 100, ccg(10, 10), 1);
    run(lens.get(), 0.5f);
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(5, 5)), {160, 240, 0}));
    lens->setPosition({160, 240});
    // Only update() is called, because run() would start the lens again and give the node a fresh
    // grid.
    lens->update(0.6f);
    // At the centre d = 0: p = 1, r' = radius, but the vector is null: z unchanged.
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(5, 5)), {160, 240, 0}));
    // Vertex (6, 5) is 32 points right of the centre, so p = 0.68. With a lens effect of 0.7 its
    // height is 0.68^0.7 × 100 × 0.7, about 53.4, while x and y stay.
    const float d = 32, p = (100 - d) / 100;
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(6, 5)), {192, 240, expf(logf(p) * 0.7f) * 100 * 0.7f}, 1e-2f));
    EXPECT_FLOAT_EQ(lens->lensEffect(), 0.7f);
}

TEST_F(GridEffects, ShakyStaysWithinItsRangeAndARangeOfZeroIsStill) {
    srand(7);
    run(CCShaky3D::actionWithRange(1, true, ccg(3, 3), 1).get(), 0.5f);
    for (int i = 0; i <= 3; ++i) {
        for (int j = 0; j <= 3; ++j) {
            const ccVertex3F v = grid()->vertex(ccg(i, j)), o = grid()->originalVertex(ccg(i, j));
            // A range of 1 allows offsets of -1 and 0 but not +1. The exact comparison works
            // because taking 1 from these coordinates and subtracting again loses no float bits.
            for (float d : {v.x - o.x, v.y - o.y, v.z - o.z}) EXPECT_TRUE(d == -1 || d == 0) << d;
        }
    }
    run(CCShaky3D::actionWithRange(0, true, ccg(3, 3), 1).get(), 0.5f);
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(1, 1)), grid()->originalVertex(ccg(1, 1))));
    // A negative range is refused when the action is made, before any node is involved.
    core::testing::expectAssertion([] { CCShaky3D::actionWithRange(-2, false, ccg(3, 3), 1); }, "");
}

TEST_F(GridEffects, AmplitudeWrappersDriveTheWrappedStrength) {
    struct Case {
        const char* name;
        // A plain function pointer needs the lambda's return type to match exactly, hence the
        // spelled-out type on each lambda: the factories return a Ref to their own class.
        Ref<CCAmplitudeAction> (*make)(CCIntervalAction*);
        float t, strength;
    };
    // The strengths hold for the rate of 2 set below, which squares a ramp. Accel-deccel at 0.25
    // gives (2 × 0.25)² = 0.25, and at 0.75 the ramp is falling, (2 - 1.5)² = 0.25. Accel at 0.5
    // gives 0.5² and deccel at 0.25 gives (1 - 0.25)² = 0.5625.
    const Case cases[] = {
        {"accel-deccel 0.25",
         [](CCIntervalAction* a) -> Ref<CCAmplitudeAction> {
             return CCAccelDeccelAmplitude::actionWithAction(a, 1);
         },
         0.25f, 0.25f},
        {"accel-deccel 0.75",
         [](CCIntervalAction* a) -> Ref<CCAmplitudeAction> {
             return CCAccelDeccelAmplitude::actionWithAction(a, 1);
         },
         0.75f, 0.25f},
        {"accel 0.5",
         [](CCIntervalAction* a) -> Ref<CCAmplitudeAction> {
             return CCAccelAmplitude::actionWithAction(a, 1);
         },
         0.5f, 0.25f},
        {"deccel 0.25",
         [](CCIntervalAction* a) -> Ref<CCAmplitudeAction> {
             return CCDeccelAmplitude::actionWithAction(a, 1);
         },
         0.25f, 0.5625f},
    };
    for (const Case& c : cases) {
        Ref<CCWaves3D> waves = CCWaves3D::actionWithWaves(1, 10, ccg(2, 2), 1);
        Ref<CCAmplitudeAction> wrapper = c.make(waves.get());
        wrapper->setRate(2);
        run(wrapper.get(), c.t);
        EXPECT_FLOAT_EQ(waves->amplitudeRate(), c.strength) << c.name;

        // A copy wraps its own copy of the effect, with the same rate, and runs.
        Ref<CCAmplitudeAction> copy = copyOf(wrapper.get());
        ASSERT_NE(copy->innerAction(), nullptr) << c.name;
        EXPECT_NE(copy->innerAction(), waves.get()) << c.name;
        EXPECT_EQ(copy->rate(), 2) << c.name;
        run(copy.get(), c.t);
        EXPECT_FLOAT_EQ(copy->innerAction()->getAmplitudeRate(), c.strength) << c.name;
    }

    // An effect without a strength cannot be wrapped usefully.
    Ref<CCAccelAmplitude> wrapsMove =
        CCAccelAmplitude::actionWithAction(CCMoveBy::actionWithDuration(1, {1, 1}).get(), 1);
    // Wrapping a move succeeds; the throw comes only when the wrapper runs and reaches for a
    // strength that the move does not implement.
    core::testing::expectException([&] { run(wrapsMove.get(), 0.5f); }, "IntervalAction (Amplitude)",
                                   "Abstract class needs implementation");
}

// The rate is running state, not a parameter, so the copy starts at 1 although the original stands
// at 0.5.
TEST_F(GridEffects, CopiesKeepTheirParametersAndResetTheRate) {
    Ref<CCRipple3D> ripple = CCRipple3D::actionWithPosition({160, 240}, 50, 2, 7, ccg(10, 10), 3);
    ripple->setAmplitudeRate(0.5f);
    Ref<CCRipple3D> copy = copyOf(ripple.get());
    EXPECT_EQ(copy->gridSize(), ccg(10, 10));
    EXPECT_EQ(copy->duration(), 3);
    EXPECT_EQ(copy->amplitude(), 7);
    EXPECT_EQ(copy->amplitudeRate(), 1);
    run(copy.get(), 0.25f);
    // Two waves at a quarter of the way make phi = π, so the centre's height is sin(π + 5) × 7,
    // about 6.71. A rate of 0.5 carried over would show up here as a smaller height.
    const float phi = 2 * 3.1415927f * 2 * 0.25f;
    EXPECT_TRUE(vertexNear(grid()->vertex(ccg(5, 5)), {160, 240, sinf(phi + 50 * 0.1f) * 7}));

    Ref<CCReuseGrid> reuse = CCReuseGrid::actionWithTimes(3);
    EXPECT_EQ(copyOf(reuse.get())->times(), 3);
}

}  // namespace
