#pragma once
// The login dialog the dashboard shows (FBLoginDialog), fitted to a large
// screen: showInView() shows it as show() does in that view and then, with
// the dashboard in landscape on a large screen, narrows it to 400 points
// (and moves it 50 points right for dashboard orientation 3). On a large
// screen the keyboard slides it up 150 points while it shows (moveUp);
// elsewhere the keyboard is handled as FBDialog does.
//
// The dashboard's orientation is the status bar's, which the dashboard sets
// while it shows (1 portrait, 2 upside down, 3 and 4 landscape). The slide
// is 150 points up on the screen as the player sees it for that
// orientation, turned into the host view's space (a host turned for the
// dashboard moves the dialog along its own vertical).
//
// Ownership and threads as FBDialog: main thread only.
#include "online/fanbase/FBLoginDialog.h"

class OFFBDialog : public FBLoginDialog {
public:
    static constexpr float kLandscapeWidth = 400;
    static constexpr float kLandscapeRightShift = 50;
    static constexpr float kKeyboardSlide = 150;

    static core::Ref<OFFBDialog> dialogWithSession(FBSession* session);

    void showInView(ui::View* view);
    // Large screens only: slides up (or back down) unless already there.
    void moveUp(bool up);
    bool isSlidUp() const { return m_isSlidUp; }

    void keyboardWillShow(core::Notification* notification) override;
    void keyboardWillHide(core::Notification* notification) override;

protected:
    OFFBDialog() = default;

private:
    bool m_isSlidUp = false;
};
