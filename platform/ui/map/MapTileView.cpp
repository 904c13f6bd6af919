/*
 * Draws one square of the map from a projection, a column and row, a set of shorelines and a grid
 * step. show stores these and asks for a redraw if one differs; drawRect later paints from the
 * stored values, so nothing is drawn in show itself. Painting goes from back to front: sea, land,
 * grid, then borders, lake shores and coasts. Grid and shore lines both go through StrokeBatch,
 * which cuts long paths into short strokes.
 */
#include "platform/ui/map/MapTileView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/map/ShorelineTile.h"
#include "platform/ui/map/Shorelines.h"

namespace ui {
namespace {

// Points stroked at once: the stroker's outline (a few points per input
// point) stays well under the context's limit, and small, so the
// rasteriser sweeps few cells for it (1,500 cost a globe's tiles a fifth
// more).
constexpr size_t kStrokeBatchPoints = 200;
constexpr double kGridSteps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30};
constexpr double kMinGridSpacing = 64;

// Where a point lies against a box: a bit per side it is beyond.
int outcode(double x, double y, double lo, double hi) {
    return (x < lo ? 1 : 0) | (x > hi ? 2 : 0) | (y < lo ? 4 : 0) | (y > hi ? 8 : 0);
}

// Builds strokes in the current context, stroking every kStrokeBatchPoints
// (a run that goes on past a stroke starts again from its last point).
class StrokeBatch {
public:
    explicit StrokeBatch(gfx::BitmapContext* context) : context_(context) { context_->beginPath(); }
    // Strokes what is left, so a batch must end before the context's colour or width changes;
    // drawLines makes one inside its loop for that reason.
    ~StrokeBatch() { flush(); }
    void moveTo(double x, double y) {
        if (points_ >= kStrokeBatchPoints) flush();
        context_->moveToPoint(float(x), float(y));
        lastX_ = x, lastY_ = y;
        ++points_;
    }
    void lineTo(double x, double y) {
        // A run of 250 points goes out as 200 and then 51, with point 200 in both strokes so that
        // no gap shows.
        if (points_ >= kStrokeBatchPoints) moveTo(lastX_, lastY_);
        context_->addLineToPoint(float(x), float(y));
        lastX_ = x, lastY_ = y;
        ++points_;
    }
    void flush() {
        if (points_ > 0) context_->strokePath();
        context_->beginPath();
        points_ = 0;
    }

private:
    gfx::BitmapContext* context_;
    size_t points_ = 0;
    double lastX_ = 0, lastY_ = 0;
};

}  // namespace

core::Ref<MapTileView> MapTileView::tile() {
    return core::makeInitialised(new MapTileView, [](MapTileView& t) {
        if (!t.initWithFrame(gfx::makeRect(0, 0, kSize, kSize))) return false;
        t.setDrawsContent(true);
        t.setUserInteractionEnabled(false);
        return true;
    });
}

void MapTileView::show(const MapProjection& projection, int column, int row, const ShorelineSet* lines,
                       double gridStep) {
    // shown_ makes the first call go through even if its values equal the members' defaults. The
    // lines are compared by pointer, not by content.
    if (shown_ && projection == projection_ && column == column_ && row == row_ && lines == lines_ &&
        gridStep == gridStep_)
        return;
    shown_ = true;
    projection_ = projection;
    column_ = column;
    row_ = row;
    lines_ = lines;
    gridStep_ = gridStep;
    setFrame(gfx::makeRect(float(column) * kSize, float(row) * kSize, kSize, kSize));
    setNeedsDisplay();
}

// At 10 points per degree a step of 5 gives 50 points, too close, so the answer is 10, at 100
// points. Where even 30 degrees is too close, 30 is used all the same.
double MapTileView::gridStepFor(double pointsPerDegree) {
    for (double step : kGridSteps)
        if (step * pointsPerDegree >= kMinGridSpacing) return step;
    return kGridSteps[std::size(kGridSteps) - 1];
}

void MapTileView::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c) return;
    c->setFillColor(MapColors::kSea);
    c->fillRect(bounds());
    std::optional<ShorelineTile> square;
    const gfx::AffineTransform& m = c->ctm();
    // The root of the transform's determinant is its mean scale, and the absolute value keeps it
    // right when an axis is flipped: a = 2, d = −2 gives 2.
    const double pixelsPerPoint = std::sqrt(std::fabs(double(m.a) * m.d - double(m.b) * m.c));
    if (lines_) {
        // Built once per redraw and shared by the land fill and the line pass.
        square.emplace(*lines_, projection_, double(column_) * kSize, double(row_) * kSize, kSize);
        c->setFillColor(MapColors::kLand);
        square->fillLand(*c, pixelsPerPoint, fillScratch_);
    }
    drawGrid();
    if (square) drawLines(*square, pixelsPerPoint);
}

void MapTileView::drawGrid() const {
    gfx::BitmapContext* c = gfx::currentContext();
    // Also turns away NaN; a step of zero would keep the loops below from advancing.
    if (!(gridStep_ > 0)) return;
    const double x0 = double(column_) * kSize, y0 = double(row_) * kSize;
    double north = 0, west = 0, south = 0, east = 0;
    projection_.coordinate(x0, y0, north, west);
    projection_.coordinate(x0 + kSize, y0 + kSize, south, east);
    c->setStrokeColor(MapColors::kGrid);
    c->setLineWidth(kGridWidth);
    StrokeBatch batch(c);
    // Lines fall on whole multiples of the step, so neighbouring tiles agree: west 13.2 with step
    // 5 starts at ceil(2.64) * 5 = 15.
    for (double lon = std::ceil(west / gridStep_) * gridStep_; lon <= east; lon += gridStep_) {
        const double x = double(projection_.point(0, lon).x) - x0;
        batch.moveTo(x, 0);
        batch.lineTo(x, kSize);
    }
    // The grid ends at the poles even when the square reaches past them.
    const double top = std::min(north, 90.0), bottom = std::max(south, -90.0);
    for (double lat = std::ceil(bottom / gridStep_) * gridStep_; lat <= top; lat += gridStep_) {
        const double y = (projection_.anchor().latitude - lat) * projection_.pointsPerDegree() - y0;
        batch.moveTo(0, y);
        batch.lineTo(kSize, y);
    }
}

void MapTileView::drawLines(const ShorelineTile& square, double pixelsPerPoint) const {
    gfx::BitmapContext* c = gfx::currentContext();
    const ShorelineSet& set = square.set();
    const double margin = 2;  // points: a stroke just outside still shows its edge
    // Points closer than this to the last one drawn are passed over (the
    // line's last point is always drawn, so bins still meet).
    const double minStep = pixelsPerPoint > 0 ? kMinStepPixels / pixelsPerPoint : 0;
    enum class Stroke { Border, LakeShore, Coast };
    // One pass for each kind, so that coasts cover lake shores and borders where they meet, and a
    // batch holds strokes of one colour and width.
    for (Stroke stroke : {Stroke::Border, Stroke::LakeShore, Stroke::Coast}) {
        switch (stroke) {
            case Stroke::Border:
                c->setStrokeColor(MapColors::kBorder);
                c->setLineWidth(kBorderWidth);
                break;
            case Stroke::LakeShore:
                c->setStrokeColor(MapColors::kLakeShore);
                c->setLineWidth(kLakeShoreWidth);
                break;
            case Stroke::Coast:
                c->setStrokeColor(MapColors::kCoast);
                c->setLineWidth(kCoastWidth);
                break;
        }
        c->setLineJoin(gfx::LineJoin::Round);
        StrokeBatch batch(c);
        for (const ShorelineTile::Bin& bin : square.bins()) {
            const double unit = std::max(bin.unitX, -bin.unitY) * pixelsPerPoint;  // pixels an offset unit
            const auto [first, last] = set.binLines(bin.column, bin.row);
            for (uint32_t l = first; l < last; ++l) {
                const ShorelineSet::Line& line = set.lines()[l];
                const Stroke own = line.kind == ShorelineSet::Kind::Border ? Stroke::Border
                                   : line.isLakeShore()                    ? Stroke::LakeShore
                                                                           : Stroke::Coast;
                if (own != stroke) continue;
                // A lake too small to show as more than its fill.
                if (own == Stroke::LakeShore && line.extent * unit < kLeastStrokedLakePixels) continue;
                const ShorelineSet::Offset* p = &set.points()[line.firstPoint];
                double px = 0, py = 0;
                int pcode = 0;
                bool open = false;
                for (uint32_t i = 0; i < line.pointCount; ++i) {
                    const double x = bin.pointX(p[i].longitude), y = bin.pointY(p[i].latitude);
                    // Skipped points leave px and py alone, so the distance is from the last point
                    // kept and small steps add up until one counts. At 2 pixels a point the limit
                    // is 0.375 points on each axis.
                    if (i > 0 && i + 1 < line.pointCount && std::fabs(x - px) < minStep &&
                        std::fabs(y - py) < minStep)
                        continue;
                    const int code = outcode(x, y, -margin, kSize + margin);
                    // Ends that share a bit lie beyond the same side, so the segment cannot cross
                    // the box. Codes 1 and 5 share the left side and are skipped; codes 1 and 4
                    // share none and are drawn, though such a segment may just pass the corner.
                    if (i > 0 && (code & pcode) == 0) {
                        if (!open) batch.moveTo(px, py);
                        batch.lineTo(x, y);
                        open = true;
                    } else {
                        // The next segment that is drawn then begins with a moveTo from its own
                        // start and is not joined across the part left out.
                        open = false;
                    }
                    // Points outside are remembered too, since a segment that enters the tile
                    // starts at one.
                    px = x, py = y, pcode = code;
                }
            }
        }
    }
}

}  // namespace ui
