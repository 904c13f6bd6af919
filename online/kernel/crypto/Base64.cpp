#include "online/kernel/crypto/Base64.h"

#include <cstdint>

const char kBase64EncodeTable[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {
constexpr size_t kLineLength = 72;               // characters on a full line
constexpr size_t kLineStride = kLineLength + 2;  // and its CR LF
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
    size_t out = 0;
    size_t column = 0;  // characters on the current line
    for (size_t i = 0; i < length; i += 3) {
        size_t left = length - i;
        uint32_t group = uint32_t(in[i]) << 16;
        if (left > 1) group |= uint32_t(in[i + 1]) << 8;
        if (left > 2) group |= in[i + 2];
        output[out++] = kBase64EncodeTable[(group >> 18) & 63];
        output[out++] = kBase64EncodeTable[(group >> 12) & 63];
        output[out++] = left > 1 ? kBase64EncodeTable[(group >> 6) & 63] : '=';
        output[out++] = left > 2 ? kBase64EncodeTable[group & 63] : '=';
        column += 4;
        if (column == kLineLength) {
            output[out++] = '\r';
            output[out++] = '\n';
            column = 0;
        }
    }
    *output_length = needed;
    return true;
}
