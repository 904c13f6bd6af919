#pragma once
// A multi-line text editor in a scroll view: UTF-8 text wrapped to the
// view's width, with a caret, the IME's marked text, paste, font, colour
// and alignment. Editing has the text field's shape (TextField.h): a tap
// makes it first responder when editable and the delegate agrees; every
// change the user makes asks shouldChangeTextInRange first (UTF-16 range),
// then textViewDidChange follows. Return inserts a line break (asked like
// any other change, so a delegate can take Return for itself). Invalid
// UTF-8 becomes U+FFFD, "\r\n" becomes "\n", and the text stays within
// kMaxBytes.
//
// The content size follows the wrapped text (plus the 8-point margins), and
// an edit scrolls the caret into view. Secure entry shows bullets; its text
// never appears in description(), a dump or a log.
//
// The delegate is held weakly. Threads: main thread only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/text/TextEditing.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class TextView;

class TextViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView* /*view*/) { return true; }
    virtual void textViewDidBeginEditing(TextView* /*view*/) {}
    virtual bool textViewShouldEndEditing(TextView* /*view*/) { return true; }
    virtual void textViewDidEndEditing(TextView* /*view*/) {}
    virtual bool shouldChangeTextInRange(TextView* /*view*/, TextRange /*range*/,
                                         const std::string& /*text*/) {
        return true;
    }
    virtual void textViewDidChange(TextView* /*view*/) {}

protected:
    ~TextViewDelegate() = default;
};

class TextView : public ScrollView, public TextInput {
public:
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr float kMargin = 8;

    static core::Ref<TextView> textViewWithFrame(const gfx::Rect& frame);
    // Empty, editable, the 12-point system font, black, left aligned.
    bool initWithFrame(const gfx::Rect& frame) override;

    const std::string& text() const { return text_; }
    // Replaces the text (no delegate call), cleaned and capped; the caret
    // goes to the end.
    void setText(const std::string& text);
    gfx::SystemFont* font() const { return content_->font(); }
    void setFont(gfx::SystemFont* font);
    void setTextColor(std::optional<Color> color);
    void setTextAlignment(gfx::TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSecureTextEntry() const override { return secure_; }
    void setSecureTextEntry(bool secure);
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    // Stored only.
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }

    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    TextViewDelegate* textViewDelegate() const { return delegate_.get(); }

    bool isEditing() const { return editing_; }
    size_t caretPosition() const { return caret_; }
    const std::string& markedText() const { return marked_; }
    // What shows: the text (bullets when secure) with the marked text at the caret.
    std::string displayText() const;

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // TextInput
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, int start, int length) override;
    void deleteBackward() override;
    void deleteForward() override;
    void deleteWordBackward() override;
    void deleteWordForward() override;
    // Ctrl moves by word; there is no selection, so Shift moves as without it.
    void moveCaret(gl::Key key, uint16_t mods) override;
    void insertReturn() override;
    void paste(const std::string& text) override;
    gfx::Rect caretRect() const override;

    void layoutSubviews() override;
    std::string description() const override;
    // "secure len=N" for secure entry (the shown text is in the content label).
    void describeForDump(DumpInfo& info) const override;

protected:
    TextView() = default;
    void touchDidEndWithoutDragging(gfx::Point location) override;

private:
    bool replace(size_t from, size_t to, const std::string& replacement);
    // Removes what Backspace or Delete (`forward`) removes, by word or not.
    void deleteAtCaret(bool forward, bool byWord);
    // The label, the caret and the content size after a change.
    void refresh();

    std::string text_;
    std::string marked_;
    core::Ref<Label> content_;
    core::Ref<View> caretView_;
    gfx::Rect caretFrame_;  // in the content, set by refresh()
    WeakDelegate<TextViewDelegate> delegate_;
    size_t caret_ = 0;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    bool editable_ = true;
    bool secure_ = false;
    bool editing_ = false;
};

}  // namespace ui
