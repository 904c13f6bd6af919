#include "platform/gfx/ImageHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/ByteOrder.h"
#include "platform/core/Format.h"

namespace gfx {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::optional<ImageHeader> pngHeader(const uint8_t* b, size_t n) {
    // The signature, then the IHDR chunk: length, type, width, height, depth,
    // colour type, compression, filter, interlace.
    if (n < kPngHeaderBytes || std::memcmp(b, kPngSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t w = core::loadBigEndian32(b + 16), h = core::loadBigEndian32(b + 20);
    return ImageHeader{ImageFormat::Png, {w, h}, b[28] != 0};
}

// Walks the markers up to the first start-of-frame, which holds the size.
std::optional<ImageHeader> jpegHeader(const uint8_t* b, size_t n) {
    if (n < 3 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF) return std::nullopt;
    size_t at = 2;
    while (at + 4 <= n) {
        if (b[at] != 0xFF) return std::nullopt;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // the end, or data before any frame
        const size_t length = core::loadBigEndian16(b + at + 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > n || length < 7) return std::nullopt;
            const unsigned h = core::loadBigEndian16(b + at + 5), w = core::loadBigEndian16(b + at + 7);
            return ImageHeader{ImageFormat::Jpeg, {w, h}, false};
        }
        if (length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageHeader> gifHeader(const uint8_t* b, size_t n) {
    if (n < 10 || (std::memcmp(b, "GIF87a", 6) != 0 && std::memcmp(b, "GIF89a", 6) != 0)) return std::nullopt;
    const unsigned w = core::loadLittleEndian16(b + 6), h = core::loadLittleEndian16(b + 8);
    return ImageHeader{ImageFormat::Gif, {w, h}, false};
}

// The signature and the logical screen's descriptor.
constexpr size_t kGifScreenEnd = 13;

// The decoder's own rounding: a side of n/8 is ceil(side × n / 8).
unsigned long eighthsOf(unsigned long side, unsigned n) {
    return (side * n + 7) / 8;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes) return std::nullopt;
    if (auto png = pngHeader(bytes, length)) return png;
    if (auto jpeg = jpegHeader(bytes, length)) return jpeg;
    return gifHeader(bytes, length);
}

std::optional<GifFrameRect> readGifFirstFrame(const void* data, size_t length) {
    const auto* b = static_cast<const uint8_t*>(data);
    if (!b || !gifHeader(b, length) || length < kGifScreenEnd) return std::nullopt;
    // A colour table of 3 × 2^(n+1) bytes follows the screen when its flag is set.
    size_t at = kGifScreenEnd;
    if (b[10] & 0x80) at += size_t(3) << ((b[10] & 0x07) + 1);
    while (at < length) {
        if (b[at] == 0x2C) {  // the image descriptor: left, top, width, height
            if (at + 9 > length) return std::nullopt;
            return GifFrameRect{core::loadLittleEndian16(b + at + 1), core::loadLittleEndian16(b + at + 3),
                                core::loadLittleEndian16(b + at + 5), core::loadLittleEndian16(b + at + 7)};
        }
        if (b[at] != 0x21 || at + 2 > length)
            return std::nullopt;  // the trailer, or no block the decoder reads
        at += 2;  // the introducer and the extension's label, then its sub-blocks up to an empty one
        while (at < length && b[at] != 0) at += size_t(b[at]) + 1;
        ++at;
    }
    return std::nullopt;
}

std::string gifFrameRefusal(PixelSize screen, const GifFrameRect& frame) {
    if (frame.width == 0 || frame.height == 0)
        return core::format("GIF: the first frame of %lu x %lu pixels is empty", frame.width, frame.height);
    if (frame.left + frame.width > screen.width || frame.top + frame.height > screen.height)
        return core::format(
            "GIF: the first frame (%lu x %lu pixels at %lu, %lu) reaches past its screen of %lu x %lu pixels",
            frame.width, frame.height, frame.left, frame.top, screen.width, screen.height);
    return {};
}

unsigned jpegEighthsToCover(PixelSize whole, PixelSize cover) {
    if (cover.width == 0 || cover.height == 0) return 8;
    for (unsigned n = 1; n < 8; ++n)
        if (eighthsOf(whole.width, n) >= cover.width && eighthsOf(whole.height, n) >= cover.height) return n;
    return 8;
}

PixelSize decodedSizeToCover(const ImageHeader& header, PixelSize cover) {
    const PixelSize whole = header.size;
    if (cover.width == 0 || cover.height == 0) return whole;
    switch (header.format) {
        case ImageFormat::Jpeg: {
            const unsigned n = jpegEighthsToCover(whole, cover);
            return {eighthsOf(whole.width, n), eighthsOf(whole.height, n)};
        }
        case ImageFormat::Png:
            if (header.interlaced) return whole;
            return {std::min(whole.width, cover.width), std::min(whole.height, cover.height)};
        case ImageFormat::Gif:
            return whole;
    }
    return whole;
}

}  // namespace gfx
