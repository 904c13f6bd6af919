#pragma once
// Compares a screenshot with its reference picture, within a small tolerance
// that absorbs rounding differences between GL rasterisers and CPUs but not
// a picture that shows something else: a pixel differs when one of its
// channels is more than kChannelTolerance apart, and the pictures match when
// no more than kDifferingShare of the pixels differ. Pure function of the two
// pixel buffers; any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace pngcheck {

inline constexpr int kChannelTolerance = 16;
inline constexpr double kDifferingShare = 0.0025;

struct Picture {
    int width = 0;
    int height = 0;
    const uint8_t* rgba = nullptr;  // width × height × 4 bytes, rows top first
};

struct Comparison {
    bool matches = false;
    std::string summary;  // one line: sizes, or how many pixels differ and the largest gap
    size_t differingPixels = 0;
    std::vector<uint8_t> diff;  // RGBA, the reference dimmed with differing pixels in red (same size only)
};

Comparison comparePictures(const Picture& reference, const Picture& shot);

}  // namespace pngcheck
