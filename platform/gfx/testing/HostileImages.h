#pragma once
// Malformed and hostile PNG, JPEG and GIF files, by name, for the hostile-input
// table of platform_gfx_tests and for fuzz seed corpora. Each is built by
// code; none decodes to a picture (a GIF cut short after its first row
// shows what arrived, so the cut GIF here stops before it).
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/testing/AssetMaker.h"

namespace gfx::testing {

// A PNG chunk: length, type, data and CRC.
inline std::string pngChunk(const std::string& type, const std::string& data) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
}

// An 8-bit RGBA PNG claiming `width` × `height` whose image data is the zlib
// stream of `rows` (filter bytes included), however short.
inline std::string pngClaiming(uint32_t width, uint32_t height, const std::string& rows) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    std::string ihdr = be32(width) + be32(height) + std::string{8, 6, 0, 0, 0};
    std::string idat(compressBound(uLong(rows.size())), '\0');
    uLongf length = uLongf(idat.size());
    compress(reinterpret_cast<Bytef*>(idat.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    idat.resize(length);
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) + pngChunk("IEND", "");
}

// A progressive JPEG of `width` × `height` in one colour.
inline std::string encodeProgressiveJpeg(int width, int height) {
    const assets::Bytes jpeg = assets::encodeJpeg(assets::Bytes(size_t(width) * size_t(height) * 4, 0x80),
                                                  width, height, false, 75, true);
    return std::string(jpeg.begin(), jpeg.end());
}

// A small progressive JPEG whose frame header claims `width` × `height`:
// its scans hold far too little data for that size.
inline std::string progressiveJpegClaiming(uint16_t width, uint16_t height) {
    std::string jpeg = encodeProgressiveJpeg(16, 16);
    const size_t sof = jpeg.find("\xFF\xC2");
    if (sof == std::string::npos) throw std::logic_error("no progressive frame header");
    jpeg[sof + 5] = char(height >> 8), jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8), jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// A GIF whose one frame of `frameWidth` × `frameHeight` (all index 1) sits
// at `left`, `top` on a `width` × `height` screen.
inline std::string gifWithFrame(int width, int height, int left, int top, int frameWidth, int frameHeight) {
    assets::GifFrame frame;
    frame.left = left, frame.top = top, frame.width = frameWidth, frame.height = frameHeight;
    frame.indices.assign(size_t(frameWidth) * size_t(frameHeight), 1);
    const assets::Bytes gif = assets::encodeGif(width, height, {{0, 0, 0, 255}, {200, 30, 30, 255}}, {frame});
    return std::string(gif.begin(), gif.end());
}

inline std::vector<std::pair<std::string, std::string>> hostileImages() {
    std::vector<std::pair<std::string, std::string>> inputs;
    // 16384 × 16384 in 69 bytes: each side within the limit, the canvas
    // (1 GiB of pixels) far beyond it.
    inputs.emplace_back("PngHugeCanvas", pngClaiming(16384, 16384, std::string(1, '\0')));
    // Rows missing from an otherwise whole file (64 × 64, 10 rows given).
    inputs.emplace_back("PngRowsMissing", pngClaiming(64, 64, std::string(10 * (1 + 64 * 4), '\0')));
    // A file cut inside its image data.
    const assets::Bytes png = assets::encodePng(assets::solid(64, 64, assets::Rgba{9, 8, 7, 255}), 64, 64);
    inputs.emplace_back("PngCutInImageData", std::string(png.begin(), png.begin() + 60));
    // A progressive JPEG claiming 16384 × 16384 in under a kilobyte (its
    // coefficients alone would take 1.5 GiB).
    inputs.emplace_back("JpegProgressiveHugeCanvas", progressiveJpegClaiming(16384, 16384));
    // One within the pixel limit whose scans end long before the picture does.
    const std::string claiming = progressiveJpegClaiming(4096, 4096);
    inputs.emplace_back("JpegProgressiveScansTooShort", claiming);
    // The same cut in its scans, with no end marker.
    inputs.emplace_back("JpegProgressiveCut", claiming.substr(0, claiming.size() * 2 / 3));
    // A baseline JPEG cut in half.
    const assets::Bytes jpeg =
        assets::encodeJpeg(assets::pattern(64, 64,
                                           [](int x, int y) {
                                               return assets::Rgba{uint8_t(x * 4), uint8_t(y * 4), 7, 255};
                                           }),
                           64, 64);
    inputs.emplace_back("JpegCutInHalf", std::string(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    // The same with its end marker put back.
    inputs.emplace_back("JpegCutInHalfThenEnded",
                        std::string(jpeg.begin(), jpeg.begin() + jpeg.size() / 2) + "\xFF\xD9");
    // A GIF's screen of 16384 × 16384 around a frame of 4 × 4.
    inputs.emplace_back("GifHugeScreen", gifWithFrame(16384, 16384, 0, 0, 4, 4));
    // A 10 × 10 screen with a frame placed 16,000 pixels to its right.
    inputs.emplace_back("GifFrameFarOutside", gifWithFrame(10, 10, 16000, 0, 1000, 2));
    // A 1 × 1 screen around a frame of 4096 × 4096 in some 12 KB: within the
    // pixel limit, but 16 Mi pixels where the header promised one (64 such
    // pictures kept a web page decoding for over a minute).
    inputs.emplace_back("GifFrameOutgrowsItsScreen", gifWithFrame(1, 1, 0, 0, 4096, 4096));
    // A frame one pixel wider than its screen.
    inputs.emplace_back("GifFrameOnePixelTooWide", gifWithFrame(64, 64, 0, 0, 65, 64));
    // A GIF cut before the first row of its frame arrived: the signature,
    // screen, two-colour table and frame descriptor (29 bytes), the code
    // size and two bytes of the first data block.
    const std::string whole = gifWithFrame(64, 64, 0, 0, 64, 64);
    inputs.emplace_back("GifCutBeforeItsFirstRow", whole.substr(0, 33));
    // A header, a screen and the end: no picture at all.
    inputs.emplace_back("GifWithoutPicture", std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00;", 14));
    return inputs;
}

}  // namespace gfx::testing
