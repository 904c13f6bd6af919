#pragma once
// A single-line text editor: UTF-8 text with a caret and a selection, the
// IME's marked text shown underlined at the caret until committed, copy,
// cut and paste, a placeholder shown while empty, font, colour, alignment
// and a border (none or rounded).
//
// Editing: a press makes the field first responder (when enabled and the
// delegate agrees) and puts the caret at the character boundary nearest to
// it; a drag selects from there, a double press selects the word, a triple
// one the whole text. Typed text (replacing the selection), Backspace and
// Delete, the caret keys with Shift and Ctrl, Return, and Ctrl+A/C/X/V then
// come through TextInput. The selection shows as a highlight behind the
// text while editing. Every change of the text by the user asks the
// delegate's shouldChangeCharactersInRange first, with the range in UTF-16
// units (as the platform counts), and sends EditingChanged after it. Line
// breaks are dropped (the field has one line), invalid UTF-8 becomes
// U+FFFD, and the text never exceeds kMaxBytes, nor maxLength() UTF-16
// units when set: an insertion is cut at a code point to fit, and a full
// field refuses what is typed.
//
// A text longer than the field scrolls sideways while editing so the caret
// always shows (typing, the caret keys, Home and End, a selection, a press
// or a drag), moving no more than it must; not editing, it shows from its
// start.
//
// Secure entry shows one bullet per code point; the text itself never
// appears in description(), a dump or a log.
//
// The delegate is held weakly. Threads: main thread only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/text/TextEditing.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class TextField;

enum class TextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
class TextFieldDelegate {
public:
    virtual bool textFieldShouldBeginEditing(TextField* /*field*/) { return true; }
    virtual void textFieldDidBeginEditing(TextField* /*field*/) {}
    virtual bool textFieldShouldEndEditing(TextField* /*field*/) { return true; }
    virtual void textFieldDidEndEditing(TextField* /*field*/) {}
    virtual bool shouldChangeCharactersInRange(TextField* /*field*/, TextRange /*range*/,
                                               const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField* /*field*/) { return true; }

protected:
    ~TextFieldDelegate() = default;
};

class TextField : public Control, public TextInput {
public:
    static constexpr size_t kMaxBytes = 64 * 1024;

    static core::Ref<TextField> textFieldWithFrame(const gfx::Rect& frame);
    // Empty, the 12-point system font, black, left aligned, no border.
    bool initWithFrame(const gfx::Rect& frame) override;

    const std::string& text() const { return editor_.text(); }
    // Replaces the text (no delegate call), capped and cleaned as typed
    // text is; the caret goes to the end (nothing selected) and any marked
    // text is dropped.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    gfx::SystemFont* font() const { return font_.get(); }
    void setFont(gfx::SystemFont* font);
    // Null draws black.
    const std::optional<Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<Color> color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    bool isSecureTextEntry() const override { return editor_.secure(); }
    void setSecureTextEntry(bool secure);
    // Stored for the keyboard (its return key's label); the rest change nothing here.
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }

    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    TextFieldDelegate* delegate() const { return delegate_.get(); }

    // The most UTF-16 units the text takes (0: no cap but kMaxBytes). A
    // longer text already there is cut to it.
    size_t maxLength() const { return editor_.maxUnits(); }
    void setMaxLength(size_t units);

    bool isEditing() const { return editing_; }
    // The caret as a byte offset into text(), on a code point boundary.
    size_t caretPosition() const { return editor_.caret(); }
    // Puts the caret at `offset` (onto the boundary at or before it),
    // selecting nothing.
    void setCaretPosition(size_t offset);
    // The selected bytes of text(), anchored where the selection began.
    editing::Selection selection() const { return editor_.selection(); }
    // Selects from `anchor` to `caret` (each onto the boundary at or before it).
    void setSelection(size_t anchor, size_t caret);
    // The caret offset a press at `point` (the field's coordinates) puts:
    // the character boundary whose caret stands nearest across.
    size_t offsetAtPoint(gfx::Point point) const;
    const std::string& markedText() const { return editor_.marked(); }
    // What shows: the text (bullets when secure) with the marked text at
    // the caret.
    std::string displayText() const;
    // The number of code points of the text.
    size_t characterCount() const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // TextInput
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, int start, int length) override;
    void deleteBackward() override;
    void deleteForward() override;
    void deleteWordBackward() override;
    void deleteWordForward() override;
    void moveCaret(gl::Key key, uint16_t mods) override;
    void selectAll() override;
    std::string selectedText() const override;
    void insertReturn() override;
    void paste(const std::string& text) override;
    gfx::Rect caretRect() const override;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    // While editing, a drag that starts in the field selects its text.
    bool keepsDrags() const override { return editing_; }
    void drawRect(const gfx::Rect& rect) override;
    std::string description() const override;
    // The text, or "secure len=N" (code points) for secure entry.
    void describeForDump(DumpInfo& info) const override;

protected:
    TextField() : host_(*this), editor_(host_, kMaxBytes, false) {}

private:
    // True when the delegate lets `range` become `text` (the field kept
    // alive while it answers).
    bool delegateAllowsChange(TextRange range, const std::string& text);
    // The editor's host: the delegate asked and told, the field redrawn.
    struct EditorHost final : TextEditor::Host {
        explicit EditorHost(TextField& field) : field(field) {}
        bool shouldChangeText(TextRange range, const std::string& text) override;
        void textDidChange() override;
        void selectionDidChange() override;
        editing::Selection largerUnitAt(size_t offset) const override;
        TextField& field;
    };
    // Where the caret stands across before byte `offset` of the text
    // (no marked text), in the field's coordinates.
    float xAtOffset(size_t offset) const;
    // The rectangle the text is drawn in, inside the border.
    gfx::Rect textRect() const;
    // Where the placeholder is drawn within `textBox`: beside the caret
    // while it shows.
    gfx::Rect placeholderRect(const gfx::Rect& textBox) const;
    // Where the display text starts in x: where the alignment puts it,
    // less the scroll.
    float textOriginX(const gfx::LaidOutText& display) const;
    // Where the alignment puts the display text's start in x.
    float alignedOriginX(const gfx::LaidOutText& display) const;
    // How far the display text is moved left so the caret shows: while
    // editing a text longer than the field, the least move from the last
    // one that brings the caret (and the marked text before it) in, and
    // never past the text's end and the caret after it; else 0.
    float scrollX(const gfx::LaidOutText& display) const;
    // The bytes of the display text before the caret (and the marked text).
    size_t displayBytesBeforeCaret(const gfx::LaidOutText& display) const;
    // The display text laid out: kept while it and the font stay the same,
    // so a redraw's measuring, drawing and caret lay it out once.
    const gfx::LaidOutText& laidOutDisplay() const;

    EditorHost host_;
    TextEditor editor_;
    std::string placeholder_;
    core::Ref<gfx::SystemFont> font_;
    mutable gfx::KeptTextLayout layout_;  // of displayText()
    mutable float scroll_ = 0;            // scrollX's last answer, which the next starts from
    std::optional<Color> textColor_;
    WeakDelegate<TextFieldDelegate> delegate_;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::None;
    KeyboardType keyboardType_ = KeyboardType::Default;
    bool editing_ = false;
};

}  // namespace ui
