#pragma once
// Where a status banner sits: its frame, its transform and the 2-point nudge
// of its content towards the screen's edge, for the notification position
// (0 top left, 1 bottom left, 2 top right, 3 bottom right), the dashboard's
// orientation (1 portrait, 2 upside down, 3 and 4 landscape), the screen's
// size class and the status bar; and where it slides in from. Pure
// arithmetic, any thread.
#include <string>

#include "platform/gfx/Geometry.h"

struct OFBannerPlacementInput {
    gfx::Size presentationBounds;  // Bw, Bh: the view the banner is added to
    float bannerHeight = 0;        // Fh: the banner's own frame height
    gfx::Size statusBar;           // Sw, Sh: zero while the status bar is hidden
    gfx::Size screen;              // the main screen's size
    int position = 1;
    int orientation = 1;
    bool largeScreen = false;
};

struct OFBannerPlacement {
    // The presentation view keeps portrait geometry in a landscape orientation.
    bool rotatedInternally = false;
    gfx::Rect frame;
    gfx::AffineTransform transform;
    gfx::Point nudge;  // added to the inner content view's position
};

// True only for orientations 3 and 4 when the presentation view's width is
// at most half the screen's width plus height.
bool isParentViewRotatedInternally(const OFBannerPlacementInput& in);
OFBannerPlacement bannerPlacement(const OFBannerPlacementInput& in);

// The layer position the banner slides in from (and out to), for its
// resting position `at` and bounds height `h`. `invert`: the top positions.
gfx::Point bannerOffScreenPosition(gfx::Point at, float h, bool rotatedInternally, int orientation,
                                   bool invert);

// True for the top positions 0 and 2.
inline bool invertsNotifications(int position) {
    return position == 0 || position == 2;
}

// The background picture for the position and screen size.
std::string bannerBackgroundImageName(int position, bool largeScreen);
