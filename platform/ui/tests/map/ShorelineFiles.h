#pragma once
// The map tests' own shoreline files: a binned coast or border file written
// with libnetcdf (as the data set has them), and a guard that points the
// shoreline store at a folder for one test. Main thread.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/map/Shorelines.h"

namespace maptest {

// Points the store back at the system's data set when a test ends.
struct DataFolder {
    explicit DataFolder(const std::string& folder) { ui::ShorelineStore::shared().setDataFolder(folder); }
    ~DataFolder() { ui::ShorelineStore::shared().setDataFolder(ui::ShorelineStore::kSystemFolder); }
};

// A binned coast or border file on the crude grid (20° bins). A coast
// segment's end is written as lying on the bin edge its offsets touch (the
// south, east, north and west edges looked at in that order), else inside;
// a bin's corners are at level 0 unless `cornerLevels` says otherwise.
// `omit` leaves a variable out, `shortBins` writes the bin lists one short.
struct BinnedFile {
    bool border = false;
    int binMinutes = 1200;
    int binsAcross = 18, binsDown = 9;
    struct Segment {
        int bin;
        std::vector<std::pair<int, int>> offsets;  // longitude, latitude
        int level = 1;
        int antarctic = 0;
        int firstPointShift = 0;  // moves the segment's first point index (damage)
        int lastEdge = -1;        // overrides the last point's edge (damage)
    };
    std::vector<Segment> segments;
    // A bin and its corners' levels, 3 bits each from the south-west (the
    // highest) round by the south-east and north-east to the north-west:
    // 01111 is land at every corner.
    std::vector<std::pair<int, int>> cornerLevels;
    std::string omit;
    bool shortBins = false;
    int segmentsInBin0 = -1;  // overrides bin 0's segment count (damage)

    // The edge code of an offset: 0 south, 1 east, 2 north, 3 west, 4 inside.
    static int edgeOf(std::pair<int, int> offset) {
        if (offset.second == 0) return 0;
        if (offset.first == 65535) return 1;
        if (offset.second == 65535) return 2;
        if (offset.first == 0) return 3;
        return 4;
    }

    void write(const std::string& path) const {
        int nc = -1;
        ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &nc), NC_NOERR);
        const int binCount = binsAcross * binsDown;
        std::vector<int> firstSegment(size_t(binCount), 0), info, firstPoint;
        std::vector<short> segmentsInBin(size_t(binCount), 0), corners(size_t(binCount), 0), counts, levels,
            lon, lat;
        for (auto [bin, levels] : cornerLevels) corners[size_t(bin)] = short(levels);
        std::vector<signed char> ant;
        std::vector<Segment> sorted = segments;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Segment& a, const Segment& b) { return a.bin < b.bin; });
        for (size_t i = 0; i < sorted.size(); ++i) {
            const Segment& seg = sorted[i];
            if (segmentsInBin[size_t(seg.bin)]++ == 0) firstSegment[size_t(seg.bin)] = int(i);
            firstPoint.push_back(int(lon.size()) + seg.firstPointShift);
            const int firstEdge = seg.offsets.empty() ? 4 : edgeOf(seg.offsets.front());
            const int lastEdge = seg.lastEdge >= 0     ? seg.lastEdge
                                 : seg.offsets.empty() ? 4
                                                       : edgeOf(seg.offsets.back());
            info.push_back(int(seg.offsets.size()) << 9 | seg.level << 6 | firstEdge << 3 | lastEdge);
            counts.push_back(short(seg.offsets.size()));
            levels.push_back(short(seg.level));
            ant.push_back(static_cast<signed char>(seg.antarctic));
            for (auto [x, y] : seg.offsets)
                lon.push_back(short(uint16_t(x))), lat.push_back(short(uint16_t(y)));
        }
        if (segmentsInBin0 >= 0) segmentsInBin[0] = short(segmentsInBin0);
        // netCDF has no empty fixed dimensions: a file without segments or
        // points lists one unused zero.
        if (firstPoint.empty()) firstPoint = {0}, info = {0}, counts = {0}, levels = {0}, ant = {0};
        if (lon.empty()) lon = {0}, lat = {0};
        int scalar = -1, bins = -1, segs = -1, points = -1;
        nc_def_dim(nc, "Dimension_of_scalar", 1, &scalar);
        nc_def_dim(nc, "Dimension_of_bin_arrays", size_t(binCount - (shortBins ? 1 : 0)), &bins);
        nc_def_dim(nc, "Dimension_of_segment_arrays", firstPoint.size(), &segs);
        nc_def_dim(nc, "Dimension_of_point_arrays", lon.size(), &points);
        std::vector<std::function<void()>> puts;
        auto var = [&](const char* name, nc_type type, int dim, auto* data) {
            if (omit == name) return;
            int id = -1;
            nc_def_var(nc, name, type, 1, &dim, &id);
            puts.push_back([=] {
                using T = std::remove_const_t<std::remove_pointer_t<decltype(data)>>;
                if constexpr (std::is_same_v<T, int>)
                    nc_put_var_int(nc, id, data);
                else if constexpr (std::is_same_v<T, short>)
                    nc_put_var_short(nc, id, data);
                else
                    nc_put_var_schar(nc, id, data);
            });
        };
        const int binCountValue = binCount;
        var("Bin_size_in_minutes", NC_INT, scalar, &binMinutes);
        var("N_bins_in_360_longitude_range", NC_INT, scalar, &binsAcross);
        var("N_bins_in_180_degree_latitude_range", NC_INT, scalar, &binsDown);
        var("N_bins_in_file", NC_INT, scalar, &binCountValue);
        var("Id_of_first_segment_in_a_bin", NC_INT, bins, firstSegment.data());
        var("N_segments_in_a_bin", NC_SHORT, bins, segmentsInBin.data());
        var("Id_of_first_point_in_a_segment", NC_INT, segs, firstPoint.data());
        if (border) {
            var("N_points_for_a_segment", NC_SHORT, segs, counts.data());
            var("Hierarchial_level_of_a_segment", NC_SHORT, segs, levels.data());
        } else {
            var("Embedded_node_levels_in_a_bin_ANT", NC_SHORT, bins, corners.data());
            var("Embedded_npts_levels_exit_entry_for_a_segment", NC_INT, segs, info.data());
            var("Embedded_ANT_flag", NC_BYTE, segs, ant.data());
        }
        var("Relative_longitude_from_SW_corner_of_bin", NC_SHORT, points, lon.data());
        var("Relative_latitude_from_SW_corner_of_bin", NC_SHORT, points, lat.data());
        nc_enddef(nc);
        for (auto& put : puts) put();
        nc_close(nc);
    }
};

}  // namespace maptest
