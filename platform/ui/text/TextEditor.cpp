/*
 * Edits a text on behalf of a host view, keeping the committed bytes in text_ apart from the IME's
 * composition in marked_; displayText() joins the two at the caret. The user's changes meet in
 * replace(), which asks the host, alters text_, collapses the selection and then tells the host,
 * while setText() skips that exchange. While marked_ is not empty, the user's caret moves,
 * deletions, pastes and presses are ignored, so the place of the composition holds still.
 */
#include "platform/ui/text/TextEditor.h"

#include <algorithm>

#include "platform/ui/text/Utf8Text.h"

namespace ui {

void TextEditor::setText(const std::string& text) {
    std::string clean = editing::clean(text, multiline_);
    clean.resize(utf8::fittingPrefix(clean, maxBytes_));
    if (maxUnits_ != 0) clean.resize(utf8::fittingUnits(clean, maxUnits_));
    text_ = std::move(clean);
    selection_ = editing::Selection::at(text_.size());
    marked_.clear();
}

void TextEditor::setSelection(size_t anchor, size_t caret) {
    // Steps to the next boundary and back: offset 1 inside a two-byte character goes to 2, then to
    // 0. The end has no next boundary, so it is returned as it is.
    const auto onBoundary = [&](size_t offset) {
        offset = std::min(offset, text_.size());
        return offset == text_.size() ? offset
                                      : utf8::previousBoundary(text_, utf8::nextBoundary(text_, offset));
    };
    selection_ = {onBoundary(anchor), onBoundary(caret)};
    host_.selectionDidChange();
}

void TextEditor::selectAll() {
    if (!marked_.empty()) return;
    setSelection(0, text_.size());
}

std::string TextEditor::selectedText() const {
    if (secure_) return {};
    return text_.substr(selection_.from(), selection_.to() - selection_.from());
}

std::string TextEditor::displayText() const {
    const std::string_view text(text_);
    const std::string_view before = text.substr(0, selection_.caret), after = text.substr(selection_.caret);
    if (!secure_) return std::string(before) + marked_ + std::string(after);
    return editing::bullets(before) + marked_ + editing::bullets(after);
}

size_t TextEditor::caretInDisplay() const {
    // Counting the plain text serves secure entry too, as a bullet stands for one code point.
    return utf8::codePointCount(std::string_view(text_).substr(0, selection_.caret)) +
           utf8::codePointCount(marked_);
}

void TextEditor::endEditing() {
    dragging_ = false;
    marked_.clear();
    selection_ = editing::Selection::at(selection_.caret);
}

bool TextEditor::replace(size_t from, size_t to, const std::string& replacement) {
    const auto change = editing::prepare(text_, from, to, replacement, maxBytes_, multiline_, maxUnits_);
    if (!change) return false;
    if (!host_.shouldChangeText(change->range, change->text)) return false;
    // The caret is put in place before the host is told, so its handler sees a selection that fits
    // the new text.
    selection_ = editing::Selection::at(editing::apply(text_, *change));
    host_.textDidChange();
    return true;
}

void TextEditor::insertText(const std::string& text) {
    const bool hadMarked = !marked_.empty();
    marked_.clear();
    // A refused change brings no textDidChange(), yet the composition has just gone from the
    // display, so the host is told here.
    if (!replace(selection_.from(), selection_.to(), text) && hadMarked) host_.selectionDidChange();
}

void TextEditor::paste(const std::string& text) {
    if (!marked_.empty()) return;
    replace(selection_.from(), selection_.to(), text);
}

void TextEditor::setMarkedText(const std::string& text) {
    // If the host keeps the selected text, no composition starts. An empty composition skips the
    // deletion and leaves the selection alone.
    if (!text.empty() && !selection_.empty() && !replace(selection_.from(), selection_.to(), "")) return;
    marked_ = editing::clean(text, multiline_);
    // The inner min keeps the unsigned subtraction from wrapping. With 6 bytes left, three 3-byte
    // characters are cut to two.
    marked_.resize(utf8::fittingPrefix(marked_, maxBytes_ - std::min(maxBytes_, text_.size())));
    host_.selectionDidChange();
}

void TextEditor::deleteAtCaret(bool forward, bool byWord) {
    if (!marked_.empty()) return;  // the IME edits its own composition
    const editing::Selection gone = secure_ && byWord && selection_.empty()
                                        ? (forward ? editing::Selection{selection_.caret, text_.size()}
                                                   : editing::Selection{0, selection_.caret})
                                        : editing::deletion(text_, selection_, forward, byWord);
    if (!gone.empty()) replace(gone.from(), gone.to(), "");
}

bool TextEditor::moveCaret(gl::Key key, uint16_t mods) {
    if (!marked_.empty()) return false;
    // Only the key changes; the modifiers are passed on, so Shift is still seen.
    if (secure_ && (mods & gl::KeyMod::Ctrl) && (key == gl::Key::Left || key == gl::Key::Right))
        key = key == gl::Key::Left ? gl::Key::Home : gl::Key::End;
    const auto moved = editing::selectionAfterKey(text_, selection_, key, mods);
    if (!moved) return false;
    setSelection(moved->anchor, moved->caret);
    return true;
}

void TextEditor::press(size_t offset, int presses) {
    if (!marked_.empty()) return;
    // A drag after a double or triple press leaves the selected word or unit as it is.
    dragging_ = presses == 1;
    if (presses == 1) {
        setSelection(offset, offset);
    } else if (presses == 2 && !secure_) {
        const editing::Selection word = editing::wordAt(text_, offset);
        setSelection(word.anchor, word.caret);
    } else if (presses == 2) {
        selectAll();
    } else {
        const editing::Selection unit = host_.largerUnitAt(offset);
        setSelection(unit.anchor, unit.caret);
    }
}

void TextEditor::dragTo(size_t offset) {
    if (dragging_ && marked_.empty()) setSelection(selection_.anchor, offset);
}

}  // namespace ui
