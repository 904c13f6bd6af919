#include "tools/pngcheck/PictureCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace pngcheck {

Comparison comparePictures(const Picture& reference, const Picture& shot) {
    Comparison result;
    if (reference.width != shot.width || reference.height != shot.height) {
        result.summary = "size " + std::to_string(shot.width) + " x " + std::to_string(shot.height) +
                         " instead of the reference's " + std::to_string(reference.width) + " x " +
                         std::to_string(reference.height);
        return result;
    }
    const size_t pixels = size_t(reference.width) * size_t(reference.height);
    result.diff.resize(pixels * 4);
    int largestGap = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* a = reference.rgba + i * 4;
        const uint8_t* b = shot.rgba + i * 4;
        int gap = 0;
        for (int c = 0; c < 4; ++c) gap = std::max(gap, std::abs(int(a[c]) - int(b[c])));
        largestGap = std::max(largestGap, gap);
        uint8_t* d = result.diff.data() + i * 4;
        if (gap > kChannelTolerance) {
            ++result.differingPixels;
            d[0] = 255, d[1] = 0, d[2] = 0, d[3] = 255;
        } else {
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(a[c] / 3);
            d[3] = 255;
        }
    }
    const double share = pixels ? double(result.differingPixels) / double(pixels) : 0.0;
    result.matches = share <= kDifferingShare;
    char text[160];
    std::snprintf(text, sizeof text,
                  "%zu of %zu pixels differ by more than %d (%.2f%%, at most %.2f%% allowed); largest gap %d",
                  result.differingPixels, pixels, kChannelTolerance, share * 100.0, kDifferingShare * 100.0,
                  largestGap);
    result.summary = text;
    return result;
}

}  // namespace pngcheck
