#pragma once
// The editing a text field and a text view share: the text, the IME's
// marked text and the selection, and every change a user makes to them —
// typing and pasting over the selection, Backspace and Delete (by word
// too), caret moves with Shift extending, select all, the selected text,
// and presses (one places the caret and a drag from it selects, two select
// a word, three the host's larger unit: a field's whole text, a text
// view's line). Each change of the text is asked of the host (its
// delegate) first, then told. The host owns the geometry: which offset a
// point is, and where lines go. Byte offsets on code point boundaries.
// Threads: main thread only, as its hosts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gl/InputEvent.h"
#include "platform/ui/text/TextEditing.h"

namespace ui {

class TextEditor {
public:
    // What the editor asks of the view that holds it.
    class Host {
    public:
        // True when the delegate lets `range` become `text`.
        virtual bool shouldChangeText(TextRange range, const std::string& text) = 0;
        // After the text changed (the caret after the inserted text).
        virtual void textDidChange() = 0;
        // After the selection or the marked text changed.
        virtual void selectionDidChange() = 0;
        // What a third press selects around `offset`.
        virtual editing::Selection largerUnitAt(size_t offset) const = 0;

    protected:
        ~Host() = default;
    };

    // `maxUnits` 0: no cap but `maxBytes`.
    TextEditor(Host& host, size_t maxBytes, bool multiline)
        : host_(host), maxBytes_(maxBytes), multiline_(multiline) {}

    const std::string& text() const { return text_; }
    const std::string& marked() const { return marked_; }
    editing::Selection selection() const { return selection_; }
    size_t caret() const { return selection_.caret; }
    bool secure() const { return secure_; }
    void setSecure(bool secure) { secure_ = secure; }
    size_t maxUnits() const { return maxUnits_; }
    void setMaxUnits(size_t units) { maxUnits_ = units; }

    // Replaces the text (nothing asked), cleaned and capped as typed text
    // is; the caret goes to the end and the marked text is dropped.
    void setText(const std::string& text);
    // Selects from `anchor` to `caret`, each onto the boundary at or before it.
    void setSelection(size_t anchor, size_t caret);
    void selectAll();
    // What copy and cut take: nothing for secure entry.
    std::string selectedText() const;
    // What shows: the text (bullets when secure) with the marked text at the caret.
    std::string displayText() const;
    // The caret's code point in displayText(), after the marked text.
    size_t caretInDisplay() const;
    // Ends editing: the marked text goes, the selection collapses to the caret.
    void endEditing();

    // Replaces bytes [from, to) when the host agrees; answers whether it did.
    bool replace(size_t from, size_t to, const std::string& replacement);
    // Typed or pasted text over the selection (typed text ends the marked text).
    void insertText(const std::string& text);
    void paste(const std::string& text);
    // The IME's composition, which starts in place of the selection.
    void setMarkedText(const std::string& text);
    // Backspace (`forward` false) or Delete, by word or not: the selection
    // when there is one. A secure text's words are not shown, so a word
    // deletion takes all before or after the caret.
    void deleteAtCaret(bool forward, bool byWord);
    // Left, Right, Home or End (the whole text's ends) as editing::selectionAfterKey
    // says; a secure text moves by word to its ends. False for other keys.
    bool moveCaret(gl::Key key, uint16_t mods);

    // A press at `offset`, the `presses`-th in a row: one places the caret
    // and starts a drag, two select the word (a secure text's whole), three
    // the host's larger unit.
    void press(size_t offset, int presses);
    // The press's drag reached `offset`: the caret end of the selection goes there.
    void dragTo(size_t offset);
    // The press ended.
    void release() { dragging_ = false; }

private:
    Host& host_;
    const size_t maxBytes_;
    const bool multiline_;
    size_t maxUnits_ = 0;
    bool secure_ = false;
    bool dragging_ = false;
    std::string text_;
    std::string marked_;
    editing::Selection selection_;
};

}  // namespace ui
