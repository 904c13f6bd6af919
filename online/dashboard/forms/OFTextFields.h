#pragma once
// The dashboard's text-entry views.
//
// OFDefaultTextField: a text field that can close the keyboard on return and
// keep itself visible above the keyboard inside a scroll view. Both go
// through an intermediate delegate made the first time either is turned on
// (it becomes the field's delegate); turning one off before that makes
// nothing, so the field keeps its own delegate.
//
// OFDefaultTextView: a text view over the stretchable "OFTextViewFrame.png"
// picture, a sibling just below it that follows its frame.
//
// OFTextView: a text view whose content height is a whole number of lines
// (floor(height / lineHeight) lines) and whose inset is fixed (top 3 and
// bottom 3; top 0 on a large screen).
//
// OFExpandableSinglelineTextField: looks like a rounded single-line field and
// grows a line at a time as the text wraps: its height is the wrapped text's
// height clamped to minLines..maxLines lines, plus 7 (15 on a large screen);
// every change is reported to its delegate.
//
// OFMultilineTextField: a text view over a rounded text-field background that
// stays in place while the text scrolls; the top inset is always 4.
//
// Ownership: each view owns its helper views; delegates are not retained.
// Main thread only.
#include <optional>

#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/WeakDelegate.h"

class OFDefaultTextField;

class OFDefaultTextFieldDelegate : public core::Object, public ui::TextFieldDelegate {
public:
    static core::Ref<OFDefaultTextFieldDelegate> delegateForField(OFDefaultTextField* owner);

    bool closeKeyboardOnReturn = false;
    bool manageScrollViewOnFocus = false;

    bool textFieldShouldReturn(ui::TextField* field) override;
    void textFieldDidBeginEditing(ui::TextField* field) override;
    void keyboardDidShow(const core::Value& userInfo);
    void keyboardDidHide();
    bool isKeyboardShown() const { return m_isKeyboardShown; }
    // The owner's superview when it is a scroll view, else its superview's
    // superview when that is one, else null.
    ui::ScrollView* getScrollView() const;

protected:
    OFDefaultTextFieldDelegate() = default;
    ~OFDefaultTextFieldDelegate() override;

private:
    gfx::Rect ownerRect(ui::ScrollView& scroll) const;

    OFDefaultTextField* m_owner = nullptr;  // owns this delegate
    float m_viewHeightWithoutKeyboard = 0;
    bool m_isKeyboardShown = false;
    core::Ref<core::Object> m_showObserver;
    core::Ref<core::Object> m_hideObserver;
};

class OFDefaultTextField : public ui::TextField {
public:
    static core::Ref<OFDefaultTextField> fieldWithFrame(const gfx::Rect& frame);

    bool closeKeyboardOnReturn() const { return m_delegate && m_delegate->closeKeyboardOnReturn; }
    bool manageScrollViewOnFocus() const { return m_delegate && m_delegate->manageScrollViewOnFocus; }
    void setCloseKeyboardOnReturn(bool on);
    void setManageScrollViewOnFocus(bool on);
    OFDefaultTextFieldDelegate* intermediateDelegate() const { return m_delegate.get(); }

protected:
    OFDefaultTextField() = default;
    ~OFDefaultTextField() override;

private:
    // Makes the intermediate delegate when `value` is on and there is none.
    bool prepareDelegate(bool value);

    core::Ref<OFDefaultTextFieldDelegate> m_delegate;
};

class OFTextView : public ui::TextView {
public:
    static core::Ref<OFTextView> textViewWithFrame(const gfx::Rect& frame);
    float lineHeight() const { return m_lineHeight; }
    void setLineHeight(float height) { m_lineHeight = height; }
    void setContentSize(gfx::Size size) override;
    void setContentInset(const ui::EdgeInsets& inset) override;

protected:
    OFTextView() = default;

private:
    float m_lineHeight = 0;
};

class OFDefaultTextView : public ui::TextView {
public:
    static constexpr const char* kFramePicture = "OFTextViewFrame.png";
    static core::Ref<OFDefaultTextView> textViewWithFrame(const gfx::Rect& frame);
    ui::ImageView* backgroundView() const { return m_background.get(); }
    // The frame picture takes the same frame (a move alone brings no layout).
    void setFrame(const gfx::Rect& frame);
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    // Takes the frame picture away too.
    void removeWithBackground();

protected:
    OFDefaultTextView() = default;

private:
    core::Ref<ui::ImageView> m_background;
};

class OFExpandableSinglelineTextField;
class OFMultilineTextFieldDelegate {
public:
    virtual void multilineTextFieldDidResize(OFExpandableSinglelineTextField* field) = 0;

protected:
    ~OFMultilineTextFieldDelegate() = default;
};

class OFExpandableSinglelineTextField : public ui::View, public ui::TextViewDelegate {
public:
    static core::Ref<OFExpandableSinglelineTextField> fieldWithFrame(const gfx::Rect& frame, int minLines,
                                                                     int maxLines);
    void awakeFromNib() override;

    const std::string& text() const;
    void setText(const std::string& text);
    float lineHeight() const { return m_lineHeight; }
    int minLines() const { return m_minLines; }
    int maxLines() const { return m_maxLines; }
    void setMinLines(int lines) { m_minLines = lines; }
    void setMaxLines(int lines) { m_maxLines = lines; }
    void setShouldModifySize(bool on) { m_shouldModifySize = on; }
    // Not retained.
    void setMultilineTextFieldDelegate(OFMultilineTextFieldDelegate* d) { m_resizeDelegate = d; }
    // The field stays its text view's delegate; the page that owns it hears
    // the text view's questions through this one (held weakly): editing
    // begins and ends, and each change, which it may refuse (a refused
    // change leaves the size as it is).
    template <class T>
    void setTextViewDelegate(T* delegate) {
        m_outerDelegate.set(delegate);
    }
    OFTextView* internalTextView() const { return m_textView.get(); }
    ui::TextField* internalTextField() const { return m_textField.get(); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool canBecomeFirstResponder() const override;

    bool shouldChangeTextInRange(ui::TextView* view, ui::TextRange range,
                                 const std::string& replacement) override;
    bool textViewShouldBeginEditing(ui::TextView* view) override;
    void textViewDidBeginEditing(ui::TextView* view) override;
    bool textViewShouldEndEditing(ui::TextView* view) override;
    void textViewDidEndEditing(ui::TextView* view) override;
    void textViewDidChange(ui::TextView* view) override;

protected:
    OFExpandableSinglelineTextField() = default;

private:
    void setUp();
    void resizeFor(const std::string& text);

    core::Ref<ui::TextField> m_textField;
    core::Ref<OFTextView> m_textView;
    float m_lineHeight = 0;
    int m_minLines = 1;
    int m_maxLines = 1;
    bool m_shouldModifySize = false;
    OFMultilineTextFieldDelegate* m_resizeDelegate = nullptr;
    ui::WeakDelegate<ui::TextViewDelegate> m_outerDelegate;
};

class OFMultilineTextField : public ui::TextView {
public:
    static core::Ref<OFMultilineTextField> fieldWithFrame(const gfx::Rect& frame);
    void awakeFromNib() override;
    void setContentInset(const ui::EdgeInsets& inset) override;
    void setContentOffset(gfx::Point offset) override;
    ui::TextField* backgroundTextField() const { return m_background.get(); }

protected:
    OFMultilineTextField() = default;

private:
    core::Ref<ui::TextField> m_background;
};
