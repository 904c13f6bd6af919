/*
 * Walks two RGBA buffers once, counting differing pixels, widening a box around them and painting
 * the diff picture as it goes. Sizes are compared first, because one index must mean the same
 * place in both buffers. The summary is written last, from what the walk gathered.
 */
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
        // Here diff stays empty, which main.cpp takes as no picture to write.
        return result;
    }
    const size_t pixels = size_t(reference.width) * size_t(reference.height);
    result.diff.resize(pixels * 4);
    // The rectangle holding every differing pixel.
    int left = reference.width, top = reference.height, right = -1, bottom = -1;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* a = reference.rgba + i * 4;
        const uint8_t* b = shot.rgba + i * 4;
        int gap = 0;
        // The gap is the largest of the four channels, not their sum, and alpha counts too.
        for (int c = 0; c < 4; ++c) gap = std::max(gap, std::abs(int(a[c]) - int(b[c])));
        result.largestGap = std::max(result.largestGap, gap);
        uint8_t* d = result.diff.data() + i * 4;
        if (gap > 0) {
            ++result.differingPixels;
            const int x = int(i % size_t(reference.width)), y = int(i / size_t(reference.width));
            // The box starts inside out, with right and bottom at -1, so the first differing pixel
            // sets all four sides.
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            d[0] = 255, d[1] = 0, d[2] = 0, d[3] = 255;
        } else {
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(a[c] / 3);
            d[3] = 255;
        }
    }
    result.matches = result.differingPixels == 0;
    char text[200];
    if (result.matches)
        std::snprintf(text, sizeof text, "all %zu pixels are the reference's", pixels);
    else
        std::snprintf(text, sizeof text,
                      "%zu of %zu pixels differ, within x %d-%d, y %d-%d; largest channel gap %d",
                      result.differingPixels, pixels, left, right, top, bottom, result.largestGap);
    result.summary = text;
    return result;
}

}  // namespace pngcheck
