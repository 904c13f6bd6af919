#include "online/kernel/crypto/Base64.h"

#include <bit>
#include <cstdint>
#include <cstring>

// constexpr, so the pair table below is built from it at compile time.
constexpr char kBase64EncodeTable[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {
constexpr size_t kLineLength = 72;                  // characters on a full line
constexpr size_t kLineStride = kLineLength + 2;     // and its CR LF
constexpr size_t kLineBytes = kLineLength / 4 * 3;  // input bytes of a full line

// The two characters of every 12-bit value, as they lie in memory: three
// bytes are two look-ups and one four-byte store.
struct CharacterPairs {
    uint16_t pair[4096];
};
constexpr CharacterPairs makeCharacterPairs() {
    CharacterPairs pairs{};
    for (int value = 0; value < 4096; ++value) {
        const auto first = static_cast<uint8_t>(kBase64EncodeTable[value >> 6]);
        const auto second = static_cast<uint8_t>(kBase64EncodeTable[value & 63]);
        // The first character at the lower address, on either byte order.
        pairs.pair[value] = std::endian::native == std::endian::little ? uint16_t(first | second << 8)
                                                                       : uint16_t(first << 8 | second);
    }
    return pairs;
}
constexpr CharacterPairs kPairs = makeCharacterPairs();

// Writes the four characters of the three bytes at `in`; answers past them.
inline char* encodeGroup(const uint8_t* in, char* out) {
    const uint32_t group = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    const uint16_t chars[2] = {kPairs.pair[group >> 12], kPairs.pair[group & 0xfff]};
    std::memcpy(out, chars, 4);
    return out + 4;
}

// Writes the eight characters of the six bytes at `in` in one store.
inline char* encodeTwoGroups(const uint8_t* in, char* out) {
    const uint64_t bits = uint64_t(in[0]) << 40 | uint64_t(in[1]) << 32 | uint64_t(in[2]) << 24 |
                          uint64_t(in[3]) << 16 | uint64_t(in[4]) << 8 | in[5];
    const uint16_t chars[4] = {kPairs.pair[bits >> 36], kPairs.pair[(bits >> 24) & 0xfff],
                               kPairs.pair[(bits >> 12) & 0xfff], kPairs.pair[bits & 0xfff]};
    std::memcpy(out, chars, 8);
    return out + 8;
}
}  // namespace

size_t EstimateBas64EncodedDataSize(size_t length) {
    size_t groups = length / 3 + (length % 3 ? 1 : 0);
    if (groups > SIZE_MAX / 4) return SIZE_MAX;
    size_t v = groups * 4;
    size_t lines = v / kLineLength;
    if (lines > (SIZE_MAX - v % kLineLength) / kLineStride) return SIZE_MAX;
    return lines * kLineStride + v % kLineLength;
}

bool Base64EncodeData(const void* bytes, size_t length, char* output, size_t* output_length) {
    if (!output_length) return false;
    size_t needed = EstimateBas64EncodedDataSize(length);
    if (needed == SIZE_MAX || *output_length < needed) return false;
    if (needed && (!output || !bytes)) return false;

    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    const uint8_t* const end = in + length;
    char* out = output;
    // Full lines: 18 groups (9 pairs of them) and their CR LF, no test per group.
    for (; end - in >= static_cast<ptrdiff_t>(kLineBytes); in += kLineBytes) {
        for (size_t g = 0; g < kLineBytes; g += 6) out = encodeTwoGroups(in + g, out);
        *out++ = '\r';
        *out++ = '\n';
    }
    // The last, shorter line: its whole groups, then one padded group.
    for (; end - in >= 3; in += 3) out = encodeGroup(in, out);
    if (in != end) {
        const bool two = end - in == 2;
        const uint32_t group = uint32_t(in[0]) << 16 | (two ? uint32_t(in[1]) << 8 : 0);
        *out++ = kBase64EncodeTable[(group >> 18) & 63];
        *out++ = kBase64EncodeTable[(group >> 12) & 63];
        *out++ = two ? kBase64EncodeTable[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    // A last line that came out exactly full (a padded group can complete
    // it) ends with its CR LF too, as the estimate counts.
    if (static_cast<size_t>(out - output) < needed) {
        *out++ = '\r';
        *out++ = '\n';
    }
    *output_length = needed;
    return true;
}
