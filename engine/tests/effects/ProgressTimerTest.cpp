// The progress timer's pie and bar geometry, its percentage rules, the
// anchor-outside-the-picture case, its actions, and the page-turn effect.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/effects/CCPageTurn3DAction.h"
#include "engine/effects/CCProgressTimer.h"
#include "engine/effects/CCProgressTimerActions.h"
#include "engine/nodes/CCNode.h"
#include "engine/testing/GridTestSupport.h"

using core::Ref;
using gridtest::vertexNear;

namespace {

// Checks a progress timer by reading its vertex records and comparing them with points and texture
// coordinates worked out by hand. The tests build a timer through timerOf, choose a type where
// they need one, then set a percentage, because that call builds the records and a type change
// throws them away. The action tests call startWithTarget and then update with a fraction of the
// duration, so no clock is involved. The last test does the same for a page turn and looks at grid
// vertices instead.
class ProgressTimer : public gridtest::DirectorFixture {
protected:
    // A texture whose content covers its pixels (maxS = maxT = 1) unless
    // `content` is smaller, in which case maxS and maxT are forced to 1.
    Ref<CCProgressTimer> timerOf(gfx::Size content) {
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        Ref<CCTexture2D> texture =
            CCTexture2D::textureWithData(pixels.data(), CCTexture2DPixelFormat::RGBA8888, 64, 64, content);
        // Both limits are forced to 1 after creation, so texture coordinates run from 0 to 1 over
        // the picture whatever the content size, while the points follow the content: with {100,
        // 20} the picture is 100 by 20 points although the texture has 64 by 64 pixels.
        texture->setMaxS(1);
        texture->setMaxT(1);
        return CCProgressTimer::progressWithTexture(texture.get());
    }
    static gfx::Point tc(const ccV2F_C4F_T2F& v) { return {v.texCoords.u, v.texCoords.v}; }
    static gfx::Point at(const ccV2F_C4F_T2F& v) { return {v.vertices.x, v.vertices.y}; }
};

// The records are the centre, the top middle, the top right corner and the point where the sector
// ends on the border. A quarter turn from the top ends at texture coordinate (1, 0.5), which is
// point (64, 32). v grows downward and y upward, so v = 0 pairs with y = 64.
TEST_F(ProgressTimer, ClockwiseQuarterShowsTheTopRightQuarter) {
    Ref<CCProgressTimer> timer = timerOf({64, 64});
    timer->setType(kCCProgressTimerTypeRadialCW);
    timer->setPercentage(25);
    const std::vector<ccV2F_C4F_T2F>& v = timer->vertexData();
    ASSERT_EQ(v.size(), 4u);
    const gfx::Point texCoords[4] = {{0.5f, 0.5f}, {0.5f, 0}, {1, 0}, {1, 0.5f}};
    const gfx::Point points[4] = {{32, 32}, {32, 64}, {64, 64}, {64, 32}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(tc(v[i]).x, texCoords[i].x, 1e-5) << i;
        EXPECT_NEAR(tc(v[i]).y, texCoords[i].y, 1e-5) << i;
        EXPECT_NEAR(at(v[i]).x, points[i].x, 1e-4) << i;
        EXPECT_NEAR(at(v[i]).y, points[i].y, 1e-4) << i;
        EXPECT_EQ(v[i].colors, (ccColor4F{1, 1, 1, 1})) << i;
    }
}

// A sector has three records besides the corners it passes: centre, top middle and end point. 100
// % passes four corners and gives 7, 0 % passes none and gives 3. 60 % is 216 degrees, past the
// right-hand corners at 45 and 135 but short of the one at 225, and gives 5.
TEST_F(ProgressTimer, RecordCountsAtTheEndsAndClampedPercentages) {
    Ref<CCProgressTimer> timer = timerOf({64, 64});
    timer->setPercentage(0);  // unchanged: nothing built
    EXPECT_TRUE(timer->vertexData().empty());
    const struct {
        float set, stored;
        size_t records;
    } cases[] = {{100, 100, 7}, {0, 0, 3}, {150, 100, 7}, {-5, 0, 3}, {60, 60, 5}};
    // The order of the rows matters: setting the value already held builds nothing, so each row
    // stores a value different from the one before it. −5 is clamped to 0 just after 150 was
    // clamped to 100.
    for (const auto& c : cases) {
        timer->setPercentage(c.set);
        EXPECT_EQ(timer->percentage(), c.stored) << c.set;
        EXPECT_EQ(timer->vertexData().size(), c.records) << c.set;
    }
    timer->setType(kCCProgressTimerTypeVerticalBarBT);
    EXPECT_TRUE(timer->vertexData().empty());  // the type change discards the geometry
}

TEST_F(ProgressTimer, HorizontalBarCoversItsShareFromTheLeft) {
    Ref<CCProgressTimer> timer = timerOf({100, 20});
    timer->setType(kCCProgressTimerTypeHorizontalBarLR);
    timer->setPercentage(50);
    const std::vector<ccV2F_C4F_T2F>& v = timer->vertexData();
    ASSERT_EQ(v.size(), 4u);
    // The limits start far outside the picture so that the first record replaces them. The covered
    // area is compared here, not the order of the records.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const ccV2F_C4F_T2F& r : v) {
        minX = std::min(minX, r.vertices.x);
        maxX = std::max(maxX, r.vertices.x);
        minY = std::min(minY, r.vertices.y);
        maxY = std::max(maxY, r.vertices.y);
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 50);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 20);
}

// Every bar grows from its own edge, its four records in strip order (the
// fixed edge's two, then the moving edge's), on a 100 by 20 picture at 25 %.
TEST_F(ProgressTimer, EveryBarGrowsFromItsEdgeInStripOrder) {
    // In all four rows records 0 and 1 share the smaller x, records 2 and 3 the larger. 25 % is 25
    // points of the width 100 or 5 points of the height 20, so the right-to-left bar spans x from
    // 75 to 100 and the top-to-bottom bar y from 15 to 20.
    const struct {
        int32_t type;
        gfx::Point points[4];  // records 0 to 3
    } cases[] = {
        {kCCProgressTimerTypeHorizontalBarLR, {{0, 20}, {0, 0}, {25, 20}, {25, 0}}},
        {kCCProgressTimerTypeHorizontalBarRL, {{75, 0}, {75, 20}, {100, 0}, {100, 20}}},
        {kCCProgressTimerTypeVerticalBarBT, {{0, 5}, {0, 0}, {100, 5}, {100, 0}}},
        {kCCProgressTimerTypeVerticalBarTB, {{0, 20}, {0, 15}, {100, 20}, {100, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Ref<CCProgressTimer> timer = timerOf({100, 20});
        timer->setType(c.type);
        timer->setPercentage(25);
        const std::vector<ccV2F_C4F_T2F>& v = timer->vertexData();
        ASSERT_EQ(v.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(at(v[i]).x, c.points[i].x, 1e-4) << i;
            EXPECT_NEAR(at(v[i]).y, c.points[i].y, 1e-4) << i;
        }
    }
    // A flipped sprite mirrors the texture coordinates, not the points.
    Ref<CCProgressTimer> timer = timerOf({100, 20});
    // The flip is set before setPercentage builds the records. It turns u into 1 − u: record 0 on
    // the left edge goes from 0 to 1, record 3 at a quarter of the width from 0.25 to 0.75.
    timer->sprite()->setFlipX(true);
    timer->setType(kCCProgressTimerTypeHorizontalBarLR);
    timer->setPercentage(25);
    EXPECT_EQ(tc(timer->vertexData()[0]), (gfx::Point{1, 0}));
    EXPECT_EQ(tc(timer->vertexData()[3]), (gfx::Point{0.75f, 1}));
    EXPECT_EQ(at(timer->vertexData()[0]), (gfx::Point{0, 20}));
}

TEST_F(ProgressTimer, CounterClockwiseQuarterShowsTheTopLeftQuarter) {
    Ref<CCProgressTimer> timer = timerOf({64, 64});
    timer->setType(kCCProgressTimerTypeRadialCCW);
    timer->setPercentage(25);
    const std::vector<ccV2F_C4F_T2F>& v = timer->vertexData();
    ASSERT_EQ(v.size(), 4u);
    // The clockwise quarter mirrored: the last two records have u = 0 instead of 1, since the
    // sector passes the top left corner and ends on the left edge.
    const gfx::Point texCoords[4] = {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(tc(v[i]).x, texCoords[i].x, 1e-5) << i;
        EXPECT_NEAR(tc(v[i]).y, texCoords[i].y, 1e-5) << i;
    }
}

// With the anchor outside the picture no edge is hit; the sector's last
// point must still be a point of the picture, not one at infinity.
TEST_F(ProgressTimer, AnchorOutsideThePictureKeepsTheGeometryFinite) {
    Ref<CCProgressTimer> timer = timerOf({64, 64});
    timer->setAnchorPoint({3, 3});
    for (float percent : {10.0f, 40.0f, 75.0f}) {
        timer->setPercentage(percent);
        for (const ccV2F_C4F_T2F& r : timer->vertexData()) {
            EXPECT_TRUE(std::isfinite(r.vertices.x) && std::isfinite(r.vertices.y)) << percent;
            EXPECT_TRUE(std::isfinite(r.texCoords.u) && std::isfinite(r.texCoords.v)) << percent;
        }
        // The sector's end point is the last record. A NaN would fail these comparisons as well.
        const ccV2F_C4F_T2F& hit = timer->vertexData().back();
        EXPECT_GE(hit.texCoords.u, 0);
        EXPECT_LE(hit.texCoords.u, 1);
        EXPECT_GE(hit.texCoords.v, 0);
        EXPECT_LE(hit.texCoords.v, 1);
    }
}

TEST_F(ProgressTimer, ActionsAnimateThePercentage) {
    Ref<CCProgressTimer> timer = timerOf({64, 64});
    // A start at 100 counts as a start from 0, so half way to 60 is 30. From 40 the half-way value
    // is 40 + (60 − 40) / 2 = 50.
    const struct { float start, atHalf; } cases[] = {{100, 30}, {40, 50}};
    for (const auto& c : cases) {
        timer->setPercentage(c.start);
        Ref<CCProgressTo> to = CCProgressTo::actionWithDuration(1, 60);
        // The start value depends on what the timer holds at this moment, so setPercentage has to
        // come first.
        to->startWithTarget(timer.get());
        to->update(0.5f);
        EXPECT_FLOAT_EQ(timer->percentage(), c.atHalf) << c.start;
        EXPECT_EQ(copyOf(to.get())->duration(), 1);
    }
    Ref<CCProgressFromTo> fromTo = CCProgressFromTo::actionWithDuration(2, 100, 0);
    core::Ref<CCFiniteTimeAction> back = fromTo->reverse();
    // The reversed action runs from 0 to 100. The loop above left the timer at 50, so reading 0
    // after update(0) shows that the start comes from the action and not from the timer.
    back->startWithTarget(timer.get());
    back->update(0);
    EXPECT_EQ(timer->percentage(), 0);
    back->update(0.75f);
    EXPECT_EQ(timer->percentage(), 75);
}

TEST_F(ProgressTimer, PageTurnCurlsFromAFlatPage) {
    Ref<CCNode> node = CCNode::node();
    Ref<CCPageTurn3D> turn = CCPageTurn3D::actionWithSize(ccg(4, 4), 1);
    turn->startWithTarget(node.get());
    CCGrid3D* grid = dynamic_cast<CCGrid3D*>(node->grid());
    ASSERT_NE(grid, nullptr);
    turn->update(0);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const ccVertex3F o = grid->originalVertex(ccg(i, j));
            EXPECT_TRUE(vertexNear(grid->vertex(ccg(i, j)), {o.x, o.y, 0.9f}, 1e-2f)) << i << "," << j;
        }
    for (float t : {0.3f, 0.5f, 0.8f, 1.0f}) {
        turn->update(t);
        // Four cells a side have five vertices, hence the inclusive bounds. i also serves as the
        // row of column 0 further down, which works because the grid is square.
        for (int i = 0; i <= 4; ++i) {
            for (int j = 0; j <= 4; ++j) {
                const ccVertex3F v = grid->vertex(ccg(i, j));
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << t;
                EXPECT_GE(v.z, 0.9f) << t;
            }
            // The left edge never moves sideways.
            EXPECT_EQ(grid->vertex(ccg(0, i)).x, 0) << t;
        }
    }
}

}  // namespace
