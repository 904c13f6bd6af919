#pragma once
// The coastlines and national borders the map draws, from the binned
// netCDF files of Debian's gmt-gshhg-low data set (/usr/share/gmt-gshhg:
// binned_GSHHS_{c,l,i}.nc and binned_border_{c,l,i}.nc), read with libnetcdf.
//
// The files cut the globe into square bins (20°, 10° and 5° for the crude,
// low and intermediate resolutions), numbered row by row from the north-west
// corner, longitudes 0–360. Each bin holds line segments whose points are
// 16-bit offsets from the bin's south-west corner in 1/65535 of the bin's
// side; a segment that leaves the bin ends on its edge and goes on in the
// next bin. Shorelines of every level are kept (sea, lakes, islands in
// lakes) except the segments the files flag as the other outline of
// Antarctica; of the borders, only national ones (level 1). Each coast line
// keeps its level, so lakes' shores can be drawn apart from sea coasts.
//
// Land: every shoreline has land on one side and water (sea or lake) on
// the other, and the files give each bin's corners a level (0 sea, 1 land,
// 2 lake, 3 island in a lake; the corner list that goes with the kept
// Antarctic outline). A coast line that leaves its bin says on which edge
// it ends, so within a bin a point is land when the corner's land-ness,
// flipped once for each shoreline a path from the bin's south-west corner
// to it crosses, says so (ShorelineTile.h fills land that way).
//
// ShorelineSet holds one resolution in memory (points as the files have
// them, 4 bytes each). ShorelineStore reads each resolution once, on first
// use, and keeps it for the process; a missing data set is logged once per
// store ("the map shows its grid alone") and answers null, as does a file
// that fails its checks (logged once per file, naming the fault).
//
// Threads: the store is main-thread only (libnetcdf is not thread-safe);
// a ShorelineSet is immutable once read and may be read from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class ShorelineResolution : int { Crude = 0, Low = 1, Intermediate = 2 };

// "crude", "low", "intermediate".
const char* shorelineResolutionName(ShorelineResolution resolution);

class ShorelineSet {
public:
    enum class Kind : uint8_t { Coast, Border };
    // Where a coast line's end lies: on an edge of its bin, or inside it
    // (the line is then a closed ring). Borders are Inside at both ends.
    enum class Edge : uint8_t { South, East, North, West, Inside };
    struct Line {
        uint32_t firstPoint = 0;
        uint32_t pointCount = 0;
        Kind kind = Kind::Coast;
        Edge firstEdge = Edge::Inside;
        Edge lastEdge = Edge::Inside;
        // A coast line's level (1 a sea coast, 2 a lake's shore, 3 an
        // island's in a lake, 4 a pond's on it, 5 and 6 Antarctica's).
        uint8_t level = 1;
        // A closed ring's larger side in offset units (the most for a line
        // that crosses its bin: it belongs to a ring larger than the bin).
        uint16_t extent = UINT16_MAX;
        // A shore with a lake on one side (levels 2 to 4).
        bool isLakeShore() const { return kind == Kind::Coast && level >= 2 && level <= 4; }
    };
    // One point of a line: offsets from its bin's south-west corner.
    struct Offset {
        uint16_t longitude;
        uint16_t latitude;
    };
    static constexpr double kOffsetUnits = 65535;

    // Reads a coast file and, when `borderFile` is not empty, the border
    // file of the same bin grid. Null with `error` set when a file cannot be
    // opened or read, lacks a variable, or its counts and indices disagree
    // (a bin's segments or a segment's points beyond the arrays, a grid that
    // does not tile the globe, a border grid unlike the coast's, a coast
    // line's end said to lie on a bin edge it is not on).
    static std::optional<ShorelineSet> read(const std::string& coastFile, const std::string& borderFile,
                                            std::string* error);

    double binDegrees() const { return binDegrees_; }
    int binsAcross() const { return binsAcross_; }
    int binsDown() const { return binsDown_; }
    // Bin (column, row): column 0 starts at longitude 0, row 0 at latitude 90.
    double binWest(int column) const { return column * binDegrees_; }
    double binSouth(int row) const { return 90 - (row + 1) * binDegrees_; }
    // The lines of a bin: [first, last) of lines().
    std::pair<uint32_t, uint32_t> binLines(int column, int row) const;
    const std::vector<Line>& lines() const { return lines_; }
    // Whether the south-west corner of a bin is land (false outside the grid).
    bool southWestIsLand(int column, int row) const;
    const std::vector<Offset>& points() const { return points_; }
    size_t lineCount(Kind kind) const;

private:
    struct FileLines;
    static bool readFile(const std::string& path, Kind kind, FileLines& out, std::string* error);

    double binDegrees_ = 0;
    int binsAcross_ = 0;
    int binsDown_ = 0;
    std::vector<uint32_t> binStart_;   // binsAcross × binsDown + 1 prefix sums into lines_
    std::vector<bool> southWestLand_;  // a bin each
    std::vector<Line> lines_;
    std::vector<Offset> points_;
};

class ShorelineStore {
public:
    static constexpr const char* kSystemFolder = "/usr/share/gmt-gshhg";

    // The process's store, reading from kSystemFolder until told otherwise.
    static ShorelineStore& shared();

    const std::string& dataFolder() const { return folder_; }
    // Reads from `folder` from now on: forgets what was read and whether the
    // missing data set was logged (tests point it at their own files).
    void setDataFolder(std::string folder);

    // The lines of `resolution`, read on first use; null when its files are
    // missing or fail their checks.
    const ShorelineSet* set(ShorelineResolution resolution);

    // The resolution for a map showing `degreesPerPoint` of latitude per
    // point: crude from 0.09° (about 10 km a point), low from 0.018°
    // (2 km), intermediate below.
    static ShorelineResolution resolutionFor(double degreesPerPoint);

private:
    std::string folder_ = kSystemFolder;
    struct Slot {
        bool tried = false;
        std::unique_ptr<ShorelineSet> set;
    };
    Slot slots_[3];
    bool missingLogged_ = false;
};

}  // namespace ui
