#pragma once
// The map's geometry: regions (a centre and a span in degrees) and the
// equirectangular projection the map view draws with.
//
// Projection: a degree of latitude is `pointsPerDegree` points everywhere; a
// degree of longitude is that times the cosine of the standard parallel
// (the latitude the map was last centred on with setRegion, kept within
// ±kMaxStandardParallel), so shapes near the region look right. Content
// points are measured from an anchor coordinate (x east, y south) and kept
// small, so float points stay exact however far the map zooms in.
// Longitudes repeat every 360°: a coordinate is placed at the copy nearest a
// given longitude, which is how the map shows both sides of the 180th
// meridian at once.
//
// Plain values; any thread.
#include <cmath>

#include "platform/core/Location.h"
#include "platform/gfx/Geometry.h"

namespace ui {

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    friend bool operator==(const CoordinateSpan&, const CoordinateSpan&) = default;
};

struct CoordinateRegion {
    geo::Location center;
    CoordinateSpan span;
    friend bool operator==(const CoordinateRegion&, const CoordinateRegion&) = default;
};

// `longitude` moved by whole turns into [−180, 180).
double normalisedLongitude(double longitude);
// `longitude` moved by whole turns to lie within 180° of `near`.
double longitudeNear(double longitude, double near);
// A latitude in [−90, 90] and a finite longitude.
bool isValidCoordinate(const geo::Location& coordinate);
// A valid centre and finite spans that are not negative.
bool isValidRegion(const CoordinateRegion& region);

class MapProjection {
public:
    static constexpr double kMaxStandardParallel = 60;

    MapProjection() = default;
    // `pointsPerDegree` of latitude; the standard parallel is clamped to
    // ±kMaxStandardParallel.
    MapProjection(geo::Location anchor, double pointsPerDegree, double standardParallel);

    const geo::Location& anchor() const { return anchor_; }
    double pointsPerDegree() const { return pointsPerDegree_; }
    double standardParallel() const { return standardParallel_; }
    // Points per degree of longitude.
    double pointsPerLongitudeDegree() const { return pointsPerDegree_ * parallelCosine_; }

    // The content point of `coordinate`, its longitude taken as it is
    // (callers pick the copy with longitudeNear).
    gfx::Point point(double latitude, double longitude) const;
    // The coordinate at a content point; the longitude is not normalised.
    geo::Location coordinate(gfx::Point point) const;
    // The same in double precision.
    void coordinate(double x, double y, double& latitude, double& longitude) const;
    // Moves the anchor's longitude by whole turns; content points stay where
    // they are (the data repeats every 360°).
    void shiftAnchorLongitude(double turns) { anchor_.longitude += 360 * turns; }

    friend bool operator==(const MapProjection&, const MapProjection&) = default;

private:
    geo::Location anchor_;
    double pointsPerDegree_ = 1;
    double standardParallel_ = 0;
    double parallelCosine_ = 1;
};

}  // namespace ui
