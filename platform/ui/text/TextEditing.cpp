/*
 * Works out what a key press, paste or deletion does to a UTF-8 string, in byte offsets. prepare()
 * leaves the text alone and describes the replacement, so a caller can put the UTF-16 range to its
 * delegate before apply() splices it in and answers the new caret. The range from deletion() can
 * go to prepare() with an empty replacement. No state is kept between calls.
 */
#include "platform/ui/text/TextEditing.h"

#include <algorithm>

#include "platform/gfx/WordBreaking.h"
#include "platform/ui/text/Utf8Text.h"

namespace ui::editing {

std::string clean(std::string_view text, bool multiline) {
    const std::string valid = utf8::sanitize(text);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        // Without the cast, bytes of multi-byte characters (0x80 and up) would be negative where
        // char is signed and be dropped as controls.
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        if (!control) {
            out.push_back(c);
        } else if (multiline && c == '\t') {
            out.push_back(c);
        } else if (multiline && (c == '\n' || c == '\r')) {
            // Skips the second half of a pair, so "a\r\nb" gives one line break, not two.
            if (c == '\r' && i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
            out.push_back('\n');
        }
    }
    return out;
}

std::optional<Change> prepare(const std::string& text, size_t from, size_t to, std::string_view replacement,
                              size_t maxBytes, bool multiline, size_t maxUnits) {
    from = std::min(from, text.size());
    // Needs the clamped `from`, as std::clamp requires its low bound not to exceed the high one; a
    // `to` before `from` gives an empty range.
    to = std::clamp(to, from, text.size());
    Change change{from, to, clean(replacement, multiline), {}};
    const size_t kept = text.size() - (to - from);
    // The replaced bytes count as free: 10 bytes with 4 replaced and a limit of 8 leave room for
    // 2. The test keeps the unsigned subtraction from wrapping when the kept text is already over
    // the limit.
    const size_t room = kept < maxBytes ? maxBytes - kept : 0;
    change.text.resize(utf8::fittingPrefix(change.text, room));
    if (maxUnits != 0) {
        const size_t keptUnits =
            utf8::utf16Length(text) - utf8::utf16Length(std::string_view(text).substr(from, to - from));
        change.text.resize(utf8::fittingUnits(change.text, keptUnits < maxUnits ? maxUnits - keptUnits : 0));
    }
    // An empty insertion over a non-empty range still goes through, since that is a deletion.
    if (change.text.empty() && from == to) return std::nullopt;
    // Measured on the text before the change: in "é😀x", bytes 2 to 6 become location 1, length 2.
    change.range = {utf8::utf16Length(std::string_view(text).substr(0, from)),
                    utf8::utf16Length(std::string_view(text).substr(from, to - from))};
    return change;
}

size_t apply(std::string& text, const Change& change) {
    const size_t from = std::min(change.from, text.size());
    const size_t to = std::clamp(change.to, from, text.size());
    text.replace(from, to - from, change.text);
    return from + change.text.size();
}

size_t previousWordBoundary(std::string_view text, size_t offset) {
    return gfx::previousWordStart(text, std::min(offset, text.size()));
}

size_t nextWordBoundary(std::string_view text, size_t offset) {
    return gfx::nextWordEnd(text, std::min(offset, text.size()));
}

Selection wordAt(std::string_view text, size_t offset) {
    const gfx::WordSpan span = gfx::wordSpanAt(text, std::min(offset, text.size()));
    return {span.begin, span.end};
}

std::optional<Selection> selectionAfterKey(std::string_view text, Selection selection, gl::Key key,
                                           uint16_t mods) {
    const bool extend = (mods & gl::KeyMod::Shift) != 0, byWord = (mods & gl::KeyMod::Ctrl) != 0;
    size_t caret = selection.caret;
    switch (key) {
        case gl::Key::Left:
            // With anchor 2 and caret 5, plain Left lands on 2, not 4; with Ctrl the move starts
            // from the caret instead.
            if (!extend && !selection.empty() && !byWord) return Selection::at(selection.from());
            caret = byWord ? previousWordBoundary(text, caret) : utf8::previousBoundary(text, caret);
            break;
        case gl::Key::Right:
            if (!extend && !selection.empty() && !byWord) return Selection::at(selection.to());
            caret = byWord ? nextWordBoundary(text, caret) : utf8::nextBoundary(text, caret);
            break;
        case gl::Key::Home:
            caret = 0;
            break;
        case gl::Key::End:
            caret = text.size();
            break;
        default:
            return std::nullopt;
    }
    return extend ? Selection{selection.anchor, caret} : Selection::at(caret);
}

Selection deletion(std::string_view text, Selection selection, bool forward, bool byWord) {
    if (!selection.empty()) return {selection.from(), selection.to()};
    const size_t caret = std::min(selection.caret, text.size());
    if (forward) return {caret, byWord ? nextWordBoundary(text, caret) : utf8::nextBoundary(text, caret)};
    return {byWord ? previousWordBoundary(text, caret) : utf8::previousBoundary(text, caret), caret};
}

std::string bullets(std::string_view text) {
    static constexpr std::string_view kBullet = "\xE2\x80\xA2";
    std::string out;
    // Each bullet takes three bytes, so offsets into the original text don't fit the result.
    for (size_t i = utf8::codePointCount(text); i > 0; --i) out += kBullet;
    return out;
}

}  // namespace ui::editing
