#pragma once
// Test support: a gzip body (Content-Encoding: gzip) that decodes to
// `decodedBytes` zero bytes, built in pieces so the decoded size is never
// held in memory: a few kilobytes on the wire for megabytes once decoded.
// Header-only (zlib); only tests include it.
#include <zlib.h>

#include <string>

#include "platform/core/Exception.h"

inline std::string gzippedZeros(size_t decodedBytes) {
    z_stream stream{};
    // 15 + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw core::Exception("gzippedZeros", "zlib could not start");
    static const unsigned char zeros[1 << 16] = {};
    unsigned char out[1 << 16];
    std::string body;
    size_t left = decodedBytes;
    int flush = Z_NO_FLUSH;
    do {
        const size_t piece = left < sizeof zeros ? left : sizeof zeros;
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = const_cast<unsigned char*>(zeros);
        stream.avail_in = static_cast<uInt>(piece);
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            body.append(reinterpret_cast<const char*>(out), sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return body;
}
