#pragma once
// The parser's input converters: they append UTF-8 to `out` and stop at the
// first invalid or incomplete sequence, answering BIS_ERR_ENCODING with
// `*converted` set to the number of input bytes taken; 0 when all were taken.
#include <cstddef>
#include <cstdint>
#include <string>

using XMLConverter = int (*)(const uint8_t* in, size_t length, std::string& out, size_t* converted);

// ISO-8859-1 (and US-ASCII, converted the same way): bytes of 128 and above
// become two bytes.
int Latin1ToUtf8(const uint8_t* in, size_t length, std::string& out, size_t* converted);
// Copies well-formed UTF-8 (sequences of 2 to 6 bytes, no overlong forms).
int Utf8ToUtf8(const uint8_t* in, size_t length, std::string& out, size_t* converted);
// The number of leading bytes that Utf8ToUtf8 would take: the input up to
// its first invalid or incomplete sequence.
size_t Utf8ValidPrefix(const uint8_t* in, size_t length);

// Selects the converter for an encoding name (compared without letter
// case): "UTF-8", "ISO-8859-1" and "US-ASCII"; null for any other.
XMLConverter XMLConverterForName(const char* name);
