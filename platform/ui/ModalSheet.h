#pragma once
// The base of views shown modally above everything (alerts, later action
// sheets): they live in the application's sheet window, a full-screen
// window at the alert level whose background dims what is below (40 %
// black). Showing never blocks: the run loop, and the director's frames,
// go on.
//
// Stacking: the newest sheet is on top and the only one shown; when it goes
// the one below shows again. While any sheet is up the sheet window is key
// (it takes every touch and the keyboard); when the last goes, the window
// hides and the key window from before comes back.
//
// Dismissal fades the sheet out over kFadeDuration (the UI's view
// animations), then removes it and calls sheetDidDisappear(). A sheet is
// retained by the window while it is up. When the last sheet has gone,
// kModalSheetsDidEndNotification is posted (no sender): what waits for the
// screen to be free of sheets (status banners) goes on then.
//
// The keyboard: while a sheet is up, Return and Escape are the newest
// sheet's before anything else (Application::handleInput, so a text field
// in an alert does not take Return). Return presses the default button:
// the only button, else the only one that is neither the cancel nor the
// destructive button, else the cancel button. Escape presses the cancel
// button, else the only button. A press goes the way a tap does (the
// delegate's clicked call, then the dismissal).
//
// Threads: main thread only.
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gl/InputEvent.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

inline constexpr const char* kModalSheetsDidEndNotification = "ModalSheetsDidEndNotification";

class ModalSheet : public View {
public:
    static constexpr double kFadeDuration = 0.2;
    static constexpr float kDimAlpha = 0.4f;

    // Puts the sheet on top of the sheet window and shows the window.
    void presentSheet();
    // Fades the sheet out (or removes it at once) and then calls
    // sheetDidDisappear(). Does nothing when it is not up or already going.
    void dismissSheet(bool animated);
    // Up and not yet fading out.
    bool isVisible() const { return up_ && !leaving_; }

    // The sheet window (null before the first sheet).
    static Window* sheetWindow();
    // The sheets up, oldest first.
    static std::vector<ModalSheet*> sheets();
    // Takes every sheet down at once, without calls, and drops the sheet
    // window (test drivers end with it, so the next test starts clean).
    static void removeAll();

    // A key of the window while sheets are up: Return or Escape pressed
    // (also an automatic repeat, which presses nothing) is taken by the
    // newest sheet; anything else, or no sheet, is not taken (false).
    static bool handleKey(const gl::KeyEvent& event);
    // The buttons the keys press (see above; -1: none).
    struct KeyButtons {
        int32_t count = 0;
        int32_t cancel = -1;
        int32_t destructive = -1;
        int32_t returnButton() const;
        int32_t escapeButton() const;
    };

    // The fade's end (a view-animation did-stop selector).
    void fadeDidStop(const std::string& name, bool finished, void* context);

protected:
    ModalSheet() = default;
    // Placement in the sheet window; called when presented.
    virtual void placeInWindow(Window* window) = 0;
    // After the sheet left the window.
    virtual void sheetDidDisappear() {}
    // The sheet's buttons for the keys (none by default) and the press of one.
    virtual KeyButtons keyButtons() const { return {}; }
    virtual void pressButton(int32_t /*index*/) {}

private:
    void finishDismiss();
    bool up_ = false;
    bool leaving_ = false;
};

}  // namespace ui
