#pragma once
// Base64 decoding (the standard alphabet: A–Z, a–z, 0–9, '+', '/'), used for
// data embedded in text files (particle textures, tile-map layers).
#include <cstdint>

// Decodes `inLength` bytes of `in` into a new buffer at *out (malloc'd; the
// caller frees it) and returns the number of bytes written. Characters outside
// the alphabet (line breaks, blanks) are skipped; the first '=' ends the
// input. At the end, with or without '=' padding, two pending characters give
// one byte and three give two; a single pending character is an error. On
// error, and when nothing was decoded, returns 0 with *out = NULL.
int32_t base64Decode(const unsigned char* in, uint32_t inLength, unsigned char** out);
