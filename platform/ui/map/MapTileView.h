#pragma once
// One square of the map's picture, kSize points a side: water, the land
// filled from the shorelines (ShorelineTile.h), the latitude/longitude grid
// and the coastlines and borders of its area, drawn into its backing store. The map view places tiles on a
// grid of content points (MapGeometry.h) and moves them with the map; a tile is re-rastered only when it is
// given another square or the projection changes, so a pan draws only the tiles that come into view.
//
// Lines are stroked through the bitmap context in batches (the stroker's
// outline stays small), each segment outside the tile skipped. Coordinates
// repeat every 360° of longitude, so a tile across the 180th meridian draws
// the bins of both sides.
//
// Ownership: a tile keeps a pointer to the store's lines, which live for
// the process. Main thread only.
#include "platform/core/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/ui/map/MapGeometry.h"
#include "platform/ui/map/ShorelineTile.h"
#include "platform/ui/views/View.h"

namespace ui {

class ShorelineSet;

// The map's colours.
namespace MapColors {
inline constexpr gfx::Color kSea{0.66f, 0.80f, 0.91f, 1};
inline constexpr gfx::Color kLand{0.95f, 0.93f, 0.87f, 1};
// Translucent, so it stays faint over water and land alike.
inline constexpr gfx::Color kGrid{0.30f, 0.45f, 0.60f, 0.15f};
inline constexpr gfx::Color kCoast{0.20f, 0.30f, 0.40f, 1};
// A lake's outline: between the water and the coast, so a lake reads as
// water rather than as ink.
inline constexpr gfx::Color kLakeShore{0.42f, 0.58f, 0.72f, 1};
inline constexpr gfx::Color kBorder{0.58f, 0.42f, 0.55f, 1};
}  // namespace MapColors

class MapTileView : public View {
public:
    static constexpr float kSize = 256;
    static constexpr float kCoastWidth = 1.25f;
    static constexpr float kBorderWidth = 0.75f;
    static constexpr float kLakeShoreWidth = 0.75f;
    // A lake whose ring spans fewer pixels shows by its fill alone (its
    // outline would hide it under ink).
    static constexpr double kLeastStrokedLakePixels = 4;
    // Points of a line closer than this to the last one drawn are passed over.
    static constexpr double kMinStepPixels = 0.75;
    static constexpr float kGridWidth = 1;

    static core::Ref<MapTileView> tile();

    // Shows square (column, row) of the content grid under `projection`,
    // with `lines` (null: the grid alone) and grid lines every `gridStep`
    // degrees: sets the frame and asks for a redraw when any of it changed.
    void show(const MapProjection& projection, int column, int row, const ShorelineSet* lines,
              double gridStep);
    int column() const { return column_; }
    int row() const { return row_; }

    // Grid spacing in degrees for a map of `pointsPerDegree`: the least of
    // 0.001 … 30 (steps of 1, 2, 5 and 10, 15, 30) at least 64 points apart.
    static double gridStepFor(double pointsPerDegree);

    void drawRect(const gfx::Rect& rect) override;

protected:
    MapTileView() = default;

private:
    void drawGrid() const;
    void drawLines(const ShorelineTile& square, double pixelsPerPoint) const;

    MapProjection projection_;
    const ShorelineSet* lines_ = nullptr;
    ShorelineTile::Scratch fillScratch_;  // kept across redraws
    double gridStep_ = 0;
    int column_ = 0;
    int row_ = 0;
    bool shown_ = false;
};

}  // namespace ui
