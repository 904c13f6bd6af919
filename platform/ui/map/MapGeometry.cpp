/*
 * Wraps longitudes, checks coordinates and regions, and converts between degrees and content
 * points in a projection whose two axes are each a plain scale from the anchor.
 */
#include "platform/ui/map/MapGeometry.h"

#include <algorithm>

namespace ui {

double normalisedLongitude(double longitude) {
    const double wrapped = longitude - 360 * std::floor((longitude + 180) / 360);
    // Rounding can leave exactly 180 for an input just below −180; this keeps the range half open.
    // An ordinary case: 190 becomes −170.
    return wrapped >= 180 ? wrapped - 360 : wrapped;
}

double longitudeNear(double longitude, double near) {
    // −179 near 170 gives round(349 / 360) = 1 turn, so 181.
    return longitude + 360 * std::round((near - longitude) / 360);
}

bool isValidCoordinate(const geo::Location& coordinate) {
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
           std::fabs(coordinate.latitude) <= 90;
}

bool isValidRegion(const CoordinateRegion& region) {
    const CoordinateSpan& s = region.span;
    return isValidCoordinate(region.center) && std::isfinite(s.latitudeDelta) &&
           std::isfinite(s.longitudeDelta) && s.latitudeDelta >= 0 && s.longitudeDelta >= 0;
}

// The cosine is taken from the clamped member, which must stay declared before it. The clamp keeps
// the cosine at 0.5 or more, so dividing by the longitude scale stays possible near the poles.
MapProjection::MapProjection(geo::Location anchor, double pointsPerDegree, double standardParallel)
    : anchor_(anchor),
      pointsPerDegree_(pointsPerDegree),
      standardParallel_(std::clamp(standardParallel, -kMaxStandardParallel, kMaxStandardParallel)),
      parallelCosine_(std::cos(standardParallel_ * M_PI / 180)) {}

gfx::Point MapProjection::point(double latitude, double longitude) const {
    return {float((longitude - anchor_.longitude) * pointsPerLongitudeDegree()),
            float((anchor_.latitude - latitude) * pointsPerDegree_)};
}

void MapProjection::coordinate(double x, double y, double& latitude, double& longitude) const {
    latitude = anchor_.latitude - y / pointsPerDegree_;
    longitude = anchor_.longitude + x / pointsPerLongitudeDegree();
}

geo::Location MapProjection::coordinate(gfx::Point point) const {
    geo::Location c;
    coordinate(point.x, point.y, c.latitude, c.longitude);
    return c;
}

}  // namespace ui
