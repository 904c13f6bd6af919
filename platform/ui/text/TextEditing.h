#pragma once
// The editing steps text fields and text views share: cleaning and capping
// a replacement, the UTF-16 range the delegate is asked about, caret moves
// by key, and what secure entry shows. Plain functions on UTF-8 strings
// with byte offsets on code point boundaries; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// A prepared replacement of bytes [from, to) by `text` (cleaned and capped).
struct Change {
    size_t from = 0;
    size_t to = 0;
    std::string text;
    TextRange range;  // what the delegate is asked about
};

// Replaces invalid UTF-8 by U+FFFD and, unless `multiline`, drops line
// breaks; "\r\n" and "\r" become "\n" otherwise.
std::string clean(std::string_view text, bool multiline);
// The change that puts `replacement` in place of [from, to) of `text`,
// keeping the text within `maxBytes` (the insertion is cut at a code point);
// nullopt when it would change nothing.
std::optional<Change> prepare(const std::string& text, size_t from, size_t to, std::string_view replacement,
                              size_t maxBytes, bool multiline);
// Applies `change` (its offsets clamped to the text, which a delegate may
// have changed meanwhile); answers the caret after the inserted text.
size_t apply(std::string& text, const Change& change);
// The caret after Left, Right, Home or End; nullopt for other keys.
std::optional<size_t> caretAfterKey(const std::string& text, size_t caret, gl::Key key);
// One bullet per code point of `text`.
std::string bullets(std::string_view text);

}  // namespace editing
}  // namespace ui
