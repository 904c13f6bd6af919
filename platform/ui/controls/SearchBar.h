#pragma once
// A search bar: a rounded text field on a 44-point bar, with an optional
// Cancel button. Its field's return key reads "Search"; pressing it tells
// the delegate searchBarSearchButtonClicked (the text stays, and so does
// the focus: the delegate resigns it when it wants). Typing tells the
// delegate textDidChange with the new text; Cancel tells it
// searchBarCancelButtonClicked.
//
// The delegate is held weakly. Threads: main thread only.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual bool searchBarShouldBeginEditing(SearchBar* /*bar*/) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar* /*bar*/) {}
    virtual void searchBarTextDidEndEditing(SearchBar* /*bar*/) {}
    virtual void searchBarTextDidChange(SearchBar* /*bar*/, const std::string& /*text*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar* /*bar*/) {}
    virtual void searchBarCancelButtonClicked(SearchBar* /*bar*/) {}

protected:
    ~SearchBarDelegate() = default;
};

class SearchBar : public View, public TextFieldDelegate {
public:
    static constexpr float kHeight = 44;

    static core::Ref<SearchBar> searchBarWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;

    const std::string& text() const { return field_->text(); }
    void setText(const std::string& text);
    const std::string& placeholder() const { return field_->placeholder(); }
    void setPlaceholder(const std::string& placeholder);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows);
    std::optional<Color> tintColor() const { return backgroundColor(); }
    void setTintColor(std::optional<Color> tint) { setBackgroundColor(tint); }
    TextField* textField() const { return field_.get(); }
    Button* cancelButton() const { return cancel_.get(); }

    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    SearchBarDelegate* delegate() const { return delegate_.get(); }

    bool isFirstResponder() const { return field_->isFirstResponder(); }
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }

    void layoutSubviews() override;

    // The field's delegate calls.
    bool textFieldShouldBeginEditing(TextField* field) override;
    void textFieldDidBeginEditing(TextField* field) override;
    void textFieldDidEndEditing(TextField* field) override;
    bool textFieldShouldReturn(TextField* field) override;
    // The field's EditingChanged and the Cancel button's actions.
    void fieldChanged(core::Object* sender);
    void cancelPressed(core::Object* sender);

protected:
    SearchBar() = default;

private:
    core::Ref<TextField> field_;
    core::Ref<Button> cancel_;
    WeakDelegate<SearchBarDelegate> delegate_;
    bool showsCancel_ = false;
};

}  // namespace ui
