#pragma once
// Finds the line ends ('\n') of a text for a reader that walks it line by
// line (the vCard reader): the text is scanned ahead 64 bytes at a time into
// one bit mask, so a line end is found with a shift and a count of zeros
// instead of a search call per line (lines of a contacts file are a few
// dozen bytes). Any position may be asked for, behind or ahead of the last;
// a position outside the block held rescans from there.
//
// The text must outlive the finder. Not thread-safe (it holds its block).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ui {

class LineEnds {
public:
    explicit LineEnds(std::string_view text) : text_(text) { scanBlock(0); }

    // The index of the first '\n' at or after `from`; the text's size when
    // there is none.
    size_t next(size_t from) {
        const size_t size = text_.size();
        for (;;) {
            const size_t offset = from - blockStart_;  // huge when `from` is before the block
            if (offset < kBlockBytes) {
                if (const uint64_t ahead = ends_ >> offset) return from + size_t(std::countr_zero(ahead));
                from = blockStart_ + kBlockBytes;  // none in the rest of the block
            }
            if (from >= size) return size;
            scanBlock(from);
        }
    }

private:
    static constexpr size_t kBlockBytes = 64;  // a bit of ends_ each

    // Holds the block of up to 64 bytes at `start` (fewer at the text's end:
    // no bit past it is set).
    void scanBlock(size_t start);

    std::string_view text_;
    size_t blockStart_ = 0;
    uint64_t ends_ = 0;  // bit i: text_[blockStart_ + i] is '\n'
};

}  // namespace ui
