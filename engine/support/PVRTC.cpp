/*
 * Splits a PVR file into mipmap levels and decodes a level to RGBA in software. pvrUnpack() checks
 * the header and copies out the levels; pvrtcDecode() checks its arguments, then asks a Decoder
 * for each pixel. The Decoder unpacks every block's two colours up front, and for each pixel
 * blends the colours of four neighbouring blocks into one A and one B, then mixes those by the
 * pixel's modulation weight. Both entry points rely on pvrtcLevelSize() for the bytes a level
 * takes.
 */
#include "engine/support/PVRTC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Format.h"

namespace {

// Assembled byte by byte, so neither the pointer's alignment nor the host's byte order matters.
uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool isPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Blocks are 4 rows high at either depth, so only the width varies.
uint32_t blockWidth(uint32_t bpp) {
    return bpp == 4 ? 4 : 8;
}

// Two colours of a block, 8 bits per channel (R, G, B, A).
struct BlockColors {
    float a[4];
    float b[4];
};

// Repeating the top bits at the bottom maps the full range onto 0–255: 31 gives 248 | 7 = 255, 16
// gives 128 | 4 = 132.
float expand5(uint32_t v) {
    return float((v << 3) | (v >> 2));
}
float expand4to5(uint32_t v) {
    return expand5((v << 1) | (v >> 3));
}
float expand3to5(uint32_t v) {
    return expand5((v << 2) | (v >> 1));
}
// The low bit of the 4-bit value is always 0, so 7 becomes 14 and then 238; a full 255 comes only
// from the opaque form.
float expandAlpha3(uint32_t v) {
    const uint32_t a4 = v << 1;
    return float((a4 << 4) | a4);
}

// The colour word: colour A in bits 1–15, colour B in bits 16–31; bit 15
// (A) or 31 (B) marks an opaque colour (RGB 5:5:4 for A, 5:5:5 for B), else
// the colour has 3 bits of alpha and RGB 4:4:3 (A) or 4:4:4 (B).
BlockColors unpackColors(uint32_t word) {
    BlockColors c;
    // Bit 0 is not part of colour A: it is the block's mode flag, read in weight(), hence the
    // shift by 1 for blue.
    if (word & 0x8000u) {
        c.a[0] = expand5((word >> 10) & 0x1F);
        c.a[1] = expand5((word >> 5) & 0x1F);
        c.a[2] = expand4to5((word >> 1) & 0xF);
        c.a[3] = 255;
    } else {
        c.a[0] = expand4to5((word >> 8) & 0xF);
        c.a[1] = expand4to5((word >> 4) & 0xF);
        c.a[2] = expand3to5((word >> 1) & 0x7);
        c.a[3] = expandAlpha3((word >> 12) & 0x7);
    }
    const uint32_t hi = word >> 16;
    if (hi & 0x8000u) {
        c.b[0] = expand5((hi >> 10) & 0x1F);
        c.b[1] = expand5((hi >> 5) & 0x1F);
        c.b[2] = expand5(hi & 0x1F);
        c.b[3] = 255;
    } else {
        c.b[0] = expand4to5((hi >> 8) & 0xF);
        c.b[1] = expand4to5((hi >> 4) & 0xF);
        c.b[2] = expand4to5(hi & 0xF);
        c.b[3] = expandAlpha3((hi >> 12) & 0x7);
    }
    return c;
}

class Decoder {
public:
    Decoder(const uint8_t* data, uint32_t width, uint32_t height, uint32_t bpp)
        : data_(data),
          bpp_(bpp),
          bw_(blockWidth(bpp)),
          blocksX_(std::max(width / blockWidth(bpp), 2u)),
          blocksY_(std::max(height / 4, 2u)) {
        // Kept in plain row order, unlike the file's Z order, so colors() can index by row and
        // column.
        colors_.resize(size_t(blocksX_) * blocksY_);
        for (uint32_t by = 0; by < blocksY_; ++by)
            for (uint32_t bx = 0; bx < blocksX_; ++bx)
                colors_[size_t(by) * blocksX_ + bx] = unpackColors(colorWord(bx, by));
    }

    void pixel(uint32_t x, uint32_t y, uint8_t* out) const {
        // Colours A and B are bilinear between the four nearest block centres.
        const int gx = int(x) - int(bw_ / 2), gy = int(y) - 2;
        // Pixels before the first block centre fall in block -1, which colors() wraps to the far
        // edge. At 4 bpp, x = 1 gives gx = -1, bx0 = -1 and fx = 3/4.
        const int bx0 = floorDiv(gx, int(bw_)), by0 = floorDiv(gy, 4);
        const float fx = float(gx - bx0 * int(bw_)) / float(bw_), fy = float(gy - by0 * 4) / 4.0f;
        const BlockColors& c00 = colors(bx0, by0);
        const BlockColors& c10 = colors(bx0 + 1, by0);
        const BlockColors& c01 = colors(bx0, by0 + 1);
        const BlockColors& c11 = colors(bx0 + 1, by0 + 1);
        bool punch = false;
        // 0 yields pure A and 1 pure B.
        const float w = static_cast<float>(weight(int(x), int(y), &punch)) / 8.0f;
        for (int i = 0; i < 4; ++i) {
            const float a =
                (c00.a[i] * (1 - fx) + c10.a[i] * fx) * (1 - fy) + (c01.a[i] * (1 - fx) + c11.a[i] * fx) * fy;
            const float b =
                (c00.b[i] * (1 - fx) + c10.b[i] * fx) * (1 - fy) + (c01.b[i] * (1 - fx) + c11.b[i] * fx) * fy;
            out[i] = uint8_t(std::clamp(std::lround(a + (b - a) * w), 0L, 255L));
        }
        // A punched pixel keeps its blended RGB and loses only its alpha.
        if (punch) out[3] = 0;
    }

private:
    // Plain division rounds towards zero and would put -1 / 4 in block 0; this gives -1, and -5
    // gives -2.
    static int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    // Z order: bits of y and x interleaved (y lowest) while both have bits,
    // then the remaining bits of the longer side.
    uint32_t blockIndex(uint32_t bx, uint32_t by) const {
        // In a 4×2 grid, block (3, 1) interleaves one bit of each to 3, then adds rest = 3 / 2 = 1
        // at shift 2, giving 7, the last of the 8 blocks.
        const uint32_t minDim = std::min(blocksX_, blocksY_);
        uint32_t index = 0, shift = 0;
        for (uint32_t bit = 1; bit < minDim; bit <<= 1, shift += 2) {
            if (by & bit) index |= 1u << shift;
            if (bx & bit) index |= 1u << (shift + 1);
        }
        const uint32_t rest = (blocksX_ > blocksY_ ? bx : by) / minDim;
        return index | (rest << shift);
    }
    const uint8_t* block(int bx, int by) const {
        // The second modulo makes negatives wrap: with 8 blocks, -1 becomes 7.
        const uint32_t x = uint32_t((bx % int(blocksX_) + int(blocksX_)) % int(blocksX_));
        const uint32_t y = uint32_t((by % int(blocksY_) + int(blocksY_)) % int(blocksY_));
        return data_ + size_t(blockIndex(x, y)) * 8;
    }
    // Each 8-byte block holds its modulation word first and its colour word second.
    uint32_t modulationWord(int bx, int by) const { return readLE32(block(bx, by)); }
    uint32_t colorWord(int bx, int by) const { return readLE32(block(bx, by) + 4); }
    const BlockColors& colors(int bx, int by) const {
        const uint32_t x = uint32_t((bx % int(blocksX_) + int(blocksX_)) % int(blocksX_));
        const uint32_t y = uint32_t((by % int(blocksY_) + int(blocksY_)) % int(blocksY_));
        return colors_[size_t(y) * blocksX_ + x];
    }

    // The modulation weight of pixel (x, y) in eighths of the way from A to B.
    int weight(int x, int y, bool* punch) const {
        const int bx = floorDiv(x, int(bw_)), by = floorDiv(y, 4);
        const int lx = x - bx * int(bw_), ly = y - by * 4;
        const uint32_t mod = modulationWord(bx, by);
        const bool modeFlag = colorWord(bx, by) & 1u;
        if (bpp_ == 4) {
            // Two bits per pixel, row by row from the lowest: lx = 2, ly = 1 reads bits 12–13.
            const uint32_t m = (mod >> (2 * (ly * 4 + lx))) & 3u;
            if (!modeFlag) return kStandard[m];
            *punch = m == 2;
            // Codes 1 and 2 both mean halfway; only 2 also clears the alpha.
            return kPunchThrough[m];
        }
        // One bit per pixel here, so each pixel is wholly A or wholly B.
        if (!modeFlag) return ((mod >> (ly * 8 + lx)) & 1u) ? 8 : 0;
        // Only pixels with an even lx + ly have a stored weight. Block sides are even, so the
        // direct neighbours of an odd pixel are even ones, across block edges too.
        if (((lx + ly) & 1) == 0) return storedWeight(x, y);
        // Pixels between the stored ones: bit 0 clear averages all four
        // neighbours, else bit 20 picks the vertical (set) or horizontal pair.
        if ((mod & 1u) == 0)
            return (storedWeight(x - 1, y) + storedWeight(x + 1, y) + storedWeight(x, y - 1) +
                    storedWeight(x, y + 1) + 2) /
                   4;
        // The added 1 rounds halves up: weights 3 and 8 give 12 / 2 = 6.
        if (mod & (1u << 20)) return (storedWeight(x, y - 1) + storedWeight(x, y + 1) + 1) / 2;
        return (storedWeight(x - 1, y) + storedWeight(x + 1, y) + 1) / 2;
    }
    // The weight stored for a checkerboard pixel of a 2 bpp block in the
    // interpolated mode (a neighbour's block may be in either mode).
    int storedWeight(int x, int y) const {
        // The block is worked out afresh because a neighbour may lie in another block or beyond
        // the image edge.
        const int bx = floorDiv(x, int(bw_)), by = floorDiv(y, 4);
        const int lx = x - bx * int(bw_), ly = y - by * 4;
        const uint32_t mod = modulationWord(bx, by);
        if (!(colorWord(bx, by) & 1u)) return ((mod >> (ly * 8 + lx)) & 1u) ? 8 : 0;
        // Two pixels share each index but only one of them is stored: lx = 3, ly = 1 gives 11 / 2
        // = 5, bits 10–11.
        return kStandard[(mod >> (2 * ((ly * 8 + lx) / 2))) & 3u];
    }

    static constexpr int kStandard[4] = {0, 3, 5, 8};
    static constexpr int kPunchThrough[4] = {0, 4, 4, 8};

    // Borrowed, not copied: modulation words are read from it for every pixel, so it must outlive
    // the decoder.
    const uint8_t* data_;
    uint32_t bpp_, bw_, blocksX_, blocksY_;
    std::vector<BlockColors> colors_;
};

}  // namespace

// The 2×2 minimum makes even a 1×1 level take 32 bytes. The 64-bit arithmetic holds the product
// for any 32-bit sizes.
uint64_t pvrtcLevelSize(uint32_t width, uint32_t height, uint32_t bpp) {
    const uint64_t across = std::max<uint64_t>(width / blockWidth(bpp), 2);
    const uint64_t down = std::max<uint64_t>(height / 4, 2);
    return across * down * 8;
}

bool pvrUnpack(const uint8_t* data, size_t length, PVRContents* out, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    // Comes before any header read, as the fields below reach up to byte 47.
    if (!data || length < kPVRHeaderSize) return fail("file shorter than the PVR header");
    if (std::memcmp(data + 44, "PVR!", 4) != 0) return fail("no PVR tag");
    const uint32_t pixelType = readLE32(data + 16) & 0xFF;
    if (pixelType != kPVRPixelTypePVRTC2 && pixelType != kPVRPixelTypePVRTC4)
        return fail(core::format("unsupported pixel type %u", pixelType));
    // Filled locally, so *out is untouched on failure.
    PVRContents c;
    c.height = readLE32(data + 4);
    c.width = readLE32(data + 8);
    const uint64_t dataLength = readLE32(data + 20);
    c.hasAlpha = readLE32(data + 40) != 0;
    c.bpp = pixelType == kPVRPixelTypePVRTC4 ? 4 : 2;
    // The RGBA format is reported even when the alpha mask is zero; hasAlpha carries that
    // difference.
    c.internalFormat = pixelType == kPVRPixelTypePVRTC4 ? kGLCompressedRGBAPVRTC4 : kGLCompressedRGBAPVRTC2;
    if (c.width == 0 || c.height == 0) return fail("zero width or height");
    if (dataLength == 0) return fail("no image data");
    // dataLength is 64-bit, so the sum cannot wrap. Extra bytes after the data are accepted.
    if (kPVRHeaderSize + dataLength > length)
        return fail(core::format("data length %llu beyond the file's %zu bytes",
                                 static_cast<unsigned long long>(dataLength), length - kPVRHeaderSize));
    uint64_t offset = 0;
    uint32_t w = c.width, h = c.height;
    bool last = false;
    // The data length decides how many levels there are, and a chain may stop early: 8×8 at 4 bpp
    // has four levels of 32 bytes, so 128 bytes give all four and 32 give just level 0.
    while (offset < dataLength) {
        // Sizes stay at 1×1 once there, so without this test surplus data would become extra 1×1
        // levels.
        if (last) return fail("data beyond the 1x1 level");
        const uint64_t size = pvrtcLevelSize(w, h, c.bpp);
        if (offset + size > dataLength)
            return fail(core::format("level %zu of %llu bytes does not fit in the data", c.levels.size(),
                                     static_cast<unsigned long long>(size)));
        const uint8_t* level = data + kPVRHeaderSize + offset;
        c.levels.emplace_back(level, level + size);
        offset += size;
        // Must be taken before the halving below, as it describes the level just stored.
        last = w == 1 && h == 1;
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    *out = std::move(c);
    return true;
}

bool pvrtcDecode(const uint8_t* data, size_t length, uint32_t width, uint32_t height, uint32_t bpp,
                 uint8_t* rgba) {
    // The Z order needs power-of-two sides to number the blocks without gaps; together with the
    // length check, this keeps every block read inside `data`.
    if (!data || !rgba || (bpp != 2 && bpp != 4) || !isPowerOfTwo(width) || !isPowerOfTwo(height) ||
        width > 16384 || height > 16384 || length < pvrtcLevelSize(width, height, bpp))
        return false;
    Decoder decoder(data, width, height, bpp);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) decoder.pixel(x, y, rgba + (size_t(y) * width + x) * 4);
    return true;
}
