/*
 * Loads binned coast and border files into ShorelineSets and keeps one per resolution for the map.
 * NetcdfReader checks and copies single variables; readFile uses it to fetch a file's lists,
 * checks that they agree with one another, and builds lines grouped by bin. ShorelineSet::read
 * then merges the coast and optional border files into flat arrays, with an index of where each
 * bin's lines start. ShorelineStore calls it on the first request for a resolution and remembers
 * the outcome, failure included, until the data folder is set again.
 */
#include "platform/ui/map/Shorelines.h"

#include <netcdf.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/views/MainThread.h"

namespace ui {
namespace {

// Segment info of the coast files: points << 9 | level << 6 | the first
// point's edge << 3 | the last point's edge.
constexpr int kSegmentPointsShift = 9;
// For example, 2652 is 5 << 9 | 1 << 6 | 3 << 3 | 4: five points, level 1, first edge 3 and last
// edge 4.
constexpr int kSegmentLevelShift = 6;
constexpr uint32_t kSegmentLevelMask = 7;
constexpr int kFirstEdgeShift = 3;
constexpr uint32_t kEdgeMask = 7;
// A bin's corner levels: 3 bits a corner, the south-west one highest.
constexpr int kSouthWestLevelShift = 9;
constexpr uint16_t kLevelMask = 7;
// The national borders among the border file's levels (2: states, 3: marine).
constexpr int16_t kNationalBorderLevel = 1;
// Bin size times bin count must give exactly these totals, or bin indices would not match places
// on the globe.
constexpr int kMinutesAround = 360 * 60;
constexpr int kMinutesPoleToPole = 180 * 60;

// One open netCDF file; each read checks the variable's type and shape.
class NetcdfReader {
public:
    ~NetcdfReader() {
        // The id stays negative until a file opens, so a reader that failed to open closes
        // nothing.
        if (id_ >= 0) nc_close(id_);
    }
    bool open(const std::string& path, std::string* error) {
        const int status = nc_open(path.c_str(), NC_NOWRITE, &id_);
        if (status == NC_NOERR) return true;
        id_ = -1;
        return fail(error, path + ": " + nc_strerror(status));
    }
    // A one-value int variable.
    bool scalar(const char* name, int& value, std::string* error) {
        // Going through array() means the value must be stored as a list of length one; a variable
        // without dimensions is refused.
        std::vector<int> values;
        if (!array(name, NC_INT, values, error)) return false;
        if (values.size() != 1) return fail(error, std::string(name) + " is not a single value");
        value = values[0];
        return true;
    }
    // A one-dimensional variable of `type` (NC_INT, NC_SHORT or NC_BYTE).
    template <typename T>
    bool array(const char* name, nc_type type, std::vector<T>& out, std::string* error) {
        // `type` and T must be chosen to match: the file's type is checked against `type`, while
        // the size of T picks the read call.
        int var = -1, dims = 0, dim = -1;
        nc_type actual = NC_NAT;
        size_t length = 0;
        if (nc_inq_varid(id_, name, &var) != NC_NOERR) return fail(error, std::string("no variable ") + name);
        // The type must match exactly, though the library could convert numbers, so a file laid
        // out differently is reported instead of read with altered values.
        if (nc_inq_vartype(id_, var, &actual) != NC_NOERR || actual != type ||
            nc_inq_varndims(id_, var, &dims) != NC_NOERR || dims != 1 ||
            nc_inq_vardimid(id_, var, &dim) != NC_NOERR || nc_inq_dimlen(id_, dim, &length) != NC_NOERR)
            return fail(error, std::string(name) + " is not a list of the expected type");
        out.resize(length);
        // An empty list is valid here; whether its length fits is for the caller to check against
        // the other lists.
        if (length == 0) return true;
        int status = NC_NOERR;
        if constexpr (sizeof(T) == 4)
            status = nc_get_var_int(id_, var, reinterpret_cast<int*>(out.data()));
        else if constexpr (sizeof(T) == 2)
            status = nc_get_var_short(id_, var, reinterpret_cast<short*>(out.data()));
        else
            status = nc_get_var_schar(id_, var, reinterpret_cast<signed char*>(out.data()));
        if (status != NC_NOERR) return fail(error, std::string(name) + ": " + nc_strerror(status));
        return true;
    }
    // Returns false so that a caller can report and leave in one statement; `error` may be null
    // when the reason is not wanted.
    static bool fail(std::string* error, const std::string& what) {
        if (error) *error = what;
        return false;
    }

private:
    int id_ = -1;
};

// Levels 1 (land), 3 (an island in a lake) and the Antarctic outlines (5,
// 6) are land; 0 (sea), 2 (a lake) and 4 (a pond on an island) are water.
bool isLandLevel(int level) {
    return level % 2 == 1 || level >= 5;
}

// Whether `point` lies on the bin edge `edge` names (any point lies Inside).
bool liesOn(ShorelineSet::Edge edge, ShorelineSet::Offset point) {
    // Offsets run from 0 at the south and west edges to kOffsetUnits at the north and east ones,
    // so exact comparison is enough.
    constexpr auto kFar = uint16_t(ShorelineSet::kOffsetUnits);
    switch (edge) {
        case ShorelineSet::Edge::South:
            return point.latitude == 0;
        case ShorelineSet::Edge::East:
            return point.longitude == kFar;
        case ShorelineSet::Edge::North:
            return point.latitude == kFar;
        case ShorelineSet::Edge::West:
            return point.longitude == 0;
        case ShorelineSet::Edge::Inside:
            return true;
    }
    return false;
}

// The larger side of the box around `n` points, in offset units.
uint16_t ringExtent(const ShorelineSet::Offset* points, int64_t n) {
    // The bounds start inside out so that the first point sets all four; at least one point is
    // needed. A ring spanning 300 units of longitude and 40 of latitude gives 300.
    uint16_t west = UINT16_MAX, east = 0, south = UINT16_MAX, north = 0;
    for (int64_t i = 0; i < n; ++i) {
        west = std::min(west, points[i].longitude), east = std::max(east, points[i].longitude);
        south = std::min(south, points[i].latitude), north = std::max(north, points[i].latitude);
    }
    return std::max(uint16_t(east - west), uint16_t(north - south));
}

bool fileExists(const std::string& path) {
    // Tells a missing file from an unreadable one, which the store logs differently; whether the
    // file can be read shows only when it is opened.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// ShorelineStore::set builds the file names from the first letter of these words, so changing one
// changes which files are looked for.
const char* shorelineResolutionName(ShorelineResolution resolution) {
    switch (resolution) {
        case ShorelineResolution::Crude:
            return "crude";
        case ShorelineResolution::Low:
            return "low";
        case ShorelineResolution::Intermediate:
            return "intermediate";
    }
    return "?";
}

// ---- reading

// One file's lines, grouped by bin as the file has them.
struct ShorelineSet::FileLines {
    // The bin size and counts are kept so that read() can compare the two files and pass the grid
    // on to the set.
    int binMinutes = 0;
    int binsAcross = 0;
    int binsDown = 0;
    std::vector<std::vector<Line>> bins;  // lines' points index `points`
    std::vector<Offset> points;
    std::vector<bool> southWestLand;  // coast files: a bin each
};

bool ShorelineSet::readFile(const std::string& path, Kind kind, FileLines& out, std::string* error) {
    // A local, so the file is closed on each return below, early failures included.
    NetcdfReader file;
    if (!file.open(path, error)) return false;
    std::string what;
    // Puts the file's path before the reason, as two files may be read for one set.
    auto failed = [&](const std::string& why) { return NetcdfReader::fail(error, path + ": " + why); };
    int binCount = 0;
    if (!file.scalar("Bin_size_in_minutes", out.binMinutes, &what) ||
        !file.scalar("N_bins_in_360_longitude_range", out.binsAcross, &what) ||
        !file.scalar("N_bins_in_180_degree_latitude_range", out.binsDown, &what) ||
        !file.scalar("N_bins_in_file", binCount, &what))
        return failed(what);
    // The products are taken in 64 bits so that odd header values cannot overflow. Bins of 1200
    // minutes must come 18 across and 9 down, 162 in all. The plain int product comes last, when
    // the earlier tests have already bounded both counts.
    if (out.binMinutes <= 0 || out.binsAcross <= 0 || out.binsDown <= 0 ||
        int64_t(out.binMinutes) * out.binsAcross != kMinutesAround ||
        int64_t(out.binMinutes) * out.binsDown != kMinutesPoleToPole ||
        binCount != out.binsAcross * out.binsDown)
        return failed("its bins do not tile the globe");

    std::vector<int32_t> firstSegment, firstPoint, segmentInfo;
    std::vector<int16_t> segmentsInBin, pointsInSegment, levels, longitudes, latitudes, cornerLevels;
    std::vector<int8_t> antarcticFlag;
    if (!file.array("Id_of_first_segment_in_a_bin", NC_INT, firstSegment, &what) ||
        !file.array("N_segments_in_a_bin", NC_SHORT, segmentsInBin, &what) ||
        !file.array("Id_of_first_point_in_a_segment", NC_INT, firstPoint, &what) ||
        !file.array("Relative_longitude_from_SW_corner_of_bin", NC_SHORT, longitudes, &what) ||
        !file.array("Relative_latitude_from_SW_corner_of_bin", NC_SHORT, latitudes, &what))
        return failed(what);
    // Coast files pack point count, level and edges into one number per segment, while border
    // files hold count and level in lists of their own and name no edges.
    if (kind == Kind::Coast) {
        // The corner levels that agree with the kept Antarctic outline.
        if (!file.array("Embedded_npts_levels_exit_entry_for_a_segment", NC_INT, segmentInfo, &what) ||
            !file.array("Embedded_ANT_flag", NC_BYTE, antarcticFlag, &what) ||
            !file.array("Embedded_node_levels_in_a_bin_ANT", NC_SHORT, cornerLevels, &what))
            return failed(what);
    } else if (!file.array("N_points_for_a_segment", NC_SHORT, pointsInSegment, &what) ||
               !file.array("Hierarchial_level_of_a_segment", NC_SHORT, levels, &what)) {
        return failed(what);
    }
    const size_t segments = firstPoint.size();
    // The loops below index these lists without further checks, so their lengths must be settled
    // first.
    if (firstSegment.size() != size_t(binCount) || segmentsInBin.size() != size_t(binCount) ||
        (kind == Kind::Coast && cornerLevels.size() != size_t(binCount)))
        return failed("the bin lists do not have one entry a bin");
    if ((kind == Kind::Coast && (segmentInfo.size() != segments || antarcticFlag.size() != segments)) ||
        (kind == Kind::Border && (pointsInSegment.size() != segments || levels.size() != segments)))
        return failed("the segment lists differ in length");
    if (longitudes.size() != latitudes.size()) return failed("the point lists differ in length");

    out.points.resize(longitudes.size());
    // The file's shorts are signed, so offsets in the upper half of the range arrive negative; the
    // cast brings them back, -1 becoming 65535.
    for (size_t i = 0; i < longitudes.size(); ++i)
        out.points[i] = {uint16_t(longitudes[i]), uint16_t(latitudes[i])};
    out.bins.assign(size_t(binCount), {});
    if (kind == Kind::Coast) {
        out.southWestLand.resize(size_t(binCount));
        // Only the south-west corner is kept, because a fill works out the rest of the bin from it
        // and the lines.
        for (size_t bin = 0; bin < size_t(binCount); ++bin)
            out.southWestLand[bin] =
                isLandLevel((uint16_t(cornerLevels[bin]) >> kSouthWestLevelShift) & kLevelMask);
    }
    for (int bin = 0; bin < binCount; ++bin) {
        const int64_t first = firstSegment[size_t(bin)], count = segmentsInBin[size_t(bin)];
        // An empty bin is passed over before its first segment id is looked at, so that id may
        // hold anything.
        if (count == 0) continue;
        // Ids and counts are widened to 64 bits, so the sum cannot wrap past the check.
        if (first < 0 || count < 0 || first + count > int64_t(segments))
            return failed(core::format("bin %d lists segments beyond the file's %zu", bin, segments));
        for (int64_t s = first; s < first + count; ++s) {
            const auto segment = size_t(s);
            // The number is made unsigned before the shift, so a set top bit counts as part of the
            // point count instead of making it negative.
            const int64_t n = kind == Kind::Coast
                                  ? int64_t(uint32_t(segmentInfo[segment]) >> kSegmentPointsShift)
                                  : int64_t(pointsInSegment[segment]);
            const int64_t start = firstPoint[segment];
            // Checked before the filter below, so a bad range in a segment that would be skipped
            // still refuses the file.
            if (start < 0 || n < 0 || start + n > int64_t(out.points.size()))
                return failed(core::format("segment %zu lists points beyond the file's %zu", segment,
                                           out.points.size()));
            const bool wanted =
                kind == Kind::Coast ? antarcticFlag[segment] == 0 : levels[segment] == kNationalBorderLevel;
            // One point draws nothing, and dropping such segments lets later code rely on a line
            // having a first and a last point that differ in index.
            if (!wanted || n < 2) continue;
            Line line{uint32_t(start), uint32_t(n), kind};
            if (kind == Kind::Coast) {
                const auto info = uint32_t(segmentInfo[segment]);
                const uint32_t firstEdge = (info >> kFirstEdgeShift) & kEdgeMask, lastEdge = info & kEdgeMask;
                // Clamped so that the cast yields a named edge; the unclamped numbers are tested
                // below, and one that is too large refuses the file.
                line.firstEdge = Edge(std::min(firstEdge, uint32_t(Edge::Inside)));
                line.lastEdge = Edge(std::min(lastEdge, uint32_t(Edge::Inside)));
                line.level = uint8_t((info >> kSegmentLevelShift) & kSegmentLevelMask);
                // Measured for rings alone; a line cut at a bin edge keeps the default extent,
                // since its box would cover just the part in this bin.
                if (line.firstEdge == Edge::Inside) line.extent = ringExtent(&out.points[size_t(start)], n);
                // The fill counts line ends on the west edge to tell land from water, so an end
                // that does not lie where its edge says would turn whole rows from one to the
                // other.
                if (firstEdge > uint32_t(Edge::Inside) || lastEdge > uint32_t(Edge::Inside) ||
                    !liesOn(line.firstEdge, out.points[size_t(start)]) ||
                    !liesOn(line.lastEdge, out.points[size_t(start + n - 1)]))
                    return failed(core::format("segment %zu ends off the bin edge it names", segment));
            }
            out.bins[size_t(bin)].push_back(line);
        }
    }
    return true;
}

std::optional<ShorelineSet> ShorelineSet::read(const std::string& coastFile, const std::string& borderFile,
                                               std::string* error) {
    FileLines coast, border;
    if (!readFile(coastFile, Kind::Coast, coast, error)) return std::nullopt;
    // An empty path means no borders are wanted, and `border` then stays empty.
    const bool withBorders = !borderFile.empty();
    if (withBorders) {
        if (!readFile(borderFile, Kind::Border, border, error)) return std::nullopt;
        // Both files have been found to tile the globe, so equal bin sizes also mean equal counts,
        // and one bin index serves both below.
        if (border.binMinutes != coast.binMinutes) {
            NetcdfReader::fail(error, borderFile + ": its bins differ from " + coastFile);
            return std::nullopt;
        }
    }
    ShorelineSet set;
    set.binDegrees_ = coast.binMinutes / 60.0;
    set.binsAcross_ = coast.binsAcross;
    set.binsDown_ = coast.binsDown;
    set.points_ = std::move(coast.points);
    // Taken after the coast points move in and before the border points follow: it is the shift
    // that border lines need to find their points in the joined list.
    const auto borderBase = uint32_t(set.points_.size());
    set.points_.insert(set.points_.end(), border.points.begin(), border.points.end());
    set.binStart_.reserve(coast.bins.size() + 1);
    // Bins with 3, 0 and 2 lines get the starts 0, 3, 3 and, after the loop, 5. Within a bin the
    // coast lines come before the borders.
    for (size_t bin = 0; bin < coast.bins.size(); ++bin) {
        set.binStart_.push_back(uint32_t(set.lines_.size()));
        set.lines_.insert(set.lines_.end(), coast.bins[bin].begin(), coast.bins[bin].end());
        if (!withBorders) continue;
        // Copied by value, because firstPoint is changed for the joined list.
        for (Line line : border.bins[bin]) {
            line.firstPoint += borderBase;
            set.lines_.push_back(line);
        }
    }
    // One extra entry closes the last bin, so binLines can read the entry after any valid bin.
    set.binStart_.push_back(uint32_t(set.lines_.size()));
    set.southWestLand_ = std::move(coast.southWestLand);
    return set;
}

// Gives a half-open range of indices into lines(): the bin's own start and the start of the next.
// Outside the grid both are 0, so a loop over the range does nothing.
std::pair<uint32_t, uint32_t> ShorelineSet::binLines(int column, int row) const {
    if (column < 0 || column >= binsAcross_ || row < 0 || row >= binsDown_) return {0, 0};
    const size_t bin = size_t(row) * size_t(binsAcross_) + size_t(column);
    return {binStart_[bin], binStart_[bin + 1]};
}

bool ShorelineSet::southWestIsLand(int column, int row) const {
    // Outside the grid the answer is water, matching the empty range from binLines, so a fill
    // there would paint nothing.
    if (column < 0 || column >= binsAcross_ || row < 0 || row >= binsDown_) return false;
    return southWestLand_[size_t(row) * size_t(binsAcross_) + size_t(column)];
}

size_t ShorelineSet::lineCount(Kind kind) const {
    size_t n = 0;
    for (const Line& line : lines_) n += line.kind == kind;
    return n;
}

// ---- the store

ShorelineStore& ShorelineStore::shared() {
    static ShorelineStore store;
    return store;
}

// Emptying the slots lets each resolution be tried afresh in the new folder. It also drops the
// loaded sets, so pointers from set() and tiles built on them must no longer be in use.
void ShorelineStore::setDataFolder(std::string folder) {
    assertMainThread("ShorelineStore");
    folder_ = std::move(folder);
    for (Slot& slot : slots_) slot = Slot{};
    missingLogged_ = false;
}

// Reads the files on the first request, on the main thread, and later returns the same pointer.
// The store keeps ownership; null means there is no coast to draw.
const ShorelineSet* ShorelineStore::set(ShorelineResolution resolution) {
    assertMainThread("ShorelineStore");
    Slot& slot = slots_[int(resolution)];
    if (slot.tried) return slot.set.get();
    // Marked before the reading starts, so a missing or bad file is not tried and logged again at
    // each request.
    slot.tried = true;
    const char letter = shorelineResolutionName(resolution)[0];
    const std::string coast = folder_ + "/binned_GSHHS_" + letter + ".nc";
    const std::string border = folder_ + "/binned_border_" + letter + ".nc";
    if (!fileExists(coast)) {
        // The flag is shared by the resolutions, so an absent data folder is logged once and not
        // once for each of them.
        if (!missingLogged_) {
            missingLogged_ = true;
            core::log("Map: no coastline data in %s (Debian's gmt-gshhg-low); the map shows its grid alone",
                      folder_.c_str());
        }
        return nullptr;
    }
    std::string error;
    const bool withBorders = fileExists(border);
    // A missing border file costs only the borders, but one that is present and fails to read
    // leaves the resolution without coasts too.
    std::optional<ShorelineSet> read = ShorelineSet::read(coast, withBorders ? border : "", &error);
    if (!read) {
        core::log("Map: the %s coastlines are not drawn: %s", shorelineResolutionName(resolution),
                  error.c_str());
        return nullptr;
    }
    if (!withBorders) core::log("Map: no %s, so no borders are drawn", border.c_str());
    slot.set = std::make_unique<ShorelineSet>(std::move(*read));
    return slot.set.get();
}

ShorelineResolution ShorelineStore::resolutionFor(double degreesPerPoint) {
    // Tested from coarse to fine, each limit belonging to the coarser side. A map 360 degrees
    // across 1000 points has 0.36 and gets Crude; 10 degrees across 500 has 0.02 and gets Low; 1
    // degree across 500 gets Intermediate.
    if (degreesPerPoint >= 0.09) return ShorelineResolution::Crude;
    if (degreesPerPoint >= 0.018) return ShorelineResolution::Low;
    return ShorelineResolution::Intermediate;
}

}  // namespace ui
