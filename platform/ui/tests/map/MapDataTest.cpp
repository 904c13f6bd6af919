// The map's coastlines: the data set's lines land on their pixels (checked
// against the file read here on its own, and the file against places whose
// position is known), through an animated zoom's stretched tiles, on both
// sides of the 180th meridian; without the data
// set the grid shows alone, logged once; damaged files are refused with the
// fault named, and a small file of our own reads back line by line.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/map/Shorelines.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/tests/map/MapTestSupport.h"
#include "platform/ui/tests/map/ShorelineFiles.h"

namespace {

using maptest::BinnedFile;
using maptest::DataFolder;
using maptest::MapScreen;
using ui::testing::channel;

const std::string kDataSet = ui::ShorelineStore::kSystemFolder;

// ---- the data set read here, apart from the map's reader

// The coast lines of one bin (column from longitude 0, row from the north
// pole), read with libnetcdf's slices; longitudes 0–360 as stored.
std::vector<std::vector<geo::Location>> coastOfBin(const std::string& file, int column, int row) {
    int nc = -1;
    EXPECT_EQ(nc_open(file.c_str(), NC_NOWRITE, &nc), NC_NOERR)
        << file << ": the shoreline data set is missing (gmt-gshhg-low, scripts/packages.txt)";
    if (nc < 0) return {};
    auto one = [&](const char* name, size_t index) {
        int var = -1, value = 0;
        nc_inq_varid(nc, name, &var);
        nc_get_var1_int(nc, var, &index, &value);
        return value;
    };
    const int minutes = one("Bin_size_in_minutes", 0), across = one("N_bins_in_360_longitude_range", 0);
    const auto bin = size_t(row * across + column);
    const double side = minutes / 60.0;
    const int firstSegment = one("Id_of_first_segment_in_a_bin", bin);
    const int segments = one("N_segments_in_a_bin", bin);
    std::vector<std::vector<geo::Location>> lines;
    for (int s = firstSegment; s < firstSegment + segments; ++s) {
        if (one("Embedded_ANT_flag", size_t(s)) != 0) continue;
        const int count = int(unsigned(one("Embedded_npts_levels_exit_entry_for_a_segment", size_t(s))) >> 9);
        const auto first = size_t(one("Id_of_first_point_in_a_segment", size_t(s)));
        std::vector<short> lon(static_cast<size_t>(count)), lat(static_cast<size_t>(count));
        int lonVar = -1, latVar = -1;
        nc_inq_varid(nc, "Relative_longitude_from_SW_corner_of_bin", &lonVar);
        nc_inq_varid(nc, "Relative_latitude_from_SW_corner_of_bin", &latVar);
        const size_t start[] = {first}, length[] = {size_t(count)};
        nc_get_vara_short(nc, lonVar, start, length, lon.data());
        nc_get_vara_short(nc, latVar, start, length, lat.data());
        std::vector<geo::Location> line;
        for (int i = 0; i < count; ++i)
            line.push_back({90 - (row + 1) * side + uint16_t(lat[size_t(i)]) * side / 65535,
                            column * side + uint16_t(lon[size_t(i)]) * side / 65535});
        lines.push_back(std::move(line));
    }
    nc_close(nc);
    return lines;
}

double degreesApart(geo::Location a, geo::Location b) {
    return std::hypot(a.latitude - b.latitude, ui::normalisedLongitude(a.longitude - b.longitude));
}

// Whether the darkest pixel around `p` is the coast's ink: at least halfway
// from the sea's colour to the ink's in every channel (a thin line split
// between two rows of pixels covers each by more than half; a border's
// colour is not halfway in red).
bool inkAround(MapScreen& s, gfx::Point p) {
    int darkest = 255 * 3;
    uint32_t pixel = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const uint32_t v = s.ui.pixel(std::floor(p.x) + float(dx), std::floor(p.y) + float(dy));
            const int sum = channel(v, 0) + channel(v, 1) + channel(v, 2);
            if (sum < darkest) darkest = sum, pixel = v;
        }
    const gfx::Color& ink = ui::MapColors::kCoast;
    const gfx::Color& sea = ui::MapColors::kSea;
    return channel(pixel, 0) <= int((ink.r + sea.r) * 255 / 2) &&
           channel(pixel, 1) <= int((ink.g + sea.g) * 255 / 2) &&
           channel(pixel, 2) <= int((ink.b + sea.b) * 255 / 2);
}

bool isSea(uint32_t pixel) {
    const gfx::Color& sea = ui::MapColors::kSea;
    return std::abs(channel(pixel, 0) - int(std::lround(sea.r * 255))) <= 2 &&
           std::abs(channel(pixel, 1) - int(std::lround(sea.g * 255))) <= 2 &&
           std::abs(channel(pixel, 2) - int(std::lround(sea.b * 255))) <= 2;
}

// Points of `lines` at least `margin` inside the map, with their screen points.
std::vector<gfx::Point> onScreen(MapScreen& s, const std::vector<std::vector<geo::Location>>& lines,
                                 const std::function<bool(geo::Location)>& wanted, float margin = 4) {
    std::vector<gfx::Point> points;
    for (const auto& line : lines)
        for (const geo::Location& c : line) {
            if (!wanted(c)) continue;
            const gfx::Point p = s.at(c);
            if (p.x >= margin && p.y >= margin && p.x <= 320 - margin && p.y <= 480 - margin)
                points.push_back(p);
        }
    return points;
}

TEST(MapData, ACoastSegmentOfTheDataSetLandsOnItsPixels) {
    // Cornwall, in the low resolution's bin 350°–360° east, 50°–60° north.
    const auto lines = coastOfBin(kDataSet + "/binned_GSHHS_l.nc", 35, 3);
    const geo::Location landsEnd{50.066, -5.714};
    size_t nearest = 0;
    double best = 1e9;
    for (size_t l = 0; l < lines.size(); ++l)
        for (const geo::Location& c : lines[l])
            if (degreesApart(c, landsEnd) < best) best = degreesApart(c, landsEnd), nearest = l;
    ASSERT_LT(best, 0.05) << "the file read here does not put a coast at Land's End";

    MapScreen s;
    s.map->setRegion({{50, -5}, {12, 12}}, false);
    s.ui.frame();
    EXPECT_EQ(s.map->shorelineResolution(), ui::ShorelineResolution::Low);
    const std::vector<gfx::Point> coast = onScreen(s, {lines[nearest]}, [](geo::Location) { return true; });
    ASSERT_GE(coast.size(), 10u);
    size_t inked = 0;
    for (const gfx::Point& p : coast) inked += inkAround(s, p);
    EXPECT_EQ(inked, coast.size());
    // Open water between the coasts and the grid lines stays sea.
    for (const geo::Location& water :
         {geo::Location{49.5, -3.0}, geo::Location{47.7, -7.3}, geo::Location{51.0, -7.0}}) {
        const gfx::Point p = s.at(water);
        EXPECT_TRUE(isSea(s.ui.pixel(p.x, p.y))) << water.latitude << ", " << water.longitude;
    }
}

TEST(MapData, AnAnimatedZoomStretchesItsTilesWithTheCoastWhereItShows) {
    const auto lines = coastOfBin(kDataSet + "/binned_GSHHS_l.nc", 35, 3);  // Cornwall's bin
    MapScreen s;
    s.map->setRegion({{50, -5}, {12, 12}}, false);
    s.ui.frame();
    // In to half the span: the tiles drawn at the start are stretched, not
    // drawn anew each frame, and every frame shows the coast where it is.
    s.map->setRegion({{50.1, -5.2}, {6.5, 6.5}}, true);
    const ui::View* tileLayer = s.map->tiles().at(0)->superview();
    int stretched = 0, frames = 0;
    while (s.map->isAnimating()) {
        s.ui.frame();
        ++frames;
        ASSERT_LT(frames, 60) << "the zoom does not end";
        stretched += !(tileLayer->transform() == gfx::AffineTransform{});
        const std::vector<gfx::Point> coast = onScreen(
            s, lines, [](geo::Location c) { return c.longitude > 352 && c.latitude < 50.6; }, 8);
        ASSERT_GE(coast.size(), 10u);
        size_t inked = 0;
        for (const gfx::Point& p : coast) inked += inkAround(s, p);
        EXPECT_GE(double(inked), 0.95 * double(coast.size())) << "frame " << frames;
    }
    EXPECT_GT(stretched, frames / 2);
    // Once the zoom ends the tiles are drawn for the scale that shows.
    EXPECT_TRUE(tileLayer->transform() == gfx::AffineTransform{});
}

TEST(MapData, CoastsOnBothSidesOfThe180thMeridianAreDrawn) {
    // Fiji, in the intermediate resolution's bins on either side.
    std::vector<std::vector<geo::Location>> lines = coastOfBin(kDataSet + "/binned_GSHHS_i.nc", 35, 21);
    for (auto& line : coastOfBin(kDataSet + "/binned_GSHHS_i.nc", 36, 21)) lines.push_back(std::move(line));
    MapScreen s;
    s.map->setRegion({{-17, 180}, {4, 4}}, false);
    s.ui.frame();
    EXPECT_EQ(s.map->shorelineResolution(), ui::ShorelineResolution::Intermediate);
    for (const bool east : {false, true}) {
        SCOPED_TRACE(east ? "east of the meridian" : "west of the meridian");
        const std::vector<gfx::Point> coast = onScreen(
            s, lines, [&](geo::Location c) { return east ? c.longitude > 180.02 : c.longitude < 179.98; });
        ASSERT_GE(coast.size(), 20u);
        size_t inked = 0;
        for (const gfx::Point& p : coast) inked += inkAround(s, p);
        EXPECT_EQ(inked, coast.size());
    }
}

TEST(MapData, WithoutTheDataSetTheGridShowsAloneLoggedOnce) {
    core::testing::TempDir empty;
    DataFolder folder(empty.path());
    core::LogCapture log{"no coastline data"};
    MapScreen s;
    for (double span : {12.0, 60.0, 2.0}) {
        s.map->setRegion({{50, -5}, {span, span}}, false);
        s.ui.frame();
    }
    core::Ref<ui::MapView> second = ui::MapView::mapViewWithFrame(s.map->frame());
    second->setRegion({{50, -5}, {12, 12}}, false);
    s.window->addSubview(second.get());
    s.ui.frame();
    size_t missing = 0;
    for (const std::string& line : log.lines())
        missing += line.find("no coastline data") != std::string::npos;
    EXPECT_EQ(missing, 1u);
    // Water and the faint grid over it, no land and no line's ink: every
    // channel between the water's and the grid's over the water.
    const gl::Pixels& frame = s.ui.image();
    size_t grid = 0;
    const gfx::Color& sea = ui::MapColors::kSea;
    const gfx::Color& ink = ui::MapColors::kGrid;
    const float seaChannels[] = {sea.r, sea.g, sea.b}, inkChannels[] = {ink.r, ink.g, ink.b};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t v = frame.at(x, y);
            for (int i = 0; i < 3; ++i) {
                const float water = seaChannels[i] * 255,
                            line = water + (inkChannels[i] * 255 - water) * ink.a;
                ASSERT_GE(channel(v, i), int(std::min(water, line)) - 2) << x << ", " << y;
                ASSERT_LE(channel(v, i), int(std::max(water, line)) + 2) << x << ", " << y;
            }
            grid += !isSea(v);
        }
    EXPECT_GT(grid, 480u);
}

// ---- a small file of our own

// Bin (column 0, row 2) covers 0°–20° east, 30°–50° north.
constexpr int kEuropeBin = 2 * 18;

BinnedFile sampleCoast() {
    BinnedFile f;
    f.segments = {
        {kEuropeBin, {{16384, 36044}, {49151, 36044}}},             // 5° to 15° east along 41° north
        {kEuropeBin, {{0, 0}, {65535, 65535}}, 1, 1},               // the other Antarctica: dropped
        {kEuropeBin + 1, {{0, 0}, {32768, 0}, {65535, 65535}}, 2},  // a lake's shore in the next bin east
        {kEuropeBin + 1, {{100, 100}}},                             // a single point: nothing to draw
    };
    return f;
}

BinnedFile sampleBorders() {
    BinnedFile f;
    f.border = true;
    f.segments = {
        {kEuropeBin, {{0, 65535}, {65535, 0}}, 1},  // national: kept
        {kEuropeBin, {{0, 0}, {100, 100}}, 2},      // a state line: dropped
    };
    return f;
}

TEST(MapData, OurOwnSmallFileReadsBackLineByLine) {
    core::testing::TempDir dir;
    sampleCoast().write(dir.file("binned_GSHHS_c.nc"));
    sampleBorders().write(dir.file("binned_border_c.nc"));
    std::string error;
    const std::optional<ui::ShorelineSet> set =
        ui::ShorelineSet::read(dir.file("binned_GSHHS_c.nc"), dir.file("binned_border_c.nc"), &error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->binDegrees(), 20);
    EXPECT_EQ(set->binsAcross(), 18);
    EXPECT_EQ(set->lineCount(ui::ShorelineSet::Kind::Coast), 2u);
    EXPECT_EQ(set->lineCount(ui::ShorelineSet::Kind::Border), 1u);
    EXPECT_EQ(set->binWest(0), 0);
    EXPECT_EQ(set->binSouth(2), 30);
    const auto [first, last] = set->binLines(0, 2);
    ASSERT_EQ(last - first, 2u);  // the coast, then the border
    const ui::ShorelineSet::Line& coast = set->lines()[first];
    EXPECT_EQ(coast.kind, ui::ShorelineSet::Kind::Coast);
    ASSERT_EQ(coast.pointCount, 2u);
    EXPECT_EQ(set->points()[coast.firstPoint].longitude, 16384);
    EXPECT_EQ(set->points()[coast.firstPoint + 1].longitude, 49151);
    EXPECT_EQ(set->lines()[first + 1].kind, ui::ShorelineSet::Kind::Border);
    EXPECT_EQ(set->points()[set->lines()[first + 1].firstPoint].latitude, 65535);

    // Drawn by a map reading this folder: the line along 41° north is ink,
    // the sea beside it (away from the border's diagonal) is not.
    DataFolder folder(dir.path());
    MapScreen s;
    s.map->setRegion({{40, 10}, {60, 60}}, false);
    s.ui.frame();
    ASSERT_EQ(s.map->shorelineResolution(), ui::ShorelineResolution::Crude);
    for (double lon : {5.5, 12.5, 14.5}) {
        EXPECT_TRUE(inkAround(s, s.at({41, lon}))) << lon;
        const gfx::Point beside = s.at({42.5, lon});
        EXPECT_TRUE(isSea(s.ui.pixel(beside.x, beside.y))) << lon;
    }
    const gfx::Point pastTheEnd = s.at({41, 17});
    EXPECT_TRUE(isSea(s.ui.pixel(pastTheEnd.x, pastTheEnd.y)));
}

TEST(MapData, DamagedFilesAreRefusedNamingTheFault) {
    struct Case {
        const char* what;
        std::function<void(BinnedFile&)> damage;
        const char* error;
    };
    const Case cases[] = {
        {"a segment's points beyond the list", [](BinnedFile& f) { f.segments[0].firstPointShift = 50; },
         "points beyond"},
        {"a bin's segments beyond the list", [](BinnedFile& f) { f.segmentsInBin0 = 9; }, "segments beyond"},
        {"bins that do not tile the globe", [](BinnedFile& f) { f.binMinutes = 1000; }, "tile the globe"},
        {"one bin list short", [](BinnedFile& f) { f.shortBins = true; }, "one entry a bin"},
        {"no point list", [](BinnedFile& f) { f.omit = "Relative_latitude_from_SW_corner_of_bin"; },
         "no variable Relative_latitude_from_SW_corner_of_bin"},
        {"no segment info", [](BinnedFile& f) { f.omit = "Embedded_npts_levels_exit_entry_for_a_segment"; },
         "no variable Embedded_npts_levels_exit_entry_for_a_segment"},
        {"no corner levels", [](BinnedFile& f) { f.omit = "Embedded_node_levels_in_a_bin_ANT"; },
         "no variable Embedded_node_levels_in_a_bin_ANT"},
        {"a line said to end on the west edge it is not on",
         [](BinnedFile& f) { f.segments[0].lastEdge = 3; }, "ends off the bin edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::testing::TempDir dir;
        BinnedFile file = sampleCoast();
        file.segments[0].bin = 0;  // first in bin 0, where the damage is
        c.damage(file);
        file.write(dir.file("coast.nc"));
        std::string error;
        EXPECT_FALSE(ui::ShorelineSet::read(dir.file("coast.nc"), "", &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find(dir.file("coast.nc")), std::string::npos) << error;
    }
    // Not a netCDF file at all; a border file on another grid.
    core::testing::TempDir dir;
    { std::ofstream(dir.file("junk.nc")) << "CDF? no, a shopping list\n"; }
    std::string error;
    EXPECT_FALSE(ui::ShorelineSet::read(dir.file("junk.nc"), "", &error));
    EXPECT_NE(error.find("junk.nc"), std::string::npos) << error;
    sampleCoast().write(dir.file("coast.nc"));
    BinnedFile borders = sampleBorders();
    borders.binMinutes = 600, borders.binsAcross = 36, borders.binsDown = 18;
    borders.segments = {};
    borders.write(dir.file("border.nc"));
    EXPECT_FALSE(ui::ShorelineSet::read(dir.file("coast.nc"), dir.file("border.nc"), &error));
    EXPECT_NE(error.find("bins differ"), std::string::npos) << error;

    // The store logs a damaged resolution once and draws the grid for it.
    sampleCoast().write(dir.file("binned_GSHHS_l.nc"));
    BinnedFile damaged = sampleCoast();
    damaged.segments[0].firstPointShift = 50;
    damaged.write(dir.file("binned_GSHHS_c.nc"));
    DataFolder folder(dir.path());
    core::LogCapture log{"crude coastlines are not drawn", "so no borders are drawn"};
    EXPECT_EQ(ui::ShorelineStore::shared().set(ui::ShorelineResolution::Crude), nullptr);
    EXPECT_EQ(ui::ShorelineStore::shared().set(ui::ShorelineResolution::Crude), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("crude coastlines are not drawn"));
    EXPECT_NE(ui::ShorelineStore::shared().set(ui::ShorelineResolution::Low), nullptr);
    EXPECT_TRUE(log.contains("binned_border_l.nc, so no borders are drawn")) << "the folder has no borders";
}

}  // namespace
