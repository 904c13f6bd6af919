#pragma once
// Code points written as UTF-8, for every layer that builds text from code
// points (the text decoders, drawing, the web view's words). Pure; any thread.
#include <string>

namespace core {

// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF as U+FFFD.
void appendUtf8(char32_t codePoint, std::string& out);

}  // namespace core
