#pragma once
// Compares a screenshot with its reference picture exactly: the pictures
// match only when every channel of every pixel is the reference's. No share
// of pixels may differ, so a glyph drawn as another (a "3" as a "2"), a
// missing label or a small box over text always fails. The scenes are drawn
// by the GL driver's software rasteriser, the same bytes on every run,
// headless and in a window alike (docs/testing.md), so an exact match holds
// and any difference is a change. Pure function of the two pixel buffers;
// any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace pngcheck {

struct Picture {
    int width = 0;
    int height = 0;
    const uint8_t* rgba = nullptr;  // width × height × 4 bytes, rows top first
};

struct Comparison {
    bool matches = false;
    // One line: sizes, or how many pixels differ, where, and the largest gap.
    std::string summary;
    size_t differingPixels = 0;
    int largestGap = 0;  // the largest difference of one channel of a pixel
    // RGBA, the reference dimmed with differing pixels in red (same size only).
    std::vector<uint8_t> diff;
};

Comparison comparePictures(const Picture& reference, const Picture& shot);

}  // namespace pngcheck
