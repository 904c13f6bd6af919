#pragma once
// A control bound to a session that shows the network's "connect" picture
// while the session is not connected and its "log out" picture while it
// is; tapped, it opens the login dialog (over the key window) or logs the
// session out. It is one of the session's delegates, so its picture and its
// accessibility label ("Connect to Fanbase" / "Disconnect from Fanbase")
// follow logins and logouts made anywhere.
//
// Styles: 0 normal, 1 wide; another style shows no picture while
// disconnected.
//
// Ownership: the button keeps its session and removes itself from the
// session's delegates when it goes or changes session. Main thread only.
#include "online/fanbase/FBSession.h"
#include "platform/ui/controls/Control.h"

namespace ui {
class ImageView;
}

class FBLoginDialog;

class FBLoginButton : public ui::Control, public FBSessionDelegate {
public:
    static core::Ref<FBLoginButton> buttonWithSession(FBSession* session, int style = 0);
    bool initWithFrame(const gfx::Rect& frame) override;

    int style() const { return m_style; }
    void setStyle(int style);
    FBSession* session() const { return m_session.get(); }
    void setSession(FBSession* session);
    ui::ImageView* imageView() const { return m_imageView.get(); }
    // The dialog the last tap opened (null when none).
    FBLoginDialog* loginDialog() const { return m_loginDialog.get(); }

    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

    void sessionDidLogin(FBSession*, uint64_t) override { updateImage(); }
    void sessionDidLogout(FBSession*) override { updateImage(); }

    void touchUpInside();

protected:
    FBLoginButton() = default;
    ~FBLoginButton() override;

private:
    void updateImage();

    int m_style = 0;
    core::Ref<FBSession> m_session;
    core::Ref<ui::ImageView> m_imageView;
    core::Ref<FBLoginDialog> m_loginDialog;
};
