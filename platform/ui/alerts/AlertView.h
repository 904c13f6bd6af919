#pragma once
// An alert: a title, a message and buttons on a panel in the sheet window
// (ModalSheet.h), with a weakly held delegate.
//
// Buttons: the cancel button, when given, has index 0; the others follow
// from 1 in the order given (or added). Two buttons sit side by side with
// the cancel button on the left; more are stacked with the cancel button
// last.
//
// A tap on a button calls the delegate's clicked call, then dismisses: the
// will-dismiss call at once, the did-dismiss call after the 0.2-s fade.
// dismissWithClickedButtonIndex makes the same two dismissal calls without
// the click. Return and Escape press buttons as ModalSheet.h says (OK of a
// one-button alert, "Yes" of "No"/"Yes"; Escape the cancel button). show()
// never blocks. Views added to the alert use its own
// coordinates (a text field on the message's blank lines).
//
// While the on-screen keyboard is up the panel is centred in the space
// above it, moving with the keyboard's slide.
//
// Fixed metrics (docs/ui.md): width 284, centred; title bold 17 on one line
// at y 16 (22 high); message system 15 on a 19-point line grid, wrapped to
// 260, from y 44, where a final line break starts one more, empty line;
// buttons 43 high with gaps of 6, 16 below the text and at the bottom.
//
// Threads: main thread only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class AlertView;

// The delegate's calls; each has an empty default.
class AlertViewDelegate {
public:
    virtual void alertViewClickedButtonAtIndex(AlertView* alert, int32_t index);
    virtual void alertViewWillDismissWithButtonIndex(AlertView* alert, int32_t index);
    virtual void alertViewDidDismissWithButtonIndex(AlertView* alert, int32_t index);

protected:
    ~AlertViewDelegate() = default;
};

class AlertView : public ModalSheet {
public:
    static constexpr float kWidth = 284;
    static constexpr float kMargin = 12;  // text and buttons: 260 wide
    static constexpr float kTitleTop = 16;
    static constexpr float kTitleHeight = 22;
    static constexpr float kTitleSize = 17;
    static constexpr float kTitleMinimumSize = 12;
    static constexpr float kMessageTop = 44;
    static constexpr float kMessageLineHeight = 19;
    static constexpr float kMessageSize = 15;
    static constexpr float kButtonHeight = 43;
    static constexpr float kButtonGap = 6;
    static constexpr float kSpacing = 16;  // below the text and at the bottom

    // `delegate` is an Object implementing AlertViewDelegate (or null).
    template <class D>
    static core::Ref<AlertView> alertWithTitle(std::string title, std::string message, D* delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::vector<std::string> otherButtonTitles) {
        core::Ref<AlertView> alert = make(std::move(title), std::move(message), std::move(cancelButtonTitle),
                                          std::move(otherButtonTitles));
        if (alert && delegate) alert->delegate_.set(delegate);
        return alert;
    }
    // Without a delegate.
    static core::Ref<AlertView> alertWithTitle(std::string title, std::string message, std::nullptr_t,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::vector<std::string> otherButtonTitles) {
        return make(std::move(title), std::move(message), std::move(cancelButtonTitle),
                    std::move(otherButtonTitles));
    }
    bool initWithFrame(const gfx::Rect& frame) override;

    template <class D>
    void setDelegate(D* delegate) {
        if (delegate)
            delegate_.set(delegate);
        else
            delegate_.reset();
    }
    AlertViewDelegate* delegate() const { return delegate_.get(); }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);

    // Adds a button; answers its index.
    int32_t addButtonWithTitle(std::string title);
    int32_t numberOfButtons() const { return int32_t(buttons_.size()); }
    // −1 without a cancel button.
    int32_t cancelButtonIndex() const { return cancelIndex_; }
    std::string buttonTitleAtIndex(int32_t index) const;
    // The button view of an index (null outside).
    Button* buttonAtIndex(int32_t index) const;

    void show();
    void dismissWithClickedButtonIndex(int32_t index, bool animated);

    // Lines the message takes on the 19-point grid (see above).
    static int messageLineCount(const std::string& message);

    void layoutSubviews() override;
    // The panel: a rounded, translucent dark blue plate with a light rim.
    void drawRect(const gfx::Rect& rect) override;
    void buttonPressed(core::Object* sender);

protected:
    AlertView() = default;
    void placeInWindow(Window* window) override;
    void sheetDidDisappear() override;
    KeyButtons keyButtons() const override { return {numberOfButtons(), cancelIndex_}; }
    void pressButton(int32_t index) override { buttonPressed(buttonAtIndex(index)); }

private:
    static core::Ref<AlertView> make(std::string title, std::string message,
                                     std::optional<std::string> cancel, std::vector<std::string> others);
    float panelHeight() const;
    // The panel's top: centred in the window above the keyboard's frame
    // (screen coordinates; empty: none).
    float panelTop(const Window& window, const gfx::Rect& keyboard) const;
    // A keyboard will-show or will-hide: the panel moves with it.
    void keyboardWillMove(const core::Value& userInfo);

    WeakDelegate<AlertViewDelegate> delegate_;
    std::string title_, message_;
    core::Ref<Label> titleLabel_;
    core::Ref<Label> messageLabel_;
    std::vector<core::Ref<Button>> buttons_;  // by index
    int32_t cancelIndex_ = -1;
    int32_t dismissIndex_ = -1;
};

}  // namespace ui
