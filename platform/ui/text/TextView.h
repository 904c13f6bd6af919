#pragma once
// A multi-line text editor in a scroll view: UTF-8 text wrapped to the
// view's width, with a caret and a selection, the IME's marked text, font,
// colour and alignment. Editing is the text field's own (TextEditor.h,
// shared): a press makes it first responder when editable and the delegate
// agrees and places the caret, a drag selects, a double press selects a
// word (Unicode's word boundaries), a triple press the line (between line
// breaks); Ctrl+A selects all, typing and pasting replace the selection,
// Ctrl+C/X/V go through the desktop's clipboard, Shift extends with every
// move. Left and Right move by character (Ctrl: by word); Up and Down by
// drawn (wrapped) line, keeping the caret's place across; Home and End go
// to the drawn line's ends, with Ctrl to the text's. Every change the user
// makes asks shouldChangeTextInRange first (UTF-16 range), then
// textViewDidChange follows. Return inserts a line break (asked like any
// other change, so a delegate can take Return for itself). Invalid UTF-8
// becomes U+FFFD, "\r\n" becomes "\n", and the text stays within kMaxBytes.
//
// The content size follows the wrapped text (plus the 8-point margins), and
// an edit or a caret move scrolls the caret into view; while editing, a
// drag selects rather than scrolls (the wheel scrolls). Secure entry shows
// bullets; its text never appears in description(), a dump or a log.
//
// The delegate is held weakly. Threads: main thread only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/text/TextEditing.h"
#include "platform/ui/text/TextEditor.h"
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

    const std::string& text() const { return editor_.text(); }
    // Replaces the text (no delegate call), cleaned and capped; the caret
    // goes to the end.
    void setText(const std::string& text);
    gfx::SystemFont* font() const { return content_->font(); }
    void setFont(gfx::SystemFont* font);
    void setTextColor(std::optional<Color> color);
    void setTextAlignment(gfx::TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSecureTextEntry() const override { return editor_.secure(); }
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
    size_t caretPosition() const { return editor_.caret(); }
    // The selected bytes of text(), anchored where the selection began.
    editing::Selection selection() const { return editor_.selection(); }
    // Selects from `anchor` to `caret` (each onto the boundary at or before it).
    void setSelection(size_t anchor, size_t caret);
    // The caret offset a press at `point` (the view's content coordinates)
    // puts: on the drawn line under it, the boundary nearest across.
    size_t offsetAtPoint(gfx::Point point) const;
    const std::string& markedText() const { return editor_.marked(); }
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
    void moveCaret(gl::Key key, uint16_t mods) override;
    void selectAll() override;
    std::string selectedText() const override;
    void insertReturn() override;
    void paste(const std::string& text) override;
    gfx::Rect caretRect() const override;
    // While editing, a drag that starts in the view selects its text.
    bool keepsDrags() const override { return editing_; }

    void layoutSubviews() override;
    std::string description() const override;
    // "secure len=N" for secure entry (the shown text is in the content label).
    void describeForDump(DumpInfo& info) const override;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    TextView() : host_(*this), editor_(host_, kMaxBytes, true) {}

private:
    // The editor's host: the delegate asked and told, the view refreshed.
    struct EditorHost final : TextEditor::Host {
        explicit EditorHost(TextView& view) : view(view) {}
        bool shouldChangeText(TextRange range, const std::string& text) override;
        void textDidChange() override;
        void selectionDidChange() override;
        // The line, between line breaks, around `offset`.
        editing::Selection largerUnitAt(size_t offset) const override;
        TextView& view;
    };
    // The display text's drawn lines (gfx::LaidOutText::caretLines) in the
    // content's width, from the layout the content label draws: one layout
    // a change, its unchanged paragraphs kept from the one before.
    const std::vector<gfx::LaidOutText::CaretLine>& drawnLines() const;
    float contentWidth() const;
    // The drawn line that holds code point `index` of the display text.
    size_t lineOf(size_t index) const;
    // Where the caret stands before code point `index` of the display
    // text, in the content's coordinates (its top left).
    gfx::Point pointBefore(size_t index) const;
    // The code point of the text nearest across to `x` on drawn line `line`.
    size_t indexNear(size_t line, float x) const;
    // Up or Down by drawn line (`lines` -1 or 1), keeping the place across.
    editing::Selection selectionAfterLineMove(int lines, bool extend);
    // Home or End of the caret's drawn line.
    editing::Selection selectionAtLineEnd(bool end, bool extend) const;
    // The label, the selection, the caret and the content size after a change.
    void refresh();

    EditorHost host_;
    TextEditor editor_;
    core::Ref<Label> content_;
    core::Ref<View> selectionView_;
    core::Ref<View> caretView_;
    gfx::Rect caretFrame_;        // in the content, set by refresh()
    std::optional<float> goalX_;  // where Up and Down keep the caret across
    WeakDelegate<TextViewDelegate> delegate_;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    bool editable_ = true;
    bool editing_ = false;
    bool pressing_ = false;  // a press of ours is down (not the scroll view's)
};

}  // namespace ui
