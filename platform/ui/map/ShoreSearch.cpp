/*
 * Lays a square of degrees about the region's centre, has ShorelineTile pick the bins it overlaps,
 * and takes the smallest growth factor among their coast points; border lines are passed over.
 */
#include "platform/ui/map/ShoreSearch.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/map/ShorelineTile.h"
#include "platform/ui/map/Shorelines.h"

namespace ui {

std::optional<double> widthToShowShore(const ShorelineSet& set, const CoordinateRegion& region,
                                       double maxFactor, double inset) {
    const double halfLatitude = region.span.latitudeDelta / 2 * inset,
                 halfLongitude = region.span.longitudeDelta / 2 * inset;
    // Written as negated comparisons so that NaN is refused as well as zero.
    if (!(halfLatitude > 0) || !(halfLongitude > 0) || !(maxFactor >= 1)) return std::nullopt;
    // A square in degrees about the centre holding the widest region: its
    // points are degrees east and south of the square's top left.
    const double reach = maxFactor * std::max(halfLatitude, halfLongitude) / inset;
    const MapProjection degrees(region.center, 1, 0);
    const ShorelineTile square(set, degrees, -reach, -reach, 2 * reach);
    double best = maxFactor;
    bool found = false;
    for (const ShorelineTile::Bin& bin : square.bins()) {
        const auto [first, last] = set.binLines(bin.column, bin.row);
        for (uint32_t l = first; l < last; ++l) {
            const ShorelineSet::Line& line = set.lines()[l];
            if (line.kind != ShorelineSet::Kind::Coast) continue;
            const ShorelineSet::Offset* p = &set.points()[line.firstPoint];
            for (uint32_t i = 0; i < line.pointCount; ++i) {
                // The centre lies at (reach, reach) in the square, so this gives signed degrees
                // from it.
                const double east = bin.pointX(p[i].longitude) - reach,
                             south = bin.pointY(p[i].latitude) - reach;
                // Both spans grow together, so the worse axis decides: half spans of 4 and a point
                // 6 east, 2 south need 1.5.
                const double factor =
                    std::max(std::fabs(south) / halfLatitude, std::fabs(east) / halfLongitude);
                // Starting from maxFactor with <= accepts a point exactly at the limit.
                if (factor <= best) best = factor, found = true;
            }
        }
    }
    if (!found) return std::nullopt;
    return std::max(1.0, best);
}

}  // namespace ui
