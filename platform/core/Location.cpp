/*
 * Checks that a position has finite coordinates within range and measures the haversine distance
 * between two positions given in degrees.
 */
#include "platform/core/Location.h"

#include <algorithm>
#include <cmath>

namespace geo {

bool isOnEarth(const Location& location) {
    return std::isfinite(location.latitude) && std::isfinite(location.longitude) &&
           std::fabs(location.latitude) <= 90 && std::fabs(location.longitude) <= 180;
}

double distanceInMetres(const Location& from, const Location& to) {
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
    const double lat1 = from.latitude * kRadiansPerDegree, lat2 = to.latitude * kRadiansPerDegree;
    // dLng needs no wrapping: from 179 to -179 it is -358 degrees, whose half has the same squared
    // sine as 1 degree.
    const double dLat = lat2 - lat1, dLng = (to.longitude - from.longitude) * kRadiansPerDegree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding may lift h just above 1 for opposite points, where asin would give NaN; the cap
    // holds the result at half the circumference, about 20015 km.
    return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace geo
