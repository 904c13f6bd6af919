// The tile effects: turn-off and shuffle orders and their seeds, the tile
// fades, the splits the scene transitions use, waves and jumps, shaking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/effects/CCTiledGridAction.h"
#include "engine/nodes/CCNode.h"
#include "engine/testing/GridTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using gridtest::vertexNear;

namespace {

// Runs tile effects on a bare node and compares each moved tile with the original position the
// grid keeps for it. run starts an action on the node, which gives the node a grid of the action's
// size, and then applies a single moment t. The helpers read that grid afterwards: a tile counts
// as off when its corners are all zero, and as on when it equals its original. Starting an action
// again also draws its tile order anew, and several tests rely on that.
class TiledEffects : public gridtest::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        node = CCNode::node();
    }
    // The grid is looked up at each call because a test may start actions with different grid
    // sizes one after another, so a kept pointer could belong to an earlier one. The result is
    // null when the node has no tiled grid.
    CCTiledGrid3D* grid() const { return dynamic_cast<CCTiledGrid3D*>(node->grid()); }
    // Each call restarts the action. Tests that want to go on with the same start call update
    // themselves.
    void run(CCIntervalAction* action, float t) {
        action->startWithTarget(node.get());
        action->update(t);
    }
    bool isOff(ccGridSize cell) const { return grid()->tile(cell) == ccQuad3{}; }
    bool isOn(ccGridSize cell) const { return grid()->tile(cell) == grid()->originalTile(cell); }
    // The size has to be the one the running action was made with, as it sets which cells are
    // visited.
    int offCount(ccGridSize size) const {
        int n = 0;
        for (int i = 0; i < size.x; ++i)
            for (int j = 0; j < size.y; ++j) n += isOff(ccg(i, j));
        return n;
    }
    Ref<CCNode> node;
};

TEST_F(TiledEffects, TurnOffHidesTilesInProportionToTime) {
    Ref<CCTurnOffTiles> off = CCTurnOffTiles::actionWithSeed(3, ccg(2, 2), 1);
    struct Case {
        float t;
        int off;
    };
    // The number of hidden tiles is t times 4 rounded down: 0.49 gives 1.96 and so 1, 0.99 gives
    // 3.96 and so 3. The last tile goes at t = 1.
    for (Case c : {Case{0, 0}, Case{0.49f, 1}, Case{0.5f, 2}, Case{0.99f, 3}, Case{1, 4}}) {
        run(off.get(), c.t);
        EXPECT_EQ(offCount(ccg(2, 2)), c.off) << "t = " << c.t;
    }
}

TEST_F(TiledEffects, SeededOrdersReplayAndMinusOneContinuesTheGenerator) {
    Ref<CCTurnOffTiles> off = CCTurnOffTiles::actionWithSeed(5, ccg(4, 4), 1);
    off->startWithTarget(node.get());
    // This is a copy, as the next start fills the action's own list again.
    const std::vector<int32_t> first = off->tilesOrder();
    off->startWithTarget(node.get());
    EXPECT_EQ(off->tilesOrder(), first);
    std::vector<int32_t> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, the order must read 0 to 15, so every tile occurs exactly once.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sorted[size_t(i)], i);

    Ref<CCShuffleTiles> shuffle = CCShuffleTiles::actionWithSeed(5, ccg(4, 4), 1);
    shuffle->startWithTarget(node.get());
    EXPECT_EQ(shuffle->tilesOrder(), first);  // same seed, same shuffle

    // Made with a size alone, the seed is 0: the order replays too.
    Ref<CCTurnOffTiles> zero = CCTurnOffTiles::actionWithSize(ccg(4, 4), 1);
    zero->startWithTarget(node.get());
    const std::vector<int32_t> zeroOrder = zero->tilesOrder();
    zero->startWithTarget(node.get());
    EXPECT_EQ(zero->tilesOrder(), zeroOrder);

    // Seed −1 draws on from where the generator is.
    Ref<CCTurnOffTiles> unseeded = CCTurnOffTiles::actionWithSeed(-1, ccg(4, 4), 1);
    // Seeding the generator with 5 by hand puts it where the seeded action began, so the first
    // unseeded order equals the seeded one. The second start draws further numbers and comes out
    // different.
    srand(5);
    unseeded->startWithTarget(node.get());
    EXPECT_EQ(unseeded->tilesOrder(), first);
    unseeded->startWithTarget(node.get());
    EXPECT_NE(unseeded->tilesOrder(), first);
}

TEST_F(TiledEffects, ShuffleMovesEveryTileToItsTargetCell) {
    Ref<CCShuffleTiles> shuffle = CCShuffleTiles::actionWithSeed(9, ccg(3, 2), 1);
    run(shuffle.get(), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_TRUE(isOn(ccg(i, j)));
    shuffle->update(1);
    const std::vector<int32_t> identity{0, 1, 2, 3, 4, 5};
    // Without this check an order that leaves all tiles in place would let the loop below pass
    // without any movement.
    ASSERT_NE(shuffle->tilesOrder(), identity);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            // Cells are numbered column by column with two rows each: tile (1, 0) has index 2, and
            // an entry of 5 means the cell (5 / 2, 5 % 2) = (2, 1).
            const int32_t e = shuffle->tilesOrder()[size_t(i * 2 + j)];
            const ccQuad3 target = grid()->originalTile(ccg(e / 2, e % 2));
            // Offsets are whole points: within one point of the target cell.
            EXPECT_TRUE(vertexNear(grid()->tile(ccg(i, j)).bl, target.bl, 1)) << i << "," << j;
            EXPECT_TRUE(vertexNear(grid()->tile(ccg(i, j)).tr, target.tr, 1)) << i << "," << j;
        }
    }
}

TEST_F(TiledEffects, TileFadesShrinkFromTheirStartingSide) {
    Ref<CCFadeOutTRTiles> tr = CCFadeOutTRTiles::actionWithSize(ccg(4, 4), 1);
    run(tr.get(), 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(isOn(ccg(i, j)));
    tr->update(1);
    EXPECT_TRUE(isOff(ccg(0, 0)));
    // (3, 3): d = (6 / 8)^6, shrunk toward its centre by k = 1 − d of half a step.
    const float k = 1 - powf(0.75f, 6);
    // A tile is 320 / 4 = 80 points wide and 480 / 4 = 120 high, so half a step is 40 by 60. k is
    // about 0.822, which moves each side inward by about 32.9 and 49.3 points; the tile is small
    // but not yet off.
    const ccQuad3 o = grid()->originalTile(ccg(3, 3)), q = grid()->tile(ccg(3, 3));
    EXPECT_TRUE(vertexNear(q.bl, {o.bl.x + 40 * k, o.bl.y + 60 * k, 0}));
    EXPECT_TRUE(vertexNear(q.tr, {o.tr.x - 40 * k, o.tr.y - 60 * k, 0}));
    EXPECT_EQ(tr->testFunc(ccg(3, 3), 1), powf(0.75f, 6));

    Ref<CCFadeOutDownTiles> down = CCFadeOutDownTiles::actionWithSize(ccg(4, 4), 1);
    // The bottom row stays whole throughout. The loop ends with t = 1, and the check of (0, 3)
    // after it reads that state.
    for (float t : {0.0f, 0.5f, 1.0f}) {
        run(down.get(), t);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(isOn(ccg(i, 0))) << "t = " << t;
    }
    EXPECT_TRUE(isOff(ccg(0, 3)));

    // Up flattens toward the middle line: only y changes.
    Ref<CCFadeOutUpTiles> up = CCFadeOutUpTiles::actionWithSize(ccg(4, 4), 1);
    run(up.get(), 1);
    const ccQuad3 uo = grid()->originalTile(ccg(1, 3)), uq = grid()->tile(ccg(1, 3));
    EXPECT_EQ(uq.bl.x, uo.bl.x);
    EXPECT_GT(uq.bl.y, uo.bl.y);
    EXPECT_LT(uq.tl.y, uo.tl.y);

    // The opposite direction to the first fade: here (0, 0) stays whole to the end and (3, 3)
    // vanishes.
    Ref<CCFadeOutBLTiles> bl = CCFadeOutBLTiles::actionWithSize(ccg(4, 4), 1);
    run(bl.get(), 1);
    EXPECT_TRUE(isOn(ccg(0, 0)));
    EXPECT_TRUE(isOff(ccg(3, 3)));
}

TEST_F(TiledEffects, SplitsSlideAlternateColumnsAndRowsByTheWindow) {
    Ref<CCSplitCols> cols = CCSplitCols::actionWithCols(3, 1);
    EXPECT_EQ(cols->gridSize(), ccg(3, 1));
    run(cols.get(), 1);
    // At t = 1 a column has moved by the full window height of 480, even columns down and odd ones
    // up, so all are off the screen.
    const float dy[3] = {-480, 480, -480};
    for (int i = 0; i < 3; ++i) {
        const ccQuad3 o = grid()->originalTile(ccg(i, 0)), q = grid()->tile(ccg(i, 0));
        EXPECT_TRUE(vertexNear(q.bl, {o.bl.x, o.bl.y + dy[i], 0})) << i;
        EXPECT_TRUE(vertexNear(q.tr, {o.tr.x, o.tr.y + dy[i], 0})) << i;
    }
    Ref<CCSplitRows> rows = CCSplitRows::actionWithRows(3, 1);
    EXPECT_EQ(rows->gridSize(), ccg(1, 3));
    run(rows.get(), 0.5f);
    // Half the time moves a row by half the window width, 320 / 2 = 160, even rows to the left and
    // odd ones to the right.
    const float dx[3] = {-160, 160, -160};
    for (int j = 0; j < 3; ++j) {
        const ccQuad3 o = grid()->originalTile(ccg(0, j)), q = grid()->tile(ccg(0, j));
        EXPECT_TRUE(vertexNear(q.br, {o.br.x + dx[j], o.br.y, 0})) << j;
    }
    // The copy is a split of the same size.
    EXPECT_EQ(copyOf(rows.get())->gridSize(), ccg(1, 3));
}

TEST_F(TiledEffects, WavesKeepTilesFlatAndJumpsAlternate) {
    // A wave lifts a tile as a whole, so its four corners share one z. The check of tile (1, 2)
    // after the loop rules out a wave that moved nothing. The grid stays with the node after the
    // temporary action is gone.
    run(CCWavesTiles3D::actionWithWaves(2, 10, ccg(4, 4), 1).get(), 0.3f);
    for (int i = 0; i < 4; ++i) {
        const ccQuad3 q = grid()->tile(ccg(i, 2));
        EXPECT_EQ(q.bl.z, q.br.z);
        EXPECT_EQ(q.bl.z, q.tl.z);
        EXPECT_EQ(q.bl.z, q.tr.z);
    }
    EXPECT_NE(grid()->tile(ccg(1, 2)).bl.z, 0);

    // At t = 0.25 a single jump has the even tiles at their peak and the odd ones at their lowest,
    // so z can be compared with the amplitude itself.
    run(CCJumpTiles3D::actionWithJumps(1, 10, ccg(2, 2), 1).get(), 0.25f);
    // s1 = sin(π/2)·10 = 10 on even tiles, s2 = 10·sin(1.5π) = −10 on odd ones.
    EXPECT_NEAR(grid()->tile(ccg(0, 0)).tr.z, 10, 1e-4);
    EXPECT_NEAR(grid()->tile(ccg(1, 0)).tr.z, -10, 1e-4);
}

TEST_F(TiledEffects, ShakingStaysInRangeAndShatteringHappensOnce) {
    // The fixed seed makes the random offsets the same in every run.
    srand(11);
    run(CCShakyTiles3D::actionWithRange(2, false, ccg(3, 3), 1).get(), 0.5f);
    for (int i = 0; i < 3; ++i) {
        const ccQuad3 o = grid()->originalTile(ccg(i, 1)), q = grid()->tile(ccg(i, 1));
        // The offsets are not symmetric: range 2 reaches from −2 up to 1. With the second argument
        // false z stays as it was, and a range of 0 leaves the tile in place.
        EXPECT_GE(q.bl.x - o.bl.x, -2);
        EXPECT_LE(q.bl.x - o.bl.x, 1);
        EXPECT_EQ(q.bl.z, o.bl.z);
    }
    run(CCShakyTiles3D::actionWithRange(0, true, ccg(3, 3), 1).get(), 0.5f);
    EXPECT_TRUE(isOn(ccg(1, 1)));

    Ref<CCShatteredTiles3D> shatter = CCShatteredTiles3D::actionWithRange(5, true, ccg(3, 3), 1);
    run(shatter.get(), 0.1f);
    // The thrown tile is copied before it is put back by hand. If a later update shattered again,
    // the tile would leave its place once more; the comparison of the copy with the original
    // proves that the first frame did move it.
    const ccQuad3 thrown = grid()->tile(ccg(1, 1));
    grid()->setTile(ccg(1, 1), grid()->originalTile(ccg(1, 1)));
    shatter->update(0.9f);
    EXPECT_TRUE(isOn(ccg(1, 1)));  // later frames leave the tiles alone
    EXPECT_FALSE(thrown == grid()->originalTile(ccg(1, 1)));
    // A negative range is refused when the action is made, before it has a target.
    core::testing::expectAssertion([] { CCShatteredTiles3D::actionWithRange(-1, true, ccg(3, 3), 1); }, "");
}

}  // namespace
