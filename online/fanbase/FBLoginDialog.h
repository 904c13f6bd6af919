#pragma once
// The social network's user-facing flows in the framed dialog (FBDialog):
//
// FBLoginDialog shows the login page ("login.php" on the web host) and,
// when the page hands back "fbauth:…?auth_token=T", turns the token (read
// by its parameter name) into a session through FBGetSession, which begins
// and resumes the session (its delegates hear sessionDidLogin); then it
// closes with success. Closed before a session exists, the session tells
// its delegates sessionDidNotLogin.
//
// FBPermissionDialog asks the logged-in user for one extended permission
// ("connect/prompt_permission.php"); for "offline_access" it logs in again
// afterwards so that the session is renewed.
//
// FBStreamDialog shows the feed-post page ("connect/prompt_feed.php"), a
// multipart POST of the prepared attachment.
//
// Ownership and threads as FBDialog: main thread only.
#include <string>

#include "online/fanbase/FBDialog.h"
#include "online/fanbase/FBGetSession.h"

namespace core {
class Timer;
}

class FBLoginDialog : public FBDialog {
public:
    static constexpr const char* kLoginPage = "login.php";

    static core::Ref<FBLoginDialog> loginDialogWithSession(FBSession* session);

    void load() override { loadLoginPage(); }
    void loadLoginPage();
    void connectToGetSession(const std::string& token);
    void dialogDidSucceed(const std::string& url) override;
    void dialogWillDisappear() override;

protected:
    FBLoginDialog() = default;
    ~FBLoginDialog() override;

private:
    core::Ref<FBGetSession> m_getSession;
};

class FBPermissionDialog : public FBLoginDialog {
public:
    static constexpr const char* kPermissionPage = "connect/prompt_permission.php";

    static core::Ref<FBPermissionDialog> permissionDialogWithSession(FBSession* session,
                                                                     const std::string& permission);
    const std::string& permission() const { return m_permission; }
    void setPermission(const std::string& permission) { m_permission = permission; }

    void load() override;
    bool webViewShouldStartLoad(web::WebView* view, const net::UrlRequest& request,
                                web::NavigationType type) override;
    void dialogDidSucceed(const std::string& url) override;

protected:
    FBPermissionDialog() = default;
    ~FBPermissionDialog() override;

private:
    void redirectToLogin();

    std::string m_permission;
    core::Ref<core::Timer> m_redirectTimer;
};

class FBStreamDialog : public FBDialog {
public:
    static constexpr const char* kFeedPage = "connect/prompt_feed.php";

    static core::Ref<FBStreamDialog> streamDialogWithSession(FBSession* session);

    // The post's parts, in the network's own encodings (passed through).
    std::string attachment;
    std::string actionLinks;
    std::string targetId;
    std::string userMessagePrompt;

    void load() override;

protected:
    FBStreamDialog() = default;
};
