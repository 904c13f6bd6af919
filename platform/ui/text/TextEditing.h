#pragma once
// The editing steps text fields and text views share: cleaning and capping
// a replacement, the UTF-16 range the delegate is asked about, the
// selection and its moves by key and by word, what a deletion removes, and
// what secure entry shows. Plain functions on UTF-8 strings
// with byte offsets on code point boundaries; any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gl/InputEvent.h"
#include "platform/ui/text/TextInput.h"

namespace ui {

// A range of text in UTF-16 code units.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

namespace editing {

// The font size text fields and text views start with, and their caret's width.
inline constexpr float kDefaultFontSize = 12;
inline constexpr float kCaretWidth = 2;
// Behind selected text.
inline constexpr gfx::Color kSelectionColor{0.71f, 0.84f, 1.0f, 1};

// The selected bytes [from(), to()): the caret and the anchor a Shift key
// or a drag extends it from; equal, nothing is selected.
struct Selection {
    size_t anchor = 0;
    size_t caret = 0;
    size_t from() const { return anchor < caret ? anchor : caret; }
    size_t to() const { return anchor < caret ? caret : anchor; }
    bool empty() const { return anchor == caret; }
    static Selection at(size_t offset) { return {offset, offset}; }
    friend bool operator==(const Selection&, const Selection&) = default;
};

// A prepared replacement of bytes [from, to) by `text` (cleaned and capped).
struct Change {
    size_t from = 0;
    size_t to = 0;
    std::string text;
    TextRange range;  // what the delegate is asked about
};

// Replaces invalid UTF-8 by U+FFFD and drops the control characters
// (U+0000 to U+001F and U+007F) a desktop entry drops: all of them unless
// `multiline`, which keeps tabs and line breaks ("\r\n" and "\r" become
// "\n").
std::string clean(std::string_view text, bool multiline);
// The change that puts `replacement` in place of [from, to) of `text`,
// keeping the text within `maxBytes` and, when `maxUnits` is not 0, within
// that many UTF-16 units (the insertion is cut at a code point); nullopt
// when it would change nothing (a full text refuses what is typed).
std::optional<Change> prepare(const std::string& text, size_t from, size_t to, std::string_view replacement,
                              size_t maxBytes, bool multiline, size_t maxUnits = 0);
// Applies `change` (its offsets clamped to the text, which a delegate may
// have changed meanwhile); answers the caret after the inserted text.
size_t apply(std::string& text, const Change& change);
// Word moves, by Unicode's word boundaries (gfx/WordBreaking.h: a Thai or
// Chinese line is several words, "«Bonjour»" a word between two marks):
// the start of the word before `offset` (blanks and punctuation before it
// skipped), the end of the word after it.
size_t previousWordBoundary(std::string_view text, size_t offset);
size_t nextWordBoundary(std::string_view text, size_t offset);
// The word around `offset` (the word, or the run of blanks or punctuation,
// the character at the offset belongs to; at the end, the one before):
// what a double click selects.
Selection wordAt(std::string_view text, size_t offset);
// The selection after Left, Right, Home or End with the key's modifiers:
// Ctrl moves Left and Right by word, Shift moves the caret and keeps the
// anchor; without Shift, Left and Right over a selection stop at its start
// and end. nullopt for other keys.
std::optional<Selection> selectionAfterKey(std::string_view text, Selection selection, gl::Key key,
                                           uint16_t mods);
// What Backspace (`forward` false) or Delete removes: the selection when
// there is one, else the code point (or, `byWord`, up to the word
// boundary) before or after the caret. Empty (from == to) when nothing.
Selection deletion(std::string_view text, Selection selection, bool forward, bool byWord);
// One bullet per code point of `text`.
std::string bullets(std::string_view text);

}  // namespace editing
}  // namespace ui
