#include "platform/gfx/SquarePicture.h"

#include <algorithm>

#include "platform/gfx/JpegWriter.h"

namespace gfx {

namespace {

// The source span [first, last) that target pixel `index` of `side` covers
// in a source run of `length` pixels starting at `origin`; never empty.
struct Span {
    int first, last;
};

std::vector<Span> coveredSpans(int origin, int length, int side) {
    std::vector<Span> spans(static_cast<size_t>(side));
    for (int i = 0; i < side; ++i) {
        const int first = origin + static_cast<int>(int64_t(i) * length / side);
        const int last = origin + static_cast<int>((int64_t(i) + 1) * length / side);
        spans[static_cast<size_t>(i)] = {first, std::max(last, first + 1)};
    }
    return spans;
}

}  // namespace

Rect centredSquare(int width, int height) {
    const int side = std::max(0, std::min(width, height));
    return makeRect(float((width - side) / 2), float((height - side) / 2), float(side), float(side));
}

std::vector<uint8_t> centredSquarePixels(const Image& picture, int side) {
    if (side < 1 || picture.width() < 1 || picture.height() < 1) return {};
    const Rect square = centredSquare(picture.width(), picture.height());
    const int length = static_cast<int>(square.size.width);
    const std::vector<Span> columns = coveredSpans(static_cast<int>(square.origin.x), length, side);
    const std::vector<Span> rows = coveredSpans(static_cast<int>(square.origin.y), length, side);
    const uint8_t* source = picture.rgba();
    const size_t stride = size_t(picture.width()) * 4;
    std::vector<uint8_t> out(size_t(side) * size_t(side) * 4);
    std::vector<uint64_t> rowSums(size_t(side) * 4);
    uint8_t* target = out.data();
    for (const Span& row : rows) {
        // Sum each target column's source pixels over the row span, then divide once.
        std::fill(rowSums.begin(), rowSums.end(), 0);
        for (int y = row.first; y < row.last; ++y) {
            const uint8_t* line = source + size_t(y) * stride;
            for (size_t c = 0; c < columns.size(); ++c) {
                uint64_t* sum = &rowSums[c * 4];
                for (int x = columns[c].first; x < columns[c].last; ++x) {
                    const uint8_t* p = line + size_t(x) * 4;
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    sum[3] += p[3];
                }
            }
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            const uint64_t count =
                uint64_t(row.last - row.first) * uint64_t(columns[c].last - columns[c].first);
            for (size_t k = 0; k < 4; ++k)
                *target++ = static_cast<uint8_t>((rowSums[c * 4 + k] + count / 2) / count);
        }
    }
    return out;
}

bool encodeCentredSquareJpeg(const Image& picture, int side, float quality, std::vector<uint8_t>* out,
                             std::string* error) {
    const std::vector<uint8_t> pixels = centredSquarePixels(picture, side);
    if (pixels.empty()) {
        if (error) *error = "no picture to square";
        return false;
    }
    return encodeJpeg(pixels.data(), side, side, 4, size_t(side) * 4, quality, out, error);
}

}  // namespace gfx
