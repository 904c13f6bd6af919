#pragma once
// The dashboard's own orientation (1 portrait, 2 upside down, 3 and 4
// landscape), independent of the game's: how its root view is turned and
// sized, its bounds, whether it counts as landscape, and whether the game's
// own views may rotate while it shows. Pure arithmetic, any thread.
#include <vector>

#include "platform/gfx/Geometry.h"

struct OFDashboardViewPlacement {
    gfx::AffineTransform transform;
    gfx::Rect bounds;
    gfx::Point center;
};

// The transform, bounds and centre a root view gets for `orientation` on a
// screen of `screen` size (set in that order).
OFDashboardViewPlacement dashboardViewPlacement(int orientation, gfx::Size screen);
// Large screens are always landscape; small ones in orientations 3 and 4.
bool dashboardIsInLandscapeMode(bool largeScreen, int orientation);
// (3, 3, 640, 480) on a large screen; otherwise the screen, turned in landscape.
gfx::Rect dashboardBounds(bool largeScreen, int orientation, gfx::Size screen);
// False while the dashboard shows full screen on a small screen; otherwise
// whether `orientation` is among the first `count` supported ones.
bool dashboardAllowsAutorotation(int orientation, const std::vector<int>& supported, size_t count,
                                 bool showingFullScreen, bool largeScreen);
// The turn's animation: 0.8 s within portrait or within landscape, else 0.4 s.
double dashboardRotationSeconds(int from, int to);
