#pragma once
// How far a map's region must widen for a shore to show in it: the least
// factor by which both spans grow, about the centre, until a point of a
// shoreline (a sea coast or a lake's shore: either shows water) lies inside
// the region, `inset` of each half span from the centre at most (so the
// shore does not sit on the very edge). Used to open a map at a player
// inland with water in view.
//
// Only the data's points are looked at (their spacing is well under a
// screen's width at the resolution a region draws with). Plain function;
// any thread.
#include <optional>

#include "platform/ui/map/MapGeometry.h"

namespace ui {

class ShorelineSet;

// The factor (1 when a shore already shows), or nullopt when no shore lies
// within `maxFactor` times the region, or the region has a zero span.
std::optional<double> widthToShowShore(const ShorelineSet& set, const CoordinateRegion& region,
                                       double maxFactor, double inset);

}  // namespace ui
