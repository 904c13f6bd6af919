#pragma once
// UTF-8 helpers for editing text: code point boundaries, counts in code
// points and UTF-16 units, and cleaning of untrusted bytes. Offsets are
// byte offsets. Plain functions; any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace ui::utf8 {

// `text` with every malformed or overlong sequence, surrogate and value
// beyond U+10FFFF replaced by U+FFFD.
std::string sanitize(std::string_view text);
// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool isValid(std::string_view text);
// The code point starting at byte `offset` (< text.size()) and, in
// `length`, its bytes; U+FFFD and 1 for a malformed sequence.
char32_t codePointAt(std::string_view text, size_t offset, size_t* length);
// The boundary before / after the code point at `offset` (clamped to the text).
size_t previousBoundary(std::string_view text, size_t offset);
size_t nextBoundary(std::string_view text, size_t offset);
// The longest prefix of at most `maxBytes` bytes that ends on a boundary.
size_t fittingPrefix(std::string_view text, size_t maxBytes);
size_t codePointCount(std::string_view text);
// UTF-16 code units: two for each code point above U+FFFF. Valid UTF-8 only.
size_t utf16Length(std::string_view text);
// The longest prefix of at most `maxUnits` UTF-16 units that ends on a
// boundary, in bytes. Valid UTF-8 only.
size_t fittingUnits(std::string_view text, size_t maxUnits);
// The byte offset where code point `index` starts (the text's size past the end).
size_t offsetOfCodePoint(std::string_view text, size_t index);

}  // namespace ui::utf8
