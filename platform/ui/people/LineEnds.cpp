/*
 * Turns one block of the text into a bit mask of its newlines, sixteen bytes at a time where SSE2
 * and a full block allow, else byte by byte.
 */
#include "platform/ui/people/LineEnds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

void LineEnds::scanBlock(size_t start) {
    blockStart_ = start;
    const char* bytes = text_.data() + start;
    const size_t left = text_.size() - start;
#if defined(__SSE2__)
    // The vector loads read all 64 bytes, so a shorter tail must take the byte loop or they would
    // run past the text.
    if (left >= kBlockBytes) {
        // Four 16-byte compares; each gives 16 bits of the mask.
        const __m128i newline = _mm_set1_epi8('\n');
        uint64_t ends = 0;
        for (size_t part = 0; part < kBlockBytes / 16; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
            ends |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)))) << (16 * part);
        }
        ends_ = ends;
        return;
    }
#endif
    uint64_t ends = 0;
    const size_t count = left < kBlockBytes ? left : kBlockBytes;
    for (size_t i = 0; i < count; ++i) ends |= uint64_t(bytes[i] == '\n') << i;
    ends_ = ends;
}

}  // namespace ui
