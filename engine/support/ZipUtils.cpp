/*
 * Inflates a compressed stream into one malloc'd buffer that doubles whenever the output fills it.
 * A single z_stream carries the input and output positions from pass to pass, so each inflate call
 * resumes where the last one stopped. Once the loop starts, success and failure both leave through
 * the code below it, which ends the stream and then hands over or frees the buffer.
 */
#include "engine/support/ZipUtils.h"

#include <zlib.h>

#include <cstdlib>

namespace {

constexpr size_t kInitialBuffer = 256 * 1024;
constexpr int kAutoHeaderWindowBits = 15 + 32;  // gzip or zlib, detected

}  // namespace

int inflateMemoryWithResult(const unsigned char* in, uint32_t inLength, unsigned char** out,
                            uint32_t* outLength) {
    *out = nullptr;
    *outLength = 0;
    if (!in || inLength == 0) return Z_DATA_ERROR;
    size_t size = kInitialBuffer;
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    if (!buffer) return Z_MEM_ERROR;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inLength;
    stream.next_out = buffer;
    stream.avail_out = uInt(size);
    int err = inflateInit2(&stream, kAutoHeaderWindowBits);
    if (err != Z_OK) {
        std::free(buffer);
        return err;
    }
    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            err = Z_OK;
            break;
        }
        if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
        if (err != Z_OK && err != Z_BUF_ERROR) break;
        if (stream.avail_out > 0) {
            // Room left but no progress: the input ended before the stream.
            if (stream.avail_in == 0 || err == Z_BUF_ERROR) {
                err = Z_BUF_ERROR;
                break;
            }
            continue;
        }
        if (size * 2 > kInflateMemoryLimit) {
            err = Z_MEM_ERROR;
            break;
        }
        auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, size * 2));
        // A failed realloc leaves the old buffer allocated, and the shared exit frees it.
        if (!bigger) {
            err = Z_MEM_ERROR;
            break;
        }
        buffer = bigger;
        // The buffer may have moved, so the output position is rebuilt: growing from 256 KB to 512
        // KB, writing goes on at offset 256 KB with 256 KB free.
        stream.next_out = buffer + size;
        stream.avail_out = uInt(size);
        size *= 2;
    }
    const size_t produced = size - stream.avail_out;
    inflateEnd(&stream);
    if (err != Z_OK || produced == 0) {  // nothing inflated: no buffer
        std::free(buffer);
        return err;
    }
    *out = buffer;
    *outLength = uint32_t(produced);
    return Z_OK;
}

uint32_t inflateMemory(const unsigned char* in, uint32_t inLength, unsigned char** out) {
    uint32_t length = 0;
    return inflateMemoryWithResult(in, inLength, out, &length) == Z_OK ? length : 0;
}
