#pragma once
// Where the shoreline data (Shorelines.h) falls in one square of the map
// (MapTileView.h): the bins the square overlaps, each copy of a bin that
// repeats across the 180th meridian apart, with their points placed in the
// square's points; and the land of those bins filled.
//
// Land is filled a row of pixels at a time: a pixel is land when its centre
// is, so the fill's edge lies within half a pixel of the coast (under the
// coast's stroke). Within a bin a row starts as land when the bin's
// south-west corner is land, flipped once for each coast line ending on the
// bin's west edge south of the row, and flips at each coast line it
// crosses; the rings the files cut at bin edges are thus closed along the
// edge on their land side without being joined. Each bin fills the pixel
// centres within its own [west, east) × [north, south), so neighbouring
// bins meet without a seam or an overlap.
//
// Plain values over the set's borrowed data (which outlives them); any
// thread.
#include <cstdint>
#include <vector>

#include "platform/ui/map/MapGeometry.h"

namespace gfx {
class BitmapContext;
}

namespace ui {

class ShorelineSet;

class ShorelineTile {
public:
    // One copy of a bin: its place in the set and where its offsets land in
    // the square (x east, y south, in points from the square's top left).
    struct Bin {
        int column = 0;
        int row = 0;
        double x = 0, y = 0;          // the south-west corner
        double unitX = 0, unitY = 0;  // one offset unit east and north (unitY < 0)
        double pointX(uint16_t longitude) const { return x + longitude * unitX; }
        double pointY(uint16_t latitude) const { return y + latitude * unitY; }
    };

    // The square whose top left is content point (`originX`, `originY`) of
    // `projection`, `size` points a side.
    ShorelineTile(const ShorelineSet& set, const MapProjection& projection, double originX, double originY,
                  double size);

    const ShorelineSet& set() const { return set_; }
    double size() const { return size_; }
    // The bins the square overlaps, north to south and west to east; none
    // beyond the poles.
    const std::vector<Bin>& bins() const { return bins_; }

    // Where a row of pixels crosses a coast line.
    struct Crossing {
        int row;
        double x;
        bool operator<(const Crossing& other) const {
            return row != other.row ? row < other.row : x < other.x;
        }
    };
    // The lists a fill works in: kept by the caller across fills, so that
    // once grown they allocate nothing.
    struct Scratch {
        std::vector<Crossing> crossings;
        std::vector<double> westEnds;  // where coast lines end on a bin's west edge
    };

    // Fills the land of the square in `context`'s fill colour, through its
    // current transform; `pixelsPerPoint` is that transform's scale (a row
    // of pixels is 1 / pixelsPerPoint points high).
    void fillLand(gfx::BitmapContext& context, double pixelsPerPoint, Scratch& scratch) const;

private:
    void fillBin(gfx::BitmapContext& context, double pixelsPerPoint, const Bin& bin, Scratch& scratch) const;

    const ShorelineSet& set_;
    double size_;
    std::vector<Bin> bins_;
};

}  // namespace ui
