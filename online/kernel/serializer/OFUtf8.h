#pragma once
// Small UTF-8 helpers shared by the kernel's text conversions.
// Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

// The code point starting at `text[i]`, with `i` moved past it; nullopt
// (i moved on) for a malformed, overlong, surrogate or out-of-range sequence.
std::optional<char32_t> OFNextUtf8CodePoint(std::string_view text, size_t& i);
// True when the whole text is well-formed UTF-8.
bool OFIsValidUtf8(std::string_view text);
void OFAppendUtf8(std::string& out, char32_t codePoint);
