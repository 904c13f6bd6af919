/*
 * Computes SHA-1 digests incrementally and builds HMAC-SHA1 on them. SHA1Init sets up a context,
 * SHA1Update passes its input in 64-byte blocks to the function that compression() picks, and
 * SHA1Final pads, writes the digest and wipes the context, so another message needs SHA1Init
 * first. Between calls the context holds the five state words, the message length in bits and the
 * bytes of an unfinished block; the fill of that buffer is derived from the length rather than
 * stored. hmac_sha1 runs this sequence twice, or three times when the key is longer than a block.
 */
#include "online/kernel/crypto/SHA1.h"

#include <atomic>
#include <cstring>

#include "online/kernel/crypto/SHA1Blocks.h"

namespace {

// `n` must stay within 1 to 31, since a shift by 32 is undefined; the rounds use 1, 5 and 30.
inline uint32_t rotl(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// Assembled byte by byte, so `p` needs no alignment and the host's byte order does not matter.
inline uint32_t loadBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void storeBigEndian(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Wipes memory that held key material in a way the optimiser keeps.
void secureZero(void* p, size_t n) {
    volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
    while (n--) *v++ = 0;
}

}  // namespace

namespace sha1 {

// The rounds unrolled: each step names the five working words in their
// current roles instead of moving the values, so a round is a handful of
// register operations. The schedule is a rolling window of 16 words, each
// later word computed in place when its round comes.
#define SHA1_CHOOSE(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
#define SHA1_MAJORITY(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
#define SHA1_LOADED(i) w[i]
// Adding 13, 8 and 2 modulo 16 reaches 3, 8 and 14 words back. Round 16 combines w[13], w[8], w[2]
// and w[0] and overwrites w[0]. Because it stores, it must be evaluated exactly once per round and
// in ascending order.
#define SHA1_SCHEDULED(i) \
    (w[(i)&15] = rotl(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i)&15], 1))
// The sum lands in `e`, which the next step names first; that shift of the arguments replaces
// moving five values.
#define SHA1_STEP(a, b, c, d, e, f, k, word)         \
    do {                                             \
        e += rotl(a, 5) + f(b, c, d) + (k) + (word); \
        b = rotl(b, 30);                             \
    } while (0)
// Rounds i to i + 4, after which the names are back in their first roles.
#define SHA1_FIVE(f, k, word, i)                       \
    do {                                               \
        SHA1_STEP(a, b, c, d, e, f, k, word(i));       \
        SHA1_STEP(e, a, b, c, d, f, k, word((i) + 1)); \
        SHA1_STEP(d, e, a, b, c, f, k, word((i) + 2)); \
        SHA1_STEP(c, d, e, a, b, f, k, word((i) + 3)); \
        SHA1_STEP(b, c, d, e, a, f, k, word((i) + 4)); \
    } while (0)

void compressPortable(uint32_t state[5], const uint8_t* blocks, size_t count) {
    for (; count; --count, blocks += kSHA1BlockLength) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i) w[i] = loadBigEndian(blocks + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        SHA1_FIVE(SHA1_CHOOSE, 0x5A827999u, SHA1_LOADED, 0);
        SHA1_FIVE(SHA1_CHOOSE, 0x5A827999u, SHA1_LOADED, 5);
        SHA1_FIVE(SHA1_CHOOSE, 0x5A827999u, SHA1_LOADED, 10);
        // Round 15 takes the last loaded word while 16 to 19 already need scheduled ones, so this
        // group of five is written out.
        SHA1_STEP(a, b, c, d, e, SHA1_CHOOSE, 0x5A827999u, w[15]);
        SHA1_STEP(e, a, b, c, d, SHA1_CHOOSE, 0x5A827999u, SHA1_SCHEDULED(16));
        SHA1_STEP(d, e, a, b, c, SHA1_CHOOSE, 0x5A827999u, SHA1_SCHEDULED(17));
        SHA1_STEP(c, d, e, a, b, SHA1_CHOOSE, 0x5A827999u, SHA1_SCHEDULED(18));
        SHA1_STEP(b, c, d, e, a, SHA1_CHOOSE, 0x5A827999u, SHA1_SCHEDULED(19));
        SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1u, SHA1_SCHEDULED, 20);
        SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1u, SHA1_SCHEDULED, 25);
        SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1u, SHA1_SCHEDULED, 30);
        SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1u, SHA1_SCHEDULED, 35);
        SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDCu, SHA1_SCHEDULED, 40);
        SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDCu, SHA1_SCHEDULED, 45);
        SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDCu, SHA1_SCHEDULED, 50);
        SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDCu, SHA1_SCHEDULED, 55);
        SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6u, SHA1_SCHEDULED, 60);
        SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6u, SHA1_SCHEDULED, 65);
        SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6u, SHA1_SCHEDULED, 70);
        SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6u, SHA1_SCHEDULED, 75);
        // After 80 rounds, a multiple of five, each name is back in its first role and adds to its
        // own state word.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

#undef SHA1_FIVE
#undef SHA1_STEP
#undef SHA1_SCHEDULED
#undef SHA1_LOADED
#undef SHA1_MAJORITY
#undef SHA1_PARITY
#undef SHA1_CHOOSE

namespace {
// Null means no override, so compression() falls back to its own choice.
std::atomic<CompressBlocks> gChosenForTests{nullptr};
}  // namespace

CompressBlocks compression() noexcept {
    if (CompressBlocks chosen = gChosenForTests.load(std::memory_order_relaxed)) return chosen;
    // The processor is queried once, on the first call that finds no override; the static's
    // initialisation is thread-safe.
    static const CompressBlocks fastest =
        cpuHasShaExtensions() ? compressWithShaExtensions : compressPortable;
    return fastest;
}

void setCompression(CompressBlocks implementation) noexcept {
    gChosenForTests.store(implementation, std::memory_order_relaxed);
}

}  // namespace sha1

void SHA1Transform(uint32_t state[5], const uint8_t block[kSHA1BlockLength]) {
    sha1::compression()(state, block, 1);
}

void SHA1Init(SHA1_CTX* context) {
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->state[4] = 0xC3D2E1F0u;
    // A zero count also marks the buffer as empty, so its bytes need no clearing.
    context->count[0] = context->count[1] = 0;
}

void SHA1Update(SHA1_CTX* context, const void* data, size_t length) {
    if (length == 0) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const sha1::CompressBlocks compress = sha1::compression();
    // The count is in bits: shifting by 3 gives bytes, and the low six bits of that are the fill
    // of the buffer.
    size_t used = (context->count[0] >> 3) & 63;

    // The bit length is 64 bits wide across two words; carry into the high
    // word, which also takes the bits of lengths above 2^29 bytes.
    uint64_t bits = (uint64_t(context->count[1]) << 32) | context->count[0];
    bits += uint64_t(length) << 3;
    context->count[0] = uint32_t(bits);
    context->count[1] = uint32_t(bits >> 32);

    // Completes a started block first. With 60 bytes held and 10 arriving, 4 fill the block, it is
    // compressed, and the other 6 end up at the buffer's start.
    if (used) {
        size_t take = kSHA1BlockLength - used;
        if (length < take) {
            std::memcpy(context->buffer + used, bytes, length);
            return;
        }
        std::memcpy(context->buffer + used, bytes, take);
        compress(context->state, context->buffer, 1);
        bytes += take;
        length -= take;
    }
    // Every whole block of the input in one call, straight from the caller's
    // bytes.
    const size_t blocks = length / kSHA1BlockLength;
    if (blocks) compress(context->state, bytes, blocks);
    bytes += blocks * kSHA1BlockLength;
    length -= blocks * kSHA1BlockLength;
    if (length) std::memcpy(context->buffer, bytes, length);
}

void SHA1Final(uint8_t digest[kSHA1DigestLength], SHA1_CTX* context) {
    uint8_t lengthBytes[8];
    // The length is saved before padding, because the SHA1Update calls below advance the count.
    storeBigEndian(lengthBytes, context->count[1]);
    storeBigEndian(lengthBytes + 4, context->count[0]);

    static const uint8_t kPad[kSHA1BlockLength] = {0x80};
    size_t used = (context->count[0] >> 3) & 63;
    // Padding stops 8 bytes short of a block's end, leaving room for the length. With 3 bytes held
    // it adds 53; with 60 it adds 60, running into a second block. The result lies between 1 and
    // 64, so kPad is long enough.
    size_t padLength = used < 56 ? 56 - used : 120 - used;
    SHA1Update(context, kPad, padLength);
    SHA1Update(context, lengthBytes, sizeof lengthBytes);

    for (int i = 0; i < 5; ++i) storeBigEndian(digest + 4 * i, context->state[i]);
    secureZero(context, sizeof *context);
}

void hmac_sha1(const void* text, size_t text_length, const void* key, size_t key_length,
               uint8_t digest[kSHA1DigestLength]) {
    uint8_t keyBlock[kSHA1BlockLength] = {};
    SHA1_CTX context;
    // A longer key is replaced by its 20-byte digest; a key of exactly 64 bytes is used as it is.
    // Either way the rest of keyBlock stays zero.
    if (key_length > kSHA1BlockLength) {
        SHA1Init(&context);
        SHA1Update(&context, key, key_length);
        SHA1Final(keyBlock, &context);
    } else if (key_length) {
        std::memcpy(keyBlock, key, key_length);
    }

    uint8_t pad[kSHA1BlockLength];
    for (size_t i = 0; i < kSHA1BlockLength; ++i) pad[i] = keyBlock[i] ^ 0x36;
    uint8_t inner[kSHA1DigestLength];
    SHA1Init(&context);
    SHA1Update(&context, pad, kSHA1BlockLength);
    SHA1Update(&context, text, text_length);
    SHA1Final(inner, &context);

    // `pad` can be reused since the inner hash has already absorbed it, but keyBlock must stay
    // unchanged until here.
    for (size_t i = 0; i < kSHA1BlockLength; ++i) pad[i] = keyBlock[i] ^ 0x5C;
    SHA1Init(&context);
    SHA1Update(&context, pad, kSHA1BlockLength);
    SHA1Update(&context, inner, kSHA1DigestLength);
    SHA1Final(digest, &context);

    // `context` is not listed because SHA1Final has already wiped it.
    secureZero(keyBlock, sizeof keyBlock);
    secureZero(pad, sizeof pad);
    secureZero(inner, sizeof inner);
}
