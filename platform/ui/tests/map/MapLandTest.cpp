// The map's land and water: tiles of the data set drawn alone and read by
// pixels (inland is land, open sea and lakes are water, a coast has land
// and water on their sides at every resolution, the Antarctic interior is
// land); in a file of our own, rings cut at bin edges fill their side of
// the cut, bins meet without a seam, a lake inside a land bin stays water,
// lakes are outlined lighter than coasts and a pond shows without ink;
// and how far a region widens for a shore to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/testing/TempDir.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/map/MapTileView.h"
#include "platform/ui/map/ShoreSearch.h"
#include "platform/ui/map/Shorelines.h"
#include "platform/ui/tests/map/ShorelineFiles.h"

namespace {

using maptest::BinnedFile;
using Resolution = ui::ShorelineResolution;

enum class Ground { Land, Water };

// One tile drawn alone (no grid) as the compositor draws it, `scale`
// pixels a point: its top left at `northWest`, `pointsPerDegree` of
// latitude and of longitude (standard parallel 0).
class DrawnTile {
public:
    DrawnTile(geo::Location northWest, double pointsPerDegree, const ui::ShorelineSet* set, int scale = 1)
        : projection_(northWest, pointsPerDegree, 0), scale_(scale) {
        const int side = int(ui::MapTileView::kSize) * scale;
        bitmap_ = gfx::BitmapContext::create(nullptr, side, side, 8, side * 4, gfx::ColorSpace::RGB,
                                             gfx::AlphaInfo::PremultipliedLast);
        core::Ref<ui::MapTileView> tile = ui::MapTileView::tile();
        tile->show(projection_, 0, 0, set, 0);
        bitmap_->translateCTM(0, float(side));
        bitmap_->scaleCTM(float(scale), -float(scale));
        gfx::pushContext(bitmap_.get());
        tile->drawRect(tile->bounds());
        gfx::popContext();
    }
    // What the pixel under `at` shows; nullopt for a line's ink or a pixel
    // outside the tile.
    std::optional<Ground> at(geo::Location at) const {
        const gfx::Point p = projection_.point(at.latitude, at.longitude);
        const auto x = int(std::floor(p.x * float(scale_))), y = int(std::floor(p.y * float(scale_)));
        if (x < 0 || y < 0 || x >= bitmap_->width() || y >= bitmap_->height()) return std::nullopt;
        return groundOf(x, y);
    }
    std::optional<Ground> groundOf(int x, int y) const {
        const uint8_t* p = bitmap_->data() + size_t(y) * size_t(bitmap_->bytesPerRow()) + size_t(x) * 4;
        const auto near = [p](const gfx::Color& c) {
            return std::abs(p[0] - int(std::lround(c.r * 255))) <= 1 &&
                   std::abs(p[1] - int(std::lround(c.g * 255))) <= 1 &&
                   std::abs(p[2] - int(std::lround(c.b * 255))) <= 1;
        };
        if (near(ui::MapColors::kLand)) return Ground::Land;
        if (near(ui::MapColors::kSea)) return Ground::Water;
        return std::nullopt;
    }
    // The pixel under `at`, in pixels from the top left.
    std::pair<int, int> pixelOf(geo::Location at) const {
        const gfx::Point p = projection_.point(at.latitude, at.longitude);
        return {int(std::floor(p.x * float(scale_))), int(std::floor(p.y * float(scale_)))};
    }
    // Whether a pixel within `radius` pixels of `at` is darker than
    // `colour` in every channel (by more than 2): ink of that darkness.
    bool inkNear(geo::Location at, int radius, const gfx::Color& colour) const {
        const auto [cx, cy] = pixelOf(at);
        const auto darker = [](uint8_t channel, float c) { return channel < std::lround(c * 255) - 2; };
        for (int y = std::max(0, cy - radius); y <= std::min(bitmap_->height() - 1, cy + radius); ++y)
            for (int x = std::max(0, cx - radius); x <= std::min(bitmap_->width() - 1, cx + radius); ++x) {
                const uint8_t* p =
                    bitmap_->data() + size_t(y) * size_t(bitmap_->bytesPerRow()) + size_t(x) * 4;
                if (darker(p[0], colour.r) && darker(p[1], colour.g) && darker(p[2], colour.b)) return true;
            }
        return false;
    }
    // How many of the tile's pixels show `ground`.
    int count(Ground ground) const {
        int n = 0;
        for (int y = 0; y < bitmap_->height(); ++y)
            for (int x = 0; x < bitmap_->width(); ++x) n += groundOf(x, y) == ground;
        return n;
    }

private:
    ui::MapProjection projection_;
    int scale_;
    core::Ref<gfx::BitmapContext> bitmap_;
};

// A tile `degrees` high centred on `centre`.
DrawnTile tileAround(geo::Location centre, double degrees, const ui::ShorelineSet* set) {
    return DrawnTile({centre.latitude + degrees / 2, centre.longitude - degrees / 2},
                     ui::MapTileView::kSize / degrees, set);
}

const char* nameOf(std::optional<Ground> g) {
    return !g ? "ink or other" : *g == Ground::Land ? "land" : "water";
}

struct Place {
    geo::Location at;
    Ground ground;
};

void expectGround(const DrawnTile& tile, const std::vector<Place>& places) {
    for (const Place& place : places)
        EXPECT_EQ(tile.at(place.at), place.ground)
            << place.at.latitude << ", " << place.at.longitude << " shows " << nameOf(tile.at(place.at));
}

TEST(MapLand, TilesOfTheDataSetShowLandAndWaterWhereTheyAre) {
    struct Case {
        const char* what;
        geo::Location centre;
        double degrees;
        std::vector<Resolution> resolutions;
        std::optional<Ground> everywhere;  // every pixel of the tile shows this
        std::vector<Place> places;
    };
    const std::vector<Resolution> all = {Resolution::Crude, Resolution::Low, Resolution::Intermediate};
    const Case cases[] = {
        {"inland France, around Bourges", {47.08, 2.40}, 0.5, all, Ground::Land, {}},
        {"the open Atlantic", {45.0, -30.0}, 2, all, Ground::Water, {}},
        {"the Antarctic interior", {-85.0, 45.0}, 4, all, Ground::Land, {}},
        {"the Sussex coast at Brighton",
         {50.82, -0.14},
         1,
         all,
         std::nullopt,
         {{{51.10, -0.14}, Ground::Land}, {{50.55, -0.14}, Ground::Water}, {{51.2, -0.5}, Ground::Land}}},
        {"west Cornwall",
         {50.2, -5.3},
         1,
         {Resolution::Low, Resolution::Intermediate},
         std::nullopt,
         {{{50.45, -4.95}, Ground::Land}, {{50.3, -5.7}, Ground::Water}, {{49.85, -5.3}, Ground::Water}}},
        {"Lake Geneva between its shores",
         {46.45, 6.55},
         1,
         {Resolution::Low, Resolution::Intermediate},
         std::nullopt,
         {{{46.44, 6.55}, Ground::Water}, {{46.62, 6.62}, Ground::Land}, {{46.25, 6.55}, Ground::Land}}},
    };
    for (const Case& c : cases)
        for (Resolution resolution : c.resolutions) {
            SCOPED_TRACE(std::string(c.what) + " at the " + ui::shorelineResolutionName(resolution) +
                         " resolution");
            const ui::ShorelineSet* set = ui::ShorelineStore::shared().set(resolution);
            ASSERT_NE(set, nullptr)
                << "the shoreline data set is missing (gmt-gshhg-low, scripts/packages.txt)";
            const DrawnTile tile = tileAround(c.centre, c.degrees, set);
            if (c.everywhere) {
                const int side = int(ui::MapTileView::kSize);
                EXPECT_EQ(tile.count(*c.everywhere), side * side);
            }
            expectGround(tile, c.places);
        }
}

// ---- a file of our own (20° bins)

// Offsets of a degree east and north of a bin's south-west corner.
std::pair<int, int> offset(double east, double north) {
    return {int(std::lround(east / 20 * 65535)), int(std::lround(north / 20 * 65535))};
}

constexpr int kBinA = 2 * 18;      // 0°–20° east, 30°–50° north
constexpr int kBinB = kBinA + 1;   // 20°–40° east
constexpr int kBinC = kBinA + 18;  // 0°–20° east, 10°–30° north
constexpr int kBinD = kBinC + 1;   // 20°–40° east

// An island from 15° to 25° east and 37° to 43° north, its ring cut where
// bins A and B meet; bin C all land but a lake from 5° to 10° east, 15° to
// 25° north, a ring inside it; bin D land but for the square north of 20°
// north and west of 30° east, cut off by a coast that comes in on the west
// edge and leaves by the north edge.
BinnedFile cutRings() {
    BinnedFile f;
    f.segments = {
        {kBinA, {offset(20, 7), offset(15, 7), offset(15, 13), offset(20, 13)}},
        {kBinB, {offset(0, 13), offset(5, 13), offset(5, 7), offset(0, 7)}},
        {kBinC, {offset(5, 5), offset(10, 5), offset(10, 15), offset(5, 15), offset(5, 5)}, 2},
        {kBinD, {offset(0, 10), offset(10, 10), offset(10, 20)}},
    };
    f.cornerLevels = {{kBinC, 01111}, {kBinD, 01110}};
    return f;
}

// The file of cutRings(), written in `dir` and read.
std::optional<ui::ShorelineSet> readCutRings(const core::testing::TempDir& dir) {
    cutRings().write(dir.file("coast.nc"));
    std::string error;
    std::optional<ui::ShorelineSet> set = ui::ShorelineSet::read(dir.file("coast.nc"), "", &error);
    EXPECT_TRUE(set) << error;
    return set;
}

TEST(MapLand, RingsCutAtBinEdgesFillTheirSideOfTheCut) {
    core::testing::TempDir dir;
    const std::optional<ui::ShorelineSet> set = readCutRings(dir);
    ASSERT_TRUE(set);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale == 1 ? "a pixel a point" : "two pixels a point");
        // One tile over the four bins: 0°–40° east, 10°–50° north.
        const DrawnTile tile({50, 0}, ui::MapTileView::kSize / 40, &*set, scale);
        expectGround(tile, {
                               {{40, 10}, Ground::Water},    // bin A's sea
                               {{40, 17}, Ground::Land},     // the island's half in bin A
                               {{40, 23}, Ground::Land},     // and in bin B
                               {{40, 30}, Ground::Water},    // bin B's sea
                               {{36, 20.2}, Ground::Water},  // south of the island by the cut
                               {{45, 19.8}, Ground::Water},  // north of it
                               {{20, 2}, Ground::Land},      // bin C's land
                               {{20, 7.5}, Ground::Water},   // its lake
                               {{12, 18}, Ground::Land},     // and land again
                               {{25, 25}, Ground::Water},    // bin D's square of sea
                               {{25, 35}, Ground::Land},     // east of the coast
                               {{15, 25}, Ground::Land},     // south of it
                           });
        // Across the cut at 20° east the island's row is land without a seam.
        for (double east = 15.5; east <= 24.5; east += 0.05)
            ASSERT_EQ(tile.at({40, east}), Ground::Land) << east;
    }
}

TEST(MapLand, LakesAreWaterOutlinedLighterThanCoastsAndTinyOnesShowByTheirFillAlone) {
    // cutRings() with a pond of 0.3° (two pixels at a pixel a point, four at
    // two) in bin C's land south-east of its lake.
    BinnedFile file = cutRings();
    file.segments.push_back(
        {kBinC, {offset(14, 5), offset(14.3, 5), offset(14.3, 5.3), offset(14, 5.3), offset(14, 5)}, 2});
    core::testing::TempDir dir;
    file.write(dir.file("coast.nc"));
    std::string error;
    const std::optional<ui::ShorelineSet> set = ui::ShorelineSet::read(dir.file("coast.nc"), "", &error);
    ASSERT_TRUE(set) << error;
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale == 1 ? "a pixel a point" : "two pixels a point");
        const DrawnTile tile({50, 0}, ui::MapTileView::kSize / 40, &*set, scale);
        // The pond: no ink, so it cannot read as a dash.
        EXPECT_FALSE(tile.inkNear({15.15, 14.15}, 3 * scale, ui::MapColors::kLakeShore));
        // The lake: water inside, its west shore outlined, never as dark as a coast.
        EXPECT_EQ(tile.at({20, 7.5}), Ground::Water);
        EXPECT_TRUE(tile.inkNear({20, 5}, 3 * scale, ui::MapColors::kSea)) << "the lake has no outline";
        EXPECT_FALSE(tile.inkNear({20, 5}, 3 * scale, ui::MapColors::kLakeShore));
        // The island's sea coast keeps its dark line.
        EXPECT_TRUE(tile.inkNear({40, 15}, 3 * scale, ui::MapColors::kLakeShore));
    }
}

TEST(MapLand, ARegionWidensByTheLeastFactorThatBringsAShoreIn) {
    core::testing::TempDir dir;
    const std::optional<ui::ShorelineSet> set = readCutRings(dir);
    ASSERT_TRUE(set);
    struct Case {
        const char* what;
        ui::CoordinateRegion region;
        double maxFactor;
        std::optional<double> factor;
    };
    // The island's nearest corners from 40° N, 10° E are 5° east, 3° off
    // north and south; with an inset of 0.8 a 2° region must grow 5 / 0.8.
    const Case cases[] = {
        {"a shore far off", {{40, 10}, {2, 2}}, 10, 6.25},
        {"farther than the region may grow", {{40, 10}, {2, 2}}, 6, std::nullopt},
        {"a shore already inside", {{40, 16}, {20, 20}}, 10, 1},
        {"inside the island", {{40, 16}, {2, 2}}, 10, 3.75},
        {"a lake's shore counts", {{20, 7.5}, {2, 2}}, 10, 6.25},
        {"a region without a span", {{40, 10}, {0, 2}}, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> factor = ui::widthToShowShore(*set, c.region, c.maxFactor, 0.8);
        ASSERT_EQ(factor.has_value(), c.factor.has_value());
        if (factor) {
            EXPECT_NEAR(*factor, *c.factor, 1e-3);
        }
    }
}

}  // namespace
