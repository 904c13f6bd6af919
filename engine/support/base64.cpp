/*
 * Decodes Base64 text in one pass. A table built at compile time turns each byte into its six-bit
 * value, and the loop shifts these values into an accumulator that yields three bytes for every
 * four characters. What is left over at the end decides the last bytes or the error.
 */
#include "engine/support/base64.h"

#include <cstdlib>

#include "platform/core/Log.h"

namespace {

constexpr const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct ReverseTable {
    int8_t value[256];
    constexpr ReverseTable() : value() {
        // -1 marks bytes outside the alphabet, which the decoder skips.
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    }
};
constexpr ReverseTable kReverse;

}  // namespace

int32_t base64Decode(const unsigned char* in, uint32_t inLength, unsigned char** out) {
    *out = nullptr;
    if (!in || inLength == 0) return 0;
    // Integer arithmetic: room for every complete group plus a partial one.
    const size_t capacity = size_t(inLength) / 4 * 3 + 3;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) return 0;

    size_t written = 0;
    uint32_t bits = 0;
    int pending = 0;
    for (uint32_t i = 0; i < inLength && in[i] != '='; ++i) {  // the first '=' ends the input
        const int v = kReverse.value[in[i]];
        if (v < 0) continue;
        bits = (bits << 6) | uint32_t(v);
        if (++pending == 4) {
            // "TWFu" gives 19, 22, 5, 46, which pack into 0x4D616E, written as "Man".
            buffer[written++] = uint8_t(bits >> 16);
            buffer[written++] = uint8_t(bits >> 8);
            buffer[written++] = uint8_t(bits);
            bits = 0;
            pending = 0;
        }
    }
    // The last group, padded or not: two characters give one byte, three two.
    bool error = false;
    if (pending == 2) {
        // Two characters carry 12 bits and the low 4 are filler: "TQ" gives 1232, and 1232 >> 4 is
        // 77, 'M'.
        buffer[written++] = uint8_t(bits >> 4);
    } else if (pending == 3) {
        // Three characters carry 18 bits, of which the low 2 are dropped.
        buffer[written++] = uint8_t(bits >> 10);
        buffer[written++] = uint8_t(bits >> 2);
    } else if (pending == 1) {
        core::log("base64Decode: encoding incomplete: at least 2 bits missing");
        error = true;
    }
    if (error || written == 0) {
        if (error) core::log("Base64Utils: error decoding");
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return int32_t(written);
}
