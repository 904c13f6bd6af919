// Sections: reading the blocks · the frame's codes · the first frame

#include "platform/gfx/GifDecoder.h"

#include <array>
#include <cstring>
#include <new>

#include "platform/core/ByteOrder.h"
#include "platform/core/Format.h"
#include "platform/gfx/Image.h"

namespace gfx {

namespace {

constexpr char kCutShort[] = "GIF: the file is cut short";

// --- reading the blocks ---

// A cursor over the file's bytes; every read is bounded by its end.
struct GifBytes {
    const uint8_t* data;
    size_t length;
    size_t at = 0;

    bool has(size_t n) const { return length - at >= n; }
    uint8_t byte() { return data[at++]; }
};

// Steps over a run of data sub-blocks up to the empty one; false when the
// file ends first.
bool skipSubBlocks(GifBytes& in) {
    while (in.has(1)) {
        const size_t size = in.byte();
        if (size == 0) return true;
        if (!in.has(size)) return false;
        in.at += size;
    }
    return false;
}

// The frame's data sub-blocks as one stream of bytes, as far as the file
// holds them: a block cut short gives the bytes it has.
class SubBlockStream {
public:
    explicit SubBlockStream(GifBytes& in) : in_(in) {}

    // The next byte of data; nothing at the empty block that ends the data
    // (`ended`) or where the file ends (`cut`).
    std::optional<uint8_t> next() {
        if (left_ == 0 && !ended_ && in_.has(1)) {
            left_ = in_.byte();
            ended_ = left_ == 0;
        }
        if (ended_) return std::nullopt;
        if (!in_.has(1)) {
            cut_ = true;
            return std::nullopt;
        }
        --left_;
        return in_.byte();
    }
    bool cut() const { return cut_; }

private:
    GifBytes& in_;
    size_t left_ = 0;
    bool ended_ = false, cut_ = false;
};

// --- the frame's codes ---

// The format's codes are at most 12 bits: a table of 4,096 strings.
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// Places decoded colour indices on the screen row by row, in the order the
// frame's rows come (four passes for an interlaced frame).
class RowWriter {
public:
    RowWriter(const GifFrameRect& frame, bool interlaced, PixelSize screen, const uint8_t* colours,
              int colourCount, int transparent, uint8_t* rgba)
        : frame_(frame),
          screen_(screen),
          colours_(colours),
          colourCount_(colourCount),
          transparent_(transparent),
          rgba_(rgba),
          passes_(interlaced ? 4 : 1) {
        startPass(0);
    }

    // Places one index; false once every row is full.
    bool put(int index) {
        if (done()) return false;
        if (index != transparent_ && index < colourCount_) {
            uint8_t* p = rgba_ + ((frame_.top + size_t(y_)) * screen_.width + frame_.left + x_) * 4;
            std::memcpy(p, colours_ + size_t(index) * 3, 3);
            p[3] = 255;
        }
        if (++x_ == frame_.width) nextRow();
        return true;
    }
    bool done() const { return pass_ >= passes_; }
    int rowsIn() const { return rowsIn_; }
    // Clears what was placed of a row the data ended in: only whole rows show.
    void dropPartRow() {
        if (done() || x_ == 0) return;
        std::memset(rgba_ + ((frame_.top + size_t(y_)) * screen_.width + frame_.left) * 4, 0, x_ * 4);
        x_ = 0;
    }

private:
    static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};

    void startPass(int pass) {
        for (pass_ = pass; pass_ < passes_; ++pass_) {
            y_ = passes_ == 1 ? 0 : kPassStart[pass_];
            if (size_t(y_) < frame_.height) return;
        }
    }
    void nextRow() {
        x_ = 0;
        ++rowsIn_;
        y_ += passes_ == 1 ? 1 : kPassStep[pass_];
        if (size_t(y_) >= frame_.height) startPass(pass_ + 1);
    }

    GifFrameRect frame_;
    PixelSize screen_;
    const uint8_t* colours_;
    int colourCount_, transparent_;
    uint8_t* rgba_;
    int passes_, pass_ = 0, y_ = 0, rowsIn_ = 0;
    size_t x_ = 0;
};

enum class CodesEnd { Complete, DataEnded, Cut, Damaged };

// Decodes the frame's LZW codes (least significant bit first, the code
// width growing with the table up to 12 bits, where it stays until a clear
// code: a full table takes no more strings) into `rows` until every row is
// full, the end code, or the data runs out.
CodesEnd decodeCodes(SubBlockStream& data, int minimumCodeSize, RowWriter& rows) {
    std::array<uint16_t, kTableSize> prefix{};
    std::array<uint8_t, kTableSize> suffix{}, first{};
    std::array<uint8_t, kTableSize> stack{};
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    for (int code = 0; code < clear; ++code) suffix[size_t(code)] = first[size_t(code)] = uint8_t(code);
    int width = minimumCodeSize + 1, next = clear + 2, previous = -1;
    uint32_t bits = 0;
    int bitCount = 0;
    while (!rows.done()) {
        while (bitCount < width) {
            const std::optional<uint8_t> byte = data.next();
            if (!byte) return data.cut() ? CodesEnd::Cut : CodesEnd::DataEnded;
            bits |= uint32_t(*byte) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;
        if (code == clear) {
            width = minimumCodeSize + 1, next = clear + 2, previous = -1;
            continue;
        }
        if (code == end) return CodesEnd::Complete;
        if (previous < 0) {
            if (code >= clear) return CodesEnd::Damaged;
            rows.put(code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next == kTableSize)) return CodesEnd::Damaged;
        // The string of `code`, or for the code about to be made, the
        // previous string and its own first index.
        size_t depth = 0;
        int walk = code == next ? previous : code;
        if (code == next) stack[depth++] = first[size_t(previous)];
        while (walk >= clear) {
            stack[depth++] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        stack[depth++] = uint8_t(walk);
        const uint8_t head = uint8_t(walk);
        while (depth > 0 && rows.put(stack[--depth])) {
        }
        if (next < kTableSize) {
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = head;
            first[size_t(next)] = first[size_t(previous)];
            if (++next == 1 << width && width < kMaxCodeBits) ++width;
        }
        previous = code;
    }
    return CodesEnd::Complete;
}

// The transparent index a graphic control extension's first sub-block
// (size, flags, delay ×2, index) names, or -1.
int transparentIndexOf(const uint8_t* block) {
    return block[0] >= 4 && (block[1] & 0x01) ? block[4] : -1;
}

}  // namespace

// --- the first frame ---

std::optional<GifFirstFrame> decodeGifFirstFrame(const uint8_t* data, size_t length,
                                                 std::vector<uint8_t>& rgba, std::string& error) {
    auto fail = [&](std::string why) -> std::optional<GifFirstFrame> {
        error = std::move(why);
        return std::nullopt;
    };
    constexpr size_t kScreenEnd = 13;
    if (!data || length < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return fail("not a GIF image");
    if (length < kScreenEnd) return fail(kCutShort);
    GifFirstFrame result;
    result.screen = {core::loadLittleEndian16(data + 6), core::loadLittleEndian16(data + 8)};
    if (std::string refusal = imageSizeRefusal(result.screen.width, result.screen.height); !refusal.empty())
        return fail(refusal);
    GifBytes in{data, length, kScreenEnd};
    const uint8_t* globalColours = nullptr;
    int globalCount = 0;
    if (data[10] & 0x80) {
        globalCount = 2 << (data[10] & 0x07);
        if (!in.has(size_t(globalCount) * 3)) return fail(kCutShort);
        globalColours = data + in.at;
        in.at += size_t(globalCount) * 3;
    }
    int transparent = -1;
    for (;;) {
        if (!in.has(1)) return fail(kCutShort);
        const uint8_t introducer = in.byte();
        if (introducer == 0x3B) return fail("GIF: no picture in the file");
        if (introducer == 0x21) {
            if (!in.has(1)) return fail(kCutShort);
            const uint8_t label = in.byte();
            if (label == 0xF9 && in.has(5) && data[in.at] >= 4)
                transparent = transparentIndexOf(data + in.at);
            if (!skipSubBlocks(in)) return fail(kCutShort);
            continue;
        }
        if (introducer != 0x2C)
            return fail(
                core::format("GIF: a block of unknown type (0x%02X) before the first picture", introducer));
        if (!in.has(9)) return fail(kCutShort);
        const uint8_t* descriptor = data + in.at;
        in.at += 9;
        const GifFrameRect frame{
            core::loadLittleEndian16(descriptor), core::loadLittleEndian16(descriptor + 2),
            core::loadLittleEndian16(descriptor + 4), core::loadLittleEndian16(descriptor + 6)};
        if (std::string refusal = gifFrameRefusal(result.screen, frame); !refusal.empty())
            return fail(refusal);
        const uint8_t flags = descriptor[8];
        const uint8_t* colours = globalColours;
        int colourCount = globalCount;
        if (flags & 0x80) {
            colourCount = 2 << (flags & 0x07);
            if (!in.has(size_t(colourCount) * 3)) return fail(kCutShort);
            colours = data + in.at;
            in.at += size_t(colourCount) * 3;
        }
        if (!colours) return fail("GIF: no colour table");
        if (!in.has(1)) return fail(kCutShort);
        const int minimumCodeSize = in.byte();
        if (minimumCodeSize >= kMaxCodeBits)
            return fail(core::format("GIF: a minimum code size of %d bits (at most 11)", minimumCodeSize));
        try {
            rgba.assign(result.screen.count() * 4, 0);
        } catch (const std::bad_alloc&) {
            return fail("out of memory");
        }
        RowWriter rows(frame, flags & 0x40, result.screen, colours, colourCount, transparent, rgba.data());
        SubBlockStream stream(in);
        const CodesEnd end = decodeCodes(stream, minimumCodeSize, rows);
        rows.dropPartRow();
        result.rows = int(frame.height);
        result.rowsIn = rows.rowsIn();
        if (end == CodesEnd::Damaged) return fail("GIF: the first frame's data is damaged");
        if (result.rowsIn < result.rows) {
            if (result.rowsIn == 0) return fail(kCutShort);
            error = core::format(
                "GIF: the file is cut short after %d of the first frame's %d rows; the rest is "
                "left transparent",
                result.rowsIn, result.rows);
        }
        result.opaque = result.rowsIn == result.rows && transparent < 0 && colourCount > 0 &&
                        frame.left == 0 && frame.top == 0 && frame.width == result.screen.width &&
                        frame.height == result.screen.height;
        if (result.opaque)
            for (size_t i = 3; i < rgba.size(); i += 4)
                if (rgba[i] != 255) {
                    result.opaque = false;
                    break;
                }
        return result;
    }
}

}  // namespace gfx
