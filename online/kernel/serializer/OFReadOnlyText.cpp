/*
 * Answers whether an address falls inside one of the executable's non-writable segments. The first
 * query walks the loader's program headers and keeps the ranges in a function-local static; later
 * queries only compare the address with those ranges.
 */
#include "online/kernel/serializer/OFReadOnlyText.h"

#include <link.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// The executable's read-only loaded segments.
struct ReadOnlyImage {
    struct Range {
        uintptr_t begin = 0, end = 0;
    };
    static constexpr size_t kMaxRanges = 8;
    std::array<Range, kMaxRanges> ranges{};
    size_t count = 0;
};

int collectReadOnlySegments(dl_phdr_info* info, size_t, void* data) {
    auto* image = static_cast<ReadOnlyImage*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        // Once the eight slots are full, further segments are dropped: an address in one of them
        // answers false, never a wrong true.
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) || image->count == ReadOnlyImage::kMaxRanges)
            continue;
        // Header addresses are relative to the load base, so dlpi_addr is added. The end is
        // exclusive.
        const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        image->ranges[image->count++] = {begin, begin + header.p_memsz};
    }
    return 1;  // the first object reported is the executable: stop there
}

const ReadOnlyImage& readOnlyImage() {
    static const ReadOnlyImage image = [] {
        ReadOnlyImage found;
        dl_iterate_phdr(collectReadOnlySegments, &found);
        return found;
    }();
    return image;
}

}  // namespace

bool OFIsInReadOnlyImage(const char* text) noexcept {
    const auto address = reinterpret_cast<uintptr_t>(text);
    const ReadOnlyImage& image = readOnlyImage();
    for (size_t i = 0; i < image.count; ++i)
        if (address >= image.ranges[i].begin && address < image.ranges[i].end) return true;
    return false;
}
