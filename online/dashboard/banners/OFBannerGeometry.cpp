/*
 * Computes a banner's resting place and its slide offset from plain numbers, with no shared state.
 * bannerPlacement asks isParentViewRotatedInternally whether the view still has portrait geometry
 * in landscape; if so turned() rotates the banner itself, otherwise upright() lays it out along x,
 * with a half turn for orientation 2. The rotatedInternally flag of the result is meant for
 * bannerOffScreenPosition, which picks the slide axis by it.
 */
#include "online/dashboard/banners/OFBannerGeometry.h"

#include <algorithm>

namespace {

// The translation is zero here; turned() fills in tx and ty on its own copy.
constexpr gfx::AffineTransform kQuarterTurn{0, 1, -1, 0, 0, 0};      // +90
constexpr gfx::AffineTransform kBackQuarterTurn{0, -1, 1, 0, 0, 0};  // -90
constexpr gfx::AffineTransform kHalfTurn{-1, 0, 0, -1, 0, 0};

OFBannerPlacement upright(const OFBannerPlacementInput& in) {
    const float Bw = in.presentationBounds.width, Bh = in.presentationBounds.height;
    const float Fh = in.bannerHeight, Sh = in.statusBar.height;
    const float W = std::min(Bw, 480.0f);
    const bool flipped = in.orientation == 2;
    float x = 0, y = 0, d = 0;
    if (!in.largeScreen) {
        if (in.position == 0 || in.position == 1) x = (Bw - W) / 2;
        if (in.position == 0) {
            // Upside down, the viewer's top is the high y end. With Bh 480, Fh 60 and Sh 20,
            // position 0 gives y 20 upright and 400 when flipped.
            y = flipped ? Bh - Fh - Sh : Sh;
            d = flipped ? 2 : -2;
        } else if (in.position == 1) {
            y = flipped ? 0 : Bh - Fh;
            d = flipped ? -2 : 2;
        }
    } else {
        const bool right = in.position == 2 || in.position == 3;
        const bool top = in.position == 0 || in.position == 2;
        if (in.position >= 0 && in.position <= 3) {
            // A half turn swaps left and right too. With Bw 768 and W 480, x is 288 for an upright
            // right position and for a flipped left one.
            x = (right != flipped) ? Bw - W : 0;
            if (top) {
                y = flipped ? Bh - Fh - Sh : Sh;
                d = flipped ? 2 : -2;
            } else {
                y = flipped ? 0 : Bh - Fh;
                d = flipped ? -2 : 2;
            }
        }
    }
    OFBannerPlacement p;
    p.frame = gfx::makeRect(x, y, W, Fh);
    if (flipped) p.transform = kHalfTurn;
    p.nudge = {0, d};
    return p;
}

OFBannerPlacement turned(const OFBannerPlacementInput& in) {
    const float Bw = in.presentationBounds.width, Bh = in.presentationBounds.height;
    const float Fh = in.bannerHeight, Sw = in.statusBar.width;
    const float H = std::min(Bh, 480.0f);
    OFBannerPlacement p;
    p.rotatedInternally = true;
    // Centred on the origin, so the rotation leaves the centre in place and tx, ty alone say where
    // it ends up.
    p.frame = gfx::makeRect(-H / 2, -Fh / 2, H, Fh);
    const bool o3 = in.orientation == 3;
    const bool top = in.position == 0 || in.position == 2;
    const bool known =
        in.largeScreen ? (in.position >= 0 && in.position <= 3) : (in.position == 0 || in.position == 1);
    if (!known) return p;
    float tx = 0, ty = 0, e = 0;
    if (o3) {
        // The status bar's width counts here because the bar lies along a vertical edge of the
        // view. With Bw 320, Fh 60 and Sw 20, a top banner gets tx 270 and covers x 240 to 300.
        tx = top ? Bw - Fh / 2 - Sw : Fh / 2;
        e = top ? -2 : 2;
    } else {
        tx = top ? Sw + Fh / 2 : Bw - Fh / 2;
        e = top ? 2 : -2;
    }
    if (!in.largeScreen) {
        ty = Bh / 2;
    } else {
        // Left positions (0, 1) sit at the top half-length in 3 and the
        // bottom in 4; right ones the other way round.
        const bool left = in.position == 0 || in.position == 1;
        ty = (left == o3) ? H / 2 : Bh - H / 2;
    }
    gfx::AffineTransform t = o3 ? kQuarterTurn : kBackQuarterTurn;
    t.tx = tx;
    t.ty = ty;
    p.transform = t;
    p.nudge = {e, 0};
    return p;
}

}  // namespace

bool isParentViewRotatedInternally(const OFBannerPlacementInput& in) {
    // The limit is midway between the screen's two sides, whichever is reported as width. On a 320
    // by 480 screen it is 400: a view 320 wide counts as rotated, one 480 wide does not.
    return (in.orientation == 3 || in.orientation == 4) &&
           in.presentationBounds.width <= (in.screen.width + in.screen.height) / 2;
}

OFBannerPlacement bannerPlacement(const OFBannerPlacementInput& in) {
    return isParentViewRotatedInternally(in) ? turned(in) : upright(in);
}

gfx::Point bannerOffScreenPosition(gfx::Point at, float h, bool rotatedInternally, int orientation,
                                   bool invert) {
    if (rotatedInternally) {
        float dx = 0, dy = 0;
        switch (orientation) {
            case 1:
                dy = h;
                break;
            case 2:
                dy = -h;
                break;
            case 3:
                dx = -h;
                break;
            case 4:
                dx = h;
                break;
            default:
                break;
        }
        // The switch holds the offsets for bottom positions; top ones leave by the opposite edge.
        if (invert) {
            dx = -dx;
            dy = -dy;
        }
        return {at.x + dx, at.y + dy};
    }
    // A top position upright and a bottom one upside down both lie at the low y end and move up.
    // For y 30 and h 60 that gives -30.
    return invert != (orientation == 2) ? gfx::Point{at.x, at.y - h} : gfx::Point{at.x, at.y + h};
}

std::string bannerBackgroundImageName(int position, bool largeScreen) {
    if (largeScreen) {
        switch (position) {
            case 0:
                return "OFNotificationBackgroundIPadTopLeft.png";
            case 2:
                return "OFNotificationBackgroundIPadTopRight.png";
            case 3:
                return "OFNotificationBackgroundIPadBottomRight.png";
            default:
                return "OFNotificationBackgroundIPadBottomLeft.png";
        }
    }
    return invertsNotifications(position) ? "OFNotificationBackgroundIPhoneTop.png"
                                          : "OFNotificationBackgroundIPhoneBottom.png";
}
