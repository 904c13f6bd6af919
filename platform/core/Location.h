#pragma once
// A position on the earth and the great-circle distance between two, for
// the map view and the online client's nearby scores. Where the player is
// comes from the online kernel's location manager
// (online/kernel/location/LocationManager.h). Plain values: any thread.
namespace geo {

struct Location {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const Location&, const Location&) = default;
};

// Whether the latitude lies within ±90 and the longitude within ±180
// degrees, both finite.
bool isOnEarth(const Location& location);

// The mean radius of the earth the distances use, in metres.
inline constexpr double kEarthRadiusMetres = 6371000;
// The great-circle distance between two positions in metres (haversine
// over a sphere of kEarthRadiusMetres): 0 for the same place, symmetric,
// the shorter way across the 180th meridian.
double distanceInMetres(const Location& from, const Location& to);

}  // namespace geo
