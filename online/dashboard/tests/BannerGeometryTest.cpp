// Banner placement: the frame, transform and nudge for every position and
// orientation on a 320 × 480 and a 768 × 1024 screen, the slide's start and
// the background pictures.
#include <gtest/gtest.h>

#include "online/dashboard/banners/OFBannerGeometry.h"
#include "online/dashboard/pictures/OFImageView.h"

namespace {

// Banner height in every row below. Half of it, 25, is the distance from a turned banner's centre
// to the edge it rests against.
constexpr float kFh = 50;
constexpr gfx::AffineTransform kIdentity{};
// A half turn with no shift, so a row using it gives the resting place in the frame itself,
// already worked out for the upside-down screen.
constexpr gfx::AffineTransform kHalf{-1, 0, 0, -1, 0, 0};

// Builds a quarter turn followed by a shift. The frames it goes with are centred on the origin,
// {-240, -25} with size 480 × 50, so the turn keeps the centre at zero and (tx, ty) is where the
// banner's centre lands. With (275, 240) the banner covers x 250 to 300 and y 0 to 480 of a 320 ×
// 480 window.
gfx::AffineTransform quarter(bool plus, float tx, float ty) {
    return plus ? gfx::AffineTransform{0, 1, -1, 0, tx, ty} : gfx::AffineTransform{0, -1, 1, 0, tx, ty};
}

// One row: the inputs of bannerPlacement, then the four results expected from it. The status bar
// is a size because its thin side changes with orientation: {320, 20} takes 20 off the height,
// {20, 480} takes 20 off the width.
struct Case {
    bool large;
    int position;
    int orientation;
    gfx::Size bounds;
    gfx::Size statusBar;
    gfx::Rect frame;
    gfx::AffineTransform transform;
    gfx::Point nudge;
    bool rotated;
};

TEST(BannerGeometry, FramesTransformsAndNudgesFollowTheTables) {
    const gfx::Size small{320, 480}, large{768, 1024}, bar{320, 20}, none{0, 0};
    // Upright rows subtract from the window's height: 480 - 50 = 430 at the bottom, and 480 - 20 -
    // 50 = 410 where an upside-down screen has its status bar at that end. On the large screen the
    // banner stays 480 wide, so the right-hand x is 768 - 480 = 288. Turned rows give centres
    // instead: 320 - 20 - 25 = 275, 20 + 25 = 45, 768 - 20 - 25 = 723 and 1024 - 240 = 784.
    const Case cases[] = {
        // Small screen, upright window.
        {false, 0, 1, small, bar, {{0, 20}, {320, kFh}}, kIdentity, {0, -2}, false},
        {false, 1, 1, small, bar, {{0, 430}, {320, kFh}}, kIdentity, {0, 2}, false},
        {false, 0, 2, small, bar, {{0, 410}, {320, kFh}}, kHalf, {0, 2}, false},
        {false, 1, 2, small, bar, {{0, 0}, {320, kFh}}, kHalf, {0, -2}, false},
        // The right-hand positions name corners of a large screen only: on a
        // small one they rest at the top-left without a nudge, even "bottom right".
        {false, 2, 1, small, none, {{0, 0}, {320, kFh}}, kIdentity, {0, 0}, false},
        {false, 3, 1, small, bar, {{0, 0}, {320, kFh}}, kIdentity, {0, 0}, false},
        // Small screen, landscape with a window kept in portrait geometry.
        {false, 0, 3, small, {20, 480}, {{-240, -25}, {480, kFh}}, quarter(true, 275, 240), {-2, 0}, true},
        {false, 1, 3, small, {20, 480}, {{-240, -25}, {480, kFh}}, quarter(true, 25, 240), {2, 0}, true},
        {false, 0, 4, small, {20, 480}, {{-240, -25}, {480, kFh}}, quarter(false, 45, 240), {2, 0}, true},
        {false, 1, 4, small, none, {{-240, -25}, {480, kFh}}, quarter(false, 295, 240), {-2, 0}, true},
        {false, 3, 4, small, none, {{-240, -25}, {480, kFh}}, kIdentity, {0, 0}, true},
        // Small screen, landscape with a landscape-sized window: upright.
        {false, 0, 3, {480, 320}, none, {{0, 0}, {480, kFh}}, kIdentity, {0, -2}, false},
        // Large screen, upright and upside down.
        {true, 0, 1, large, {768, 20}, {{0, 20}, {480, kFh}}, kIdentity, {0, -2}, false},
        {true, 1, 1, large, none, {{0, 974}, {480, kFh}}, kIdentity, {0, 2}, false},
        {true, 2, 1, large, none, {{288, 0}, {480, kFh}}, kIdentity, {0, -2}, false},
        {true, 3, 1, large, none, {{288, 974}, {480, kFh}}, kIdentity, {0, 2}, false},
        {true, 0, 2, large, {768, 20}, {{288, 954}, {480, kFh}}, kHalf, {0, 2}, false},
        {true, 1, 2, large, none, {{288, 0}, {480, kFh}}, kHalf, {0, -2}, false},
        {true, 2, 2, large, none, {{0, 974}, {480, kFh}}, kHalf, {0, 2}, false},
        {true, 3, 2, large, none, {{0, 0}, {480, kFh}}, kHalf, {0, -2}, false},
        // Large screen, landscape inside a portrait window.
        {true, 0, 3, large, {20, 1024}, {{-240, -25}, {480, kFh}}, quarter(true, 723, 240), {-2, 0}, true},
        {true, 1, 3, large, none, {{-240, -25}, {480, kFh}}, quarter(true, 25, 240), {2, 0}, true},
        {true, 2, 3, large, none, {{-240, -25}, {480, kFh}}, quarter(true, 743, 784), {-2, 0}, true},
        {true, 3, 3, large, none, {{-240, -25}, {480, kFh}}, quarter(true, 25, 784), {2, 0}, true},
        {true, 0, 4, large, none, {{-240, -25}, {480, kFh}}, quarter(false, 25, 784), {2, 0}, true},
        {true, 1, 4, large, none, {{-240, -25}, {480, kFh}}, quarter(false, 743, 784), {-2, 0}, true},
        {true, 2, 4, large, none, {{-240, -25}, {480, kFh}}, quarter(false, 25, 240), {2, 0}, true},
        {true, 3, 4, large, none, {{-240, -25}, {480, kFh}}, quarter(false, 743, 240), {-2, 0}, true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(testing::Message()
                     << (c.large ? "large" : "small") << " P" << c.position << " O" << c.orientation
                     << " bounds " << c.bounds.width << "x" << c.bounds.height);
        OFBannerPlacementInput in;
        in.presentationBounds = c.bounds;
        in.bannerHeight = kFh;
        in.statusBar = c.statusBar;
        // The screen stays in portrait size in every row, while the window's bounds may not.
        // Orientation 3 with 320 × 480 bounds must be turned by the banner itself; with 480 × 320
        // bounds the window already has the landscape shape and the banner stays upright.
        in.screen = c.large ? gfx::Size{768, 1024} : gfx::Size{320, 480};
        in.position = c.position;
        in.orientation = c.orientation;
        in.largeScreen = c.large;
        const OFBannerPlacement p = bannerPlacement(in);
        EXPECT_EQ(p.rotatedInternally, c.rotated);
        EXPECT_EQ(p.frame, c.frame);
        EXPECT_EQ(p.transform, c.transform);
        // The nudge is at most 2 points along a single axis: y in the upright rows, x in the
        // turned ones.
        EXPECT_EQ(p.nudge.x, c.nudge.x);
        EXPECT_EQ(p.nudge.y, c.nudge.y);
    }
}

TEST(BannerGeometry, SlidesInFromTheEdgeItRestsAgainst) {
    struct Slide {
        bool rotated;
        int orientation;
        bool invert;
        gfx::Point from;
    };
    // Each start differs from the resting point (100, 100) by the distance 50 along one axis.
    // Upright banners move in y, and invert flips the sign. Turned banners in orientations 3 and 4
    // move in x with opposite signs. The unknown orientation 7 gives no offset, so the start
    // equals the resting point.
    const Slide slides[] = {
        {false, 1, false, {100, 150}},  // bottom: from below
        {false, 1, true, {100, 50}},    // top: from above
        {false, 2, false, {100, 50}},   // upside down swaps them
        {false, 2, true, {100, 150}},  {true, 1, false, {100, 150}}, {true, 2, false, {100, 50}},
        {true, 3, false, {50, 100}},   {true, 4, false, {150, 100}}, {true, 3, true, {150, 100}},
        {true, 7, true, {100, 100}},
    };
    for (const Slide& s : slides) {
        SCOPED_TRACE(testing::Message() << s.rotated << " O" << s.orientation << " invert " << s.invert);
        const gfx::Point p = bannerOffScreenPosition({100, 100}, 50, s.rotated, s.orientation, s.invert);
        EXPECT_EQ(p.x, s.from.x);
        EXPECT_EQ(p.y, s.from.y);
    }
}

// A small screen picks between a top and a bottom picture only, while a large one also tells left
// from right. The out-of-range position 9 falls back to the bottom-left picture.
TEST(BannerGeometry, BackgroundPicturesAndTopPositions) {
    EXPECT_EQ(bannerBackgroundImageName(0, false), "OFNotificationBackgroundIPhoneTop.png");
    EXPECT_EQ(bannerBackgroundImageName(2, false), "OFNotificationBackgroundIPhoneTop.png");
    EXPECT_EQ(bannerBackgroundImageName(3, false), "OFNotificationBackgroundIPhoneBottom.png");
    EXPECT_EQ(bannerBackgroundImageName(3, true), "OFNotificationBackgroundIPadBottomRight.png");
    EXPECT_EQ(bannerBackgroundImageName(9, true), "OFNotificationBackgroundIPadBottomLeft.png");
    // Positions 0 and 2 are the top ones. Inverting makes an upright banner start above its
    // resting place, as the slide rows with invert set show.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(invertsNotifications(p), p == 0 || p == 2) << p;
}

TEST(ImageDownloads, OnlyWebAddressesAreFetchedAndBareHostsGetAScheme) {
    const struct {
        const char* url;
        // No value means that the address is not downloaded at all. Otherwise the whole string is
        // compared, so an address that already has a scheme must come back unchanged.
        std::optional<std::string> fetched;
    } cases[] = {
        {"https://media.example/a.png", "https://media.example/a.png"},
        {"http://media.example/a.png", "http://media.example/a.png"},
        {"www.example.com/a.png", "http://www.example.com/a.png"},
        {"file:///etc/passwd", std::nullopt},
        {"/local/a.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(OFImageView::downloadUrlFor(c.url), c.fetched) << c.url;
}

}  // namespace
