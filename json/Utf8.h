#pragma once
// UTF-8 helpers shared by the JSON reader and writer.
#include <cstddef>
#include <cstdint>
#include <string>

namespace json {

// Length (2 to 4) of the well-formed multi-byte UTF-8 sequence at p (p <
// end), or 0: no overlong forms, no encoded surrogates, nothing beyond
// U+10FFFF. ASCII bytes also give 0.
size_t utf8SequenceLength(const uint8_t* p, const uint8_t* end) noexcept;
// True when [p, end) is well-formed UTF-8.
bool isValidUtf8(const uint8_t* p, const uint8_t* end) noexcept;
// Appends code point c (at most U+10FFFF, not a surrogate) as UTF-8.
void appendUtf8(std::string& out, uint32_t c);

}  // namespace json
