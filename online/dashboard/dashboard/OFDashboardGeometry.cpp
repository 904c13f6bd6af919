/*
 * Turns orientation numbers and a screen size into view placement, bounds, a rotation permission
 * and a duration, keeping no state, so the functions can be called in any order.
 */
#include "online/dashboard/dashboard/OFDashboardGeometry.h"

#include <algorithm>

OFDashboardViewPlacement dashboardViewPlacement(int orientation, gfx::Size screen) {
    const float W = screen.width, H = screen.height;
    OFDashboardViewPlacement p;
    p.bounds = gfx::makeRect(0, 0, W, H);
    switch (orientation) {
        case 2:
            p.transform = {-1, 0, 0, -1, 0, 0};
            break;
        case 3:
            p.transform = {0, 1, -1, 0, 0, 0};
            p.bounds = gfx::makeRect(0, 0, H, W);
            break;
        case 4:
            p.transform = {0, -1, 1, 0, 0, 0};
            p.bounds = gfx::makeRect(0, 0, H, W);
            break;
        // Orientation 1 and unknown values share this case: the transform stays as constructed and
        // the bounds keep the screen's own sides.
        default:
            break;
    }
    // The centre uses the unswapped sides in every orientation: on a 320 by 480 screen,
    // orientation 3 gives bounds of 480 by 320 but still a centre of (160, 240).
    p.center = {W / 2, H / 2};
    return p;
}

bool dashboardIsInLandscapeMode(bool largeScreen, int orientation) {
    return largeScreen || orientation == 3 || orientation == 4;
}

gfx::Rect dashboardBounds(bool largeScreen, int orientation, gfx::Size screen) {
    if (largeScreen) return gfx::makeRect(3, 3, 640, 480);
    return dashboardIsInLandscapeMode(false, orientation) ? gfx::makeRect(0, 0, screen.height, screen.width)
                                                          : gfx::makeRect(0, 0, screen.width, screen.height);
}

bool dashboardAllowsAutorotation(int orientation, const std::vector<int>& supported, size_t count,
                                 bool showingFullScreen, bool largeScreen) {
    if (showingFullScreen && !largeScreen) return false;
    // Clamping keeps the search inside the vector: a count of 4 with two entries searches two, and
    // a count of 0 finds nothing.
    const size_t n = std::min(count, supported.size());
    return std::find(supported.begin(), supported.begin() + static_cast<std::ptrdiff_t>(n), orientation) !=
           supported.begin() + static_cast<std::ptrdiff_t>(n);
}

double dashboardRotationSeconds(int from, int to) {
    auto portrait = [](int o) { return o == 1 || o == 2; };
    auto landscape = [](int o) { return o == 3 || o == 4; };
    // A value outside 1 to 4 is in neither group, so it gets 0.4.
    return (portrait(from) && portrait(to)) || (landscape(from) && landscape(to)) ? 0.8 : 0.4;
}
