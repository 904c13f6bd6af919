#pragma once
// Inflating gzip or zlib data held in memory (the header kind is detected).
#include <cstddef>
#include <cstdint>

// The largest output inflateMemory produces; a stream that would inflate to
// more fails with Z_MEM_ERROR instead of exhausting memory.
inline constexpr size_t kInflateMemoryLimit = size_t(512) << 20;

// Inflates into a new buffer at *out (malloc'd; the caller frees it) and
// returns its length (an empty stream gives 0 and NULL). On any failure (bad data, a truncated stream, no
// memory, more than kInflateMemoryLimit bytes) returns 0 with *out = NULL.
uint32_t inflateMemory(const unsigned char* in, uint32_t inLength, unsigned char** out);

// The same, answering zlib's result code (Z_OK on success, Z_DATA_ERROR for
// bad data or a preset dictionary, Z_BUF_ERROR for a stream that ends early,
// Z_MEM_ERROR) and the length through *outLength.
int inflateMemoryWithResult(const unsigned char* in, uint32_t inLength, unsigned char** out,
                            uint32_t* outLength);
