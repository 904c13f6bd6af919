#pragma once
// An action sheet: an optional title and a column of buttons that slides
// up from the bottom of the sheet window (ModalSheet.h) over kSlideDuration.
//
// Indices: the destructive button, when given, is 0; the other buttons
// follow in the order given; the cancel button, when given, is last.
// addButtonWithTitle appends after them.
//
// A tap on a button calls the delegate's clicked call, then dismisses: the
// will-dismiss call at once, the did-dismiss call after the 0.2-s fade.
// dismissWithClickedButtonIndex makes the two dismissal calls without the
// click. Return and Escape press buttons as ModalSheet.h says (never the
// destructive button unless it is the only one). The delegate is held
// weakly; show never blocks.
//
// Layout: full width; 16 points above and below; the title (13 pt, grey,
// centred) wrapped onto as many lines as it needs, at least 22 high, with 8
// below it (the sheet grows to fit); buttons 44 high with gaps of 8, 20 from either
// side; the cancel button 8 further down.
//
// Threads: main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual void actionSheetClickedButtonAtIndex(ActionSheet* /*sheet*/, int32_t /*index*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet* /*sheet*/, int32_t /*index*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet* /*sheet*/, int32_t /*index*/) {}

protected:
    ~ActionSheetDelegate() = default;
};

enum class ActionSheetStyle : int { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

class ActionSheet : public ModalSheet {
public:
    static constexpr double kSlideDuration = 0.3;
    static constexpr float kSpacing = 16;
    static constexpr float kSideMargin = 20;
    static constexpr float kTitleHeight = 22;
    // A longer title ends in "..." on its last line: the buttons stay on screen.
    static constexpr int kMaxTitleLines = 5;
    static constexpr float kButtonHeight = 44;
    static constexpr float kButtonGap = 8;

    // `delegate` is an Object implementing ActionSheetDelegate (or null).
    template <class D>
    static core::Ref<ActionSheet> sheetWithTitle(std::string title, D* delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
        core::Ref<ActionSheet> sheet = make(std::move(title), std::move(cancelButtonTitle),
                                            std::move(destructiveButtonTitle), std::move(otherButtonTitles));
        if (sheet && delegate) sheet->delegate_.set(delegate);
        return sheet;
    }
    static core::Ref<ActionSheet> sheetWithTitle(std::string title, std::nullptr_t,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
        return make(std::move(title), std::move(cancelButtonTitle), std::move(destructiveButtonTitle),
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
    ActionSheetDelegate* delegate() const { return delegate_.get(); }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle style) { style_ = style; }

    int32_t addButtonWithTitle(std::string title);
    int32_t numberOfButtons() const { return int32_t(buttons_.size()); }
    // −1 when there is none.
    int32_t cancelButtonIndex() const { return cancelIndex_; }
    int32_t destructiveButtonIndex() const { return destructiveIndex_; }
    // The first button that is neither destructive nor cancel, or −1.
    int32_t firstOtherButtonIndex() const;
    std::string buttonTitleAtIndex(int32_t index) const;
    Button* buttonAtIndex(int32_t index) const;

    // Slides the sheet up in `view`'s window's sheet window (the view only
    // says where it was asked from).
    void showInView(View* view);
    void dismissWithClickedButtonIndex(int32_t index, bool animated);

    void layoutSubviews() override;
    void buttonPressed(core::Object* sender);

protected:
    ActionSheet() = default;
    void placeInWindow(Window* window) override;
    void sheetDidDisappear() override;
    KeyButtons keyButtons() const override { return {numberOfButtons(), cancelIndex_, destructiveIndex_}; }
    void pressButton(int32_t index) override { buttonPressed(buttonAtIndex(index)); }

private:
    static core::Ref<ActionSheet> make(std::string title, std::optional<std::string> cancel,
                                       std::optional<std::string> destructive,
                                       std::vector<std::string> others);
    // The wrapped title's height at `width` (0 without a title).
    float titleHeight(float width) const;
    // The whole sheet's height with its title wrapped at `width`.
    float sheetHeight(float width) const;
    void restyleButtons();

    WeakDelegate<ActionSheetDelegate> delegate_;
    std::string title_;
    core::Ref<Label> titleLabel_;
    std::vector<core::Ref<Button>> buttons_;  // by index
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    int32_t cancelIndex_ = -1;
    int32_t destructiveIndex_ = -1;
    int32_t dismissIndex_ = -1;
};

}  // namespace ui
