#pragma once
// Base64 encoder of the request signatures: the standard alphabet with "="
// padding, lines of 72 characters separated by CR LF. The output is written
// into the caller's buffer and is not NUL-terminated.
#include <cstddef>
#include <cstdint>

extern const char kBase64EncodeTable[65];

// Encoded size of `length` bytes, line breaks included. Answers SIZE_MAX when
// the size does not fit in size_t (no buffer can then be large enough).
size_t EstimateBas64EncodedDataSize(size_t length);

// Encodes `length` bytes into `output`. `output_length` gives the capacity; when
// it is below the estimate, nothing is written and false is returned; on success
// it is set to the estimate (the bytes written) and true is returned.
bool Base64EncodeData(const void* bytes, size_t length, char* output, size_t* output_length);
