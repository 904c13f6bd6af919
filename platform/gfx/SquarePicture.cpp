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

// Fills `target` with the mean of each (row span × column span) block of
// the square whose top-left pixel is `squareLeft`. Each target row first
// sums its source rows channel by channel across the square's whole width
// (a straight run the compiler vectorises), then each target pixel adds up
// its columns of those sums. `Sum` must hold a span's rows of 255.
template <class Sum>
void averageSpans(const uint8_t* squareLeft, size_t stride, size_t length, const std::vector<Span>& rows,
                  const std::vector<Span>& columns, uint8_t* target) {
    std::vector<Sum> rowSums(length * 4);
    for (const Span& row : rows) {
        std::fill(rowSums.begin(), rowSums.end(), Sum(0));
        for (int y = row.first; y < row.last; ++y) {
            const uint8_t* line = squareLeft + size_t(y) * stride;
            Sum* sums = rowSums.data();
            for (size_t i = 0; i < rowSums.size(); ++i) sums[i] = Sum(sums[i] + line[i]);
        }
        for (const Span& column : columns) {
            uint64_t sum[4] = {};
            for (int x = column.first; x < column.last; ++x)
                for (size_t k = 0; k < 4; ++k) sum[k] += rowSums[size_t(x) * 4 + k];
            const uint64_t count = uint64_t(row.last - row.first) * uint64_t(column.last - column.first);
            for (size_t k = 0; k < 4; ++k) *target++ = static_cast<uint8_t>((sum[k] + count / 2) / count);
        }
    }
}

// The most rows of 255 a 16-bit sum holds; a square's side times 255 stays
// far inside 32 bits for any picture that fits in memory.
constexpr int kMaxRowsIn16Bits = 65535 / 255;

}  // namespace

Rect centredSquare(int width, int height) {
    const int side = std::max(0, std::min(width, height));
    return makeRect(float((width - side) / 2), float((height - side) / 2), float(side), float(side));
}

std::vector<uint8_t> centredSquarePixels(const Image& picture, int side) {
    if (side < 1 || picture.width() < 1 || picture.height() < 1) return {};
    const Rect square = centredSquare(picture.width(), picture.height());
    const int length = static_cast<int>(square.size.width);
    const std::vector<Span> columns = coveredSpans(0, length, side);
    const std::vector<Span> rows = coveredSpans(static_cast<int>(square.origin.y), length, side);
    const uint8_t* squareLeft = picture.rgba() + size_t(square.origin.x) * 4;
    const size_t stride = size_t(picture.width()) * 4;
    std::vector<uint8_t> out(size_t(side) * size_t(side) * 4);
    // The narrower sums keep the line of sums in the first-level cache.
    const int tallestSpan = (length + side - 1) / side;
    if (tallestSpan <= kMaxRowsIn16Bits)
        averageSpans<uint16_t>(squareLeft, stride, size_t(length), rows, columns, out.data());
    else
        averageSpans<uint32_t>(squareLeft, stride, size_t(length), rows, columns, out.data());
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
