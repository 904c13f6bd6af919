#pragma once
// Words as Unicode's word boundaries give them (ICU's word break iterator):
// Thai, Lao, Khmer and Burmese words and Chinese and Japanese ones from
// ICU's dictionaries, "«Bonjour»" a word between two marks, "don't" and
// "3.5" one word each. Text editing takes its double-click word and its
// Ctrl+arrow moves from here. On UTF-8 text with byte offsets on code point
// boundaries; any thread (each its own iterator, made on first use).
#include <cstddef>
#include <string_view>

namespace gfx {

// A piece of text between two word boundaries, [begin, end) in bytes, and
// whether it is a word (letters, digits, ideographs, kana) or what lies
// between words (blanks, punctuation, symbols).
struct WordSpan {
    size_t begin = 0, end = 0;
    bool isWord = false;
};

// The piece that holds the character at byte `offset` (the last piece when
// `offset` is the text's end); an empty span for empty text.
WordSpan wordSpanAt(std::string_view text, size_t offset);

// The end of the first word that ends after `offset`; the text's end when
// none does.
size_t nextWordEnd(std::string_view text, size_t offset);

// The start of the last word that starts before `offset`; 0 when none does.
size_t previousWordStart(std::string_view text, size_t offset);

}  // namespace gfx
