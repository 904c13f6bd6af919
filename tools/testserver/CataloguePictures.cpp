/*
 * Paints small pictures into a pixel buffer and encodes them as PNG, using zlib only for
 * compression and checksums. Both public functions follow one path: create a Picture, fill it from
 * back to front with the tile colour, the road and the dashes, then call png. The icon also has
 * its corners rounded before encoding. No state outlives a call, so the same name gives the same
 * bytes.
 */
#include "tools/testserver/CataloguePictures.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace testserver {
namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kAsphalt{74, 80, 88, 255};
constexpr Rgba kLine{255, 210, 63, 255};
constexpr std::array<Rgba, 5> kTiles = {Rgba{34, 51, 90, 255}, Rgba{31, 163, 163, 255},
                                        Rgba{255, 106, 19, 255}, Rgba{94, 155, 58, 255},
                                        Rgba{200, 55, 45, 255}};

// Hashes the name with unsigned arithmetic, which may wrap harmlessly, and the uint8_t cast keeps
// the result independent of whether char is signed. For "ab", 97 * 31 + 98 = 3105, and 3105 % 5 =
// 0 picks the first tile. Resizing or reordering kTiles changes which colour names get.
Rgba tileColourOf(std::string_view name) {
    const unsigned sum =
        std::accumulate(name.begin(), name.end(), 0u, [](unsigned s, char c) { return s * 31 + uint8_t(c); });
    return kTiles[sum % kTiles.size()];
}

class Picture {
public:
    Picture(int width, int height)
        : width_(width), height_(height), pixels_(size_t(width * height), kClear) {}

    // Fills x0 <= x < x1, y0 <= y < y1 (top left origin).
    void fill(int x0, int y0, int x1, int y1, Rgba colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pixels_[size_t(y * width_ + x)] = colour;
    }
    // Clears the corners outside a rounding of `radius`.
    void roundCorners(int radius) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                // Distance into a corner square, 0 in the middle band, so straight edges are never
                // cut. With side 40 and radius 7, pixel (0, 0) has dx = dy = 6, and 72 > 49 clears
                // it; pixel (0, 3) has 6 and 3, and 45 keeps it.
                const int dx = std::max({radius - x - 1, x - (width_ - radius), 0});
                const int dy = std::max({radius - y - 1, y - (height_ - radius), 0});
                if (dx * dx + dy * dy > radius * radius) pixels_[size_t(y * width_ + x)] = kClear;
            }
    }
    std::string png() const;

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

// The length counts the data alone, but the checksum covers type and data, hence the joined
// string.
void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, uint32_t(data.size()));
    const std::string typed = type + data;
    out += typed;
    appendBigEndian(out,
                    uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

std::string Picture::png() const {
    // Each row: filter type 0 (none), then its RGBA bytes.
    std::string rows;
    for (int y = 0; y < height_; ++y) {
        rows += '\0';
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = pixels_[size_t(y * width_ + x)];
            rows += {char(p.r), char(p.g), char(p.b), char(p.a)};
        }
    }
    // compressBound gives the worst-case size. compress2 takes packedSize as the capacity and
    // overwrites it with the size used, so the buffer must be cut to that afterwards or padding
    // would end up in IDAT.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("catalogue picture: zlib failed");
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(header, uint32_t(width_));
    appendBigEndian(header, uint32_t(height_));
    header += {8, 6, 0, 0, 0};  // 8 bits a sample, RGBA, deflate, adaptive filters, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace

std::string catalogueIconPng(std::string_view name) {
    constexpr int side = kCatalogueIconSide;
    Picture icon(side, side);
    icon.fill(0, 0, side, side, tileColourOf(name));
    icon.fill(14, 0, 26, side, kAsphalt);
    // Dashes start at rows 2, 12, 22 and 32, each 6 long, so the last ends inside the tile.
    for (int y = 2; y < side; y += 10) icon.fill(19, y, 21, y + 6, kLine);
    // Has to come after the fills, which would paint the cleared corners again.
    icon.roundCorners(7);
    return icon.png();
}

std::string catalogueBannerPng(std::string_view name) {
    constexpr int w = kCatalogueBannerWidth, h = kCatalogueBannerHeight;
    Picture banner(w, h);
    banner.fill(0, 0, w, h, tileColourOf(name));
    banner.fill(0, 15, w, 27, kAsphalt);
    for (int x = 4; x < w; x += 24) banner.fill(x, 20, x + 14, 22, kLine);
    return banner.png();
}

}  // namespace testserver
