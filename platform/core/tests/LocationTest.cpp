// Positions on the earth: great-circle distances (the manager that finds
// the player's: online/kernel/tests/location/).
#include <gtest/gtest.h>

#include "platform/core/Location.h"

namespace {

// The distances are those on a sphere of radius 6,371 km: one degree is pi * 6371000 / 180 =
// 111,195 m, and half the circumference is 20,015,087 m.
TEST(LocationDistance, GreatCircleMetres) {
    const struct {
        const char* what;
        geo::Location from, to;
        double metres, tolerance;
    } cases[] = {
        {"the same place", {51.5, -0.12}, {51.5, -0.12}, 0, 1e-9},
        {"a degree of latitude", {10, 20}, {11, 20}, 111195, 1},
        {"Westminster to Paris", {51.5007, -0.1246}, {48.8566, 2.3522}, 342800, 500},
        {"across the 180th meridian, the short way", {0, 179.5}, {0, -179.5}, 111195, 1},
        {"pole to pole", {90, 0}, {-90, 0}, 20015087, 1},
        {"antipodes", {0, 0}, {0, 180}, 20015087, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(geo::distanceInMetres(c.from, c.to), c.metres, c.tolerance) << c.what;
        // Swapping the ends flips the sign of the longitude difference: 359 degrees one way, -359
        // the other, and both must come out as one degree.
        EXPECT_NEAR(geo::distanceInMetres(c.to, c.from), c.metres, c.tolerance) << c.what << ", reversed";
    }
}

}  // namespace
