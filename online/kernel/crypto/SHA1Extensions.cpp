// SHA-1 blocks with the x86 SHA extensions: sha1rnds4 runs four rounds,
// sha1nexte derives the next four rounds' E from A, and sha1msg1/sha1msg2
// extend the message schedule four words at a time. The state is held as
// ABCD in one register (A in the top lane) and E in the top lane of another.
#include "online/kernel/crypto/SHA1Blocks.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>

namespace sha1 {

bool cpuHasShaExtensions() noexcept {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & bit_SSSE3, sse41 = c & bit_SSE4_1;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & bit_SHA);
}

namespace {

// Rounds 4g to 4g + 3 (function group g / 5) for g >= 4: extends the
// schedule (w[g % 4] becomes words 4g to 4g + 3 from the four groups
// before), then runs the rounds. `e` enters holding the A of four rounds ago
// and leaves holding the current A for the next group.
#define SHA1_NI_GROUP(g)                                                                     \
    do {                                                                                     \
        w[(g)&3] = _mm_sha1msg2_epu32(                                                       \
            _mm_xor_si128(_mm_sha1msg1_epu32(w[(g)&3], w[((g) + 1) & 3]), w[((g) + 2) & 3]), \
            w[((g) + 3) & 3]);                                                               \
        __m128i next = _mm_sha1nexte_epu32(e, w[(g)&3]);                                     \
        e = abcd;                                                                            \
        abcd = _mm_sha1rnds4_epu32(abcd, next, (g) / 5);                                     \
    } while (0)

// Groups 1 to 3 use the message words as loaded.
#define SHA1_NI_LOADED_GROUP(g)                      \
    do {                                             \
        __m128i next = _mm_sha1nexte_epu32(e, w[g]); \
        e = abcd;                                    \
        abcd = _mm_sha1rnds4_epu32(abcd, next, 0);   \
    } while (0)

}  // namespace

__attribute__((target("sha,ssse3,sse4.1"))) void compressWithShaExtensions(uint32_t state[5],
                                                                           const uint8_t* blocks,
                                                                           size_t count) {
    // Reverses the bytes of the block's 16-byte pieces: big-endian words,
    // the first word in the top lane.
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i eState = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (; count; --count, blocks += 64) {
        const __m128i abcdBefore = abcd, eBefore = eState;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)),
                                    byteOrder);
        // Group 0: E is added to the first words directly.
        __m128i e = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, _mm_add_epi32(eState, w[0]), 0);
        SHA1_NI_LOADED_GROUP(1);
        SHA1_NI_LOADED_GROUP(2);
        SHA1_NI_LOADED_GROUP(3);
        SHA1_NI_GROUP(4);
        SHA1_NI_GROUP(5);
        SHA1_NI_GROUP(6);
        SHA1_NI_GROUP(7);
        SHA1_NI_GROUP(8);
        SHA1_NI_GROUP(9);
        SHA1_NI_GROUP(10);
        SHA1_NI_GROUP(11);
        SHA1_NI_GROUP(12);
        SHA1_NI_GROUP(13);
        SHA1_NI_GROUP(14);
        SHA1_NI_GROUP(15);
        SHA1_NI_GROUP(16);
        SHA1_NI_GROUP(17);
        SHA1_NI_GROUP(18);
        SHA1_NI_GROUP(19);
        // The new E is the rotated A of four rounds ago plus the old E.
        eState = _mm_sha1nexte_epu32(e, eBefore);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(eState, 3));
}

#undef SHA1_NI_GROUP
#undef SHA1_NI_LOADED_GROUP

}  // namespace sha1

#else

namespace sha1 {

bool cpuHasShaExtensions() noexcept {
    return false;
}

void compressWithShaExtensions(uint32_t state[5], const uint8_t* blocks, size_t count) {
    compressPortable(state, blocks, count);
}

}  // namespace sha1

#endif
