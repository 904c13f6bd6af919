// The login button: its picture and accessibility label follow logins and
// logouts made anywhere; a tap opens the login dialog over the key window
// (and logs in against the fake) or logs out; styles; no double delegate.
#include <gtest/gtest.h>

#include "online/fanbase/FBLoginButton.h"
#include "online/fanbase/FBLoginDialog.h"
#include "online/fanbase/tests/network/FanbaseNet.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace fanbasetest {
namespace {

class FanbaseLoginButton : public FanbaseWindow {
protected:
    static float pictureWidth(FBLoginButton& b) {
        ui::Image* image = b.imageView()->image();
        return image ? image->size().width : 0;
    }
};

TEST_F(FanbaseLoginButton, PictureAndLabelFollowLoginAndLogout) {
    auto session = appSession();
    auto button = FBLoginButton::buttonWithSession(session.get(), 1);
    EXPECT_EQ(pictureWidth(*button), 176);  // the wide "connect" face
    EXPECT_EQ(button->accessibilityLabel(), "Connect to Fanbase");
    EXPECT_EQ(button->accessibilityTraits(), ui::AccessibilityTrait::Image | ui::AccessibilityTrait::Button);
    EXPECT_TRUE(button->isAccessibilityElement());

    ASSERT_TRUE(login(session.get()));  // a login made elsewhere
    EXPECT_EQ(pictureWidth(*button), 100);
    EXPECT_EQ(button->accessibilityLabel(), "Disconnect from Fanbase");

    button->setSession(session.get());  // the same again: still one entry
    EXPECT_EQ(std::count(session->delegates().begin(), session->delegates().end(),
                         static_cast<FBSessionDelegate*>(button.get())),
              1);
    session->logout();
    EXPECT_EQ(pictureWidth(*button), 176);
    EXPECT_EQ(button->accessibilityLabel(), "Connect to Fanbase");

    button->setStyle(7);  // no picture while disconnected
    EXPECT_EQ(pictureWidth(*button), 0);
    button->setStyle(0);
    EXPECT_EQ(pictureWidth(*button), 100);

    FBSession* kept = session.get();
    button = nullptr;  // gone: no longer a delegate
    EXPECT_TRUE(kept->delegates().empty());
}

TEST_F(FanbaseLoginButton, ATapOpensTheLoginDialogAndASecondLogsOut) {
    auto session = proxySession();
    auto button = FBLoginButton::buttonWithSession(session.get());
    button->setFrame(gfx::makeRect(100, 400, 100, 24));
    m_window->addSubview(button.get());
    m_ui.tap({150, 412});
    ASSERT_TRUE(button->loginDialog());
    EXPECT_EQ(button->loginDialog()->superview(), m_window.get());
    ASSERT_TRUE(stepUntil([&] { return session->isConnected(); }));
    EXPECT_EQ(button->accessibilityLabel(), "Disconnect from Fanbase");
    ASSERT_TRUE(stepUntil([&] { return !button->loginDialog()->isShown(); }));

    m_ui.tap({150, 412});
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(button->accessibilityLabel(), "Connect to Fanbase");
}

}  // namespace
}  // namespace fanbasetest
