// The dashboard's orientation arithmetic: the root view's turn and size for
// each orientation, its bounds, landscape, auto-rotation and the turn's time.
#include <gtest/gtest.h>

#include "online/dashboard/dashboard/OFDashboardGeometry.h"

namespace {

// Orientations 1 and 2 keep the 320 × 480 size, while 3 and 4 swap it to 480 × 320 before the
// quarter turn. The unknown orientation 9 must behave as 1.
TEST(DashboardGeometry, EachOrientationTurnsAndSizesTheRootView) {
    const gfx::Size screen{320, 480};
    const struct {
        int orientation;
        gfx::AffineTransform transform;
        gfx::Rect bounds;
    } cases[] = {
        {1, {}, {{0, 0}, {320, 480}}},
        {2, {-1, 0, 0, -1, 0, 0}, {{0, 0}, {320, 480}}},
        {3, {0, 1, -1, 0, 0, 0}, {{0, 0}, {480, 320}}},
        {4, {0, -1, 1, 0, 0, 0}, {{0, 0}, {480, 320}}},
        {9, {}, {{0, 0}, {320, 480}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const OFDashboardViewPlacement p = dashboardViewPlacement(c.orientation, screen);
        EXPECT_EQ(p.transform, c.transform);
        EXPECT_EQ(p.bounds, c.bounds);
        // The centre is half the screen in every case, so a 480 × 320 view turned about (160, 240)
        // covers exactly the 320 × 480 screen.
        EXPECT_EQ(p.center.x, 160);
        EXPECT_EQ(p.center.y, 240);
    }
}

TEST(DashboardGeometry, BoundsLandscapeRotationAndItsDuration) {
    EXPECT_EQ(dashboardBounds(false, 3, {320, 480}), gfx::makeRect(0, 0, 480, 320));
    EXPECT_TRUE(dashboardIsInLandscapeMode(false, 3));
    EXPECT_EQ(dashboardBounds(false, 2, {320, 480}), gfx::makeRect(0, 0, 320, 480));
    for (int o = 1; o <= 4; ++o) {
        // On a large screen the dashboard keeps one fixed 640 × 480 rectangle whatever the
        // orientation, which is why it counts as landscape even in 1 and 2.
        EXPECT_EQ(dashboardBounds(true, o, {768, 1024}), gfx::makeRect(3, 3, 640, 480)) << o;
        EXPECT_TRUE(dashboardIsInLandscapeMode(true, o)) << o;
    }
    // The number after the list says how many of its entries count: with 1, orientation 3 in
    // second place is ignored.
    const std::vector<int> supported{1, 3};
    EXPECT_TRUE(dashboardAllowsAutorotation(3, supported, 2, false, false));
    EXPECT_FALSE(dashboardAllowsAutorotation(3, supported, 1, false, false)) << "only the first count";
    EXPECT_FALSE(dashboardAllowsAutorotation(1, supported, 0, false, false)) << "a count of 0";
    EXPECT_FALSE(dashboardAllowsAutorotation(1, supported, 2, true, false)) << "full screen, small";
    EXPECT_TRUE(dashboardAllowsAutorotation(1, supported, 2, true, true));
    // A half turn takes twice the 0.4 s of a quarter turn.
    EXPECT_EQ(dashboardRotationSeconds(1, 2), 0.8);
    EXPECT_EQ(dashboardRotationSeconds(3, 4), 0.8);
    EXPECT_EQ(dashboardRotationSeconds(1, 3), 0.4);
}

}  // namespace
