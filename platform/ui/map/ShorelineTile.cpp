/*
 * Places the bins of a ShorelineSet in one square of the map and fills their land. The constructor
 * turns the square's corners into ranges of bin rows and columns and stores a Bin for each pair;
 * fillLand then hands these one by one to fillBin. There the coast lines become row crossings and
 * west edge ends, which are sorted and swept from north to south, toggling between land and water.
 * Scratch is emptied for each bin that gets as far as collecting lines, so nothing carries over
 * between bins but its capacity.
 */
#include "platform/ui/map/ShorelineTile.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/map/Shorelines.h"

namespace ui {
namespace {

// The first pixel row (of `pixelsPerPoint`) whose centre lies at or below
// `y` points.
int firstRowAtOrBelow(double y, double pixelsPerPoint) {
    // Row r has its centre at (r + 0.5) / pixelsPerPoint. With 2 pixels a point and y = 0.5 this
    // gives row 1, centred at 0.75, as row 0's centre is at 0.25. Used for both a first row and an
    // end row, it lets spans that meet at one y share no row.
    return int(std::ceil(y * pixelsPerPoint - 0.5));
}

}  // namespace

ShorelineTile::ShorelineTile(const ShorelineSet& set, const MapProjection& projection, double originX,
                             double originY, double size)
    : set_(set), size_(size) {
    double north = 0, west = 0, south = 0, east = 0;
    projection.coordinate(originX, originY, north, west);
    projection.coordinate(originX + size, originY + size, south, east);
    const double side = set.binDegrees(), unit = side / ShorelineSet::kOffsetUnits;
    const double ppd = projection.pointsPerDegree(), ppl = projection.pointsPerLongitudeDegree();
    const geo::Location& anchor = projection.anchor();
    // Rows count southwards from the north pole, hence 90 minus the latitude; the clamps drop what
    // lies beyond either pole.
    const int firstRow = std::max(0, int(std::floor((90 - north) / side)));
    const int lastRow = std::min(set.binsDown() - 1, int(std::floor((90 - south) / side)));
    const auto firstCopy = int(std::floor(west / side)), lastCopy = int(std::floor(east / side));
    if (firstRow <= lastRow && firstCopy <= lastCopy)
        bins_.reserve(size_t(lastRow - firstRow + 1) * size_t(lastCopy - firstCopy + 1));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int copy = firstCopy; copy <= lastCopy; ++copy) {
            Bin bin;
            // A copy number may be negative or past the last column, and % keeps the sign in C++.
            // With 18 bins across, copy -2 becomes column 16.
            bin.column = ((copy % set.binsAcross()) + set.binsAcross()) % set.binsAcross();
            bin.row = row;
            bin.x =
                (double(copy) * side - anchor.longitude) * ppl - originX;  // this copy's corner, unwrapped
            bin.y = (anchor.latitude - set.binSouth(row)) * ppd - originY;
            bin.unitX = unit * ppl;
            bin.unitY = -unit * ppd;
            bins_.push_back(bin);
        }
}

void ShorelineTile::fillLand(gfx::BitmapContext& context, double pixelsPerPoint, Scratch& scratch) const {
    if (!(pixelsPerPoint > 0)) return;
    for (const Bin& bin : bins_) fillBin(context, pixelsPerPoint, bin, scratch);
}

void ShorelineTile::fillBin(gfx::BitmapContext& context, double pixelsPerPoint, const Bin& bin,
                            Scratch& scratch) const {
    std::vector<Crossing>& crossings = scratch.crossings;
    std::vector<double>& westEnds = scratch.westEnds;
    const double far = ShorelineSet::kOffsetUnits;
    const double left = std::max(0.0, bin.x), right = std::min(size_, bin.x + far * bin.unitX);
    const double top = std::max(0.0, bin.y + far * bin.unitY), bottom = std::min(size_, bin.y);
    const int firstRow = firstRowAtOrBelow(top, pixelsPerPoint);
    const int endRow = firstRowAtOrBelow(bottom, pixelsPerPoint);
    // A bin that covers no pixel centre of the square has nothing to fill.
    if (!(left < right) || firstRow >= endRow) return;
    const double rowHeight = 1 / pixelsPerPoint;
    const bool southWestLand = set_.southWestIsLand(bin.column, bin.row);

    crossings.clear();
    westEnds.clear();
    const auto [first, last] = set_.binLines(bin.column, bin.row);
    for (uint32_t l = first; l < last; ++l) {
        const ShorelineSet::Line& line = set_.lines()[l];
        if (line.kind != ShorelineSet::Kind::Coast) continue;
        const ShorelineSet::Offset* p = &set_.points()[line.firstPoint];
        const uint32_t n = line.pointCount;
        // A line that both leaves and returns through the west edge adds two ends, which cancel
        // for rows north of both.
        if (line.firstEdge == ShorelineSet::Edge::West) westEnds.push_back(bin.pointY(p[0].latitude));
        if (line.lastEdge == ShorelineSet::Edge::West) westEnds.push_back(bin.pointY(p[n - 1].latitude));
        // A ring inside the bin is closed back to its first point.
        const uint32_t edges = line.firstEdge == ShorelineSet::Edge::Inside ? n : n - 1;
        for (uint32_t i = 0; i < edges; ++i) {
            // The wrap to point 0 happens only on a ring's closing edge; an open line stops one
            // edge earlier.
            const ShorelineSet::Offset a = p[i], b = p[(i + 1) % n];
            const double ay = bin.pointY(a.latitude), by = bin.pointY(b.latitude);
            // A level edge flips no row, and would divide by zero in the slope below.
            if (ay == by) continue;
            const double ax = bin.pointX(a.longitude), bx = bin.pointX(b.longitude);
            // Crossings west of the square must stay, since they decide whether its left side
            // starts as land.
            if (std::min(ax, bx) >= right) continue;  // flips only what lies past the square
            // An edge takes the row centres from its upper end up to but not including its lower
            // end, so a corner shared by two edges running the same way flips a row once.
            const int from = std::max(firstRow, firstRowAtOrBelow(std::min(ay, by), pixelsPerPoint));
            const int to = std::min(endRow, firstRowAtOrBelow(std::max(ay, by), pixelsPerPoint));
            const double slope = (bx - ax) / (by - ay);
            for (int row = from; row < to; ++row)
                crossings.push_back({row, ax + ((row + 0.5) * rowHeight - ay) * slope});
        }
    }
    // With nothing to flip them, the bin's rows are alike as far as the square shows them, so one
    // rectangle does for all.
    if (crossings.empty() && westEnds.empty()) {
        if (southWestLand)
            context.fillRect(gfx::makeRect(float(left), float(firstRow * rowHeight), float(right - left),
                                           float((endRow - firstRow) * rowHeight)));
        return;
    }
    std::sort(crossings.begin(), crossings.end());
    std::sort(westEnds.begin(), westEnds.end());
    auto paint = [&](int row, double from, double to) {
        from = std::max(from, left), to = std::min(to, right);
        if (from < to)
            context.fillRect(
                gfx::makeRect(float(from), float(row * rowHeight), float(to - from), float(rowHeight)));
    };
    // Crossings are sorted by row, then x, and lie within firstRow to endRow, so one iterator
    // keeps step with the rows.
    auto next = crossings.begin();
    for (int row = firstRow; row < endRow; ++row) {
        const double centre = (row + 0.5) * rowHeight;
        // The west edge from the south-west corner up to this row.
        const auto southOfRow = westEnds.end() - std::upper_bound(westEnds.begin(), westEnds.end(), centre);
        // y grows southwards, so the ends south of the row are those greater than its centre. With
        // land at the corner and ends at 10 and 30, a row at 20 has one south of it and starts as
        // water; a row at 5 has two and starts as land.
        bool land = southWestLand != (southOfRow % 2 == 1);
        double from = bin.x;
        for (; next != crossings.end() && next->row == row; ++next) {
            if (land) paint(row, from, next->x);
            from = next->x;
            land = !land;
        }
        if (land) paint(row, from, right);
    }
}

}  // namespace ui
