#pragma once
// The framed pop-up in which the social network's own pages (login,
// permission prompt, feed post) are shown: a rounded grey frame with a blue
// title bar (the network's mark, the page's title, a close button) around a
// web view, laid over the host view (the key window) 10 points in from each
// edge, and closed when a page navigates to the private scheme "fbauth:"
// ("fbauth:cancel…" cancels, any other "fbauth:" URL succeeds).
//
// Subclasses (FBLoginDialog and its kin) choose the page in load() and read
// the success URL in dialogDidSucceed(). Pages are loaded with the cookie
// test_cookie=1 for the network's cookie domain. Links a person taps to
// another address never leave the application (no outside browser is
// opened); the delegate is asked, and the link is refused either way.
//
// Only the network's own pages (FBHosts::isNetworkUrl: its settings-named
// hosts, over https or to loopback) are followed: a redirect or a form post
// anywhere else is refused (and logged), so an open redirect on the
// network's host cannot lead the dialog away. An "fbauth:" answer counts
// only when it comes from such a page: the page shown for a tapped link or
// a form, the page being loaded for a redirect; any other is ignored.
//
// Motion: show() bounces the dialog in (scale 0.001 → 1.1 in 0.2 s, → 0.9
// in 0.15 s, → 1 in 0.15 s); an animated dismissal fades it out over 0.3 s
// and only then takes it off its host (a dismissal while it fades changes
// nothing). On a small screen in landscape (the host wider than tall) the
// web view grows over the title bar and the frame (20 points left and
// right, 20 + the title's height above and below) while the keyboard
// shows, and goes back when it hides; a second show or hide notice in a row
// changes nothing. On a large screen the dialog takes 0.6 of the host's
// width and height less 20 points, centred, its title is in 18 points (14
// elsewhere), and the keyboard moves nothing.
//
// Ownership: the delegate is not owned; the dialog keeps its session, and
// the host keeps the dialog while it is shown (dismissal removes it).
// Main thread only.
#include <optional>
#include <string>

#include "online/fanbase/FBUrls.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Ref.h"
#include "platform/ui/views/View.h"
#include "platform/web/WebView.h"

class FBSession;
class FBDialog;

namespace ui {
class ActivityIndicator;
class Button;
class ImageView;
class Label;
}  // namespace ui

class FBDialogDelegate {
public:
    virtual void dialogDidSucceed(FBDialog*) {}
    virtual void dialogDidCancel(FBDialog*) {}
    virtual void dialogDidFailWithError(FBDialog*, const core::Error&) {}
    // Asked before a tapped link to another address is refused.
    virtual bool dialogShouldOpenURLInExternalBrowser(FBDialog*, const std::string& /*url*/) { return false; }

protected:
    ~FBDialogDelegate() = default;
};

class FBDialog : public ui::View, public web::WebViewDelegate {
public:
    static constexpr float kBorderWidth = 10;
    static constexpr float kPadding = 10;
    static constexpr float kTitleMarginX = 8;
    static constexpr float kTitleMarginY = 4;
    static constexpr double kTransitionDuration = 0.3;
    static constexpr float kLargeScreenScale = 0.6f;

    static core::Ref<FBDialog> dialogWithSession(FBSession* session);
    virtual bool initWithSession(FBSession* session);

    // Lays the dialog out over `host` (the key window when null), puts it
    // there and starts its page (load()).
    void show(ui::View* host = nullptr);
    // Loads a page: `get` escaped into the query; with method "POST" the
    // `post` parameters as a multipart body.
    void loadURL(const std::string& url, const std::optional<std::string>& method, const FBQueryPairs& get,
                 const FBQueryPairs& post);
    void dismissWithSuccess(bool success, bool animated);
    void dismissWithError(const core::Error& error, bool animated);
    void cancel();
    void dismiss(bool animated);

    std::string title() const;
    void setTitle(const std::string& title);
    FBDialogDelegate* delegate() const { return m_delegate; }
    void setDelegate(FBDialogDelegate* delegate) { m_delegate = delegate; }
    FBSession* session() const { return m_session.get(); }
    web::WebView* webView() const { return m_webView.get(); }
    const std::string& loadingURL() const { return m_loadingURL; }
    // From show() until dismissed (false already while the dialog fades out).
    bool isShown() const { return m_shown; }
    // A keyboard is shown over the dialog (between the show and hide notices).
    bool isShowingKeyboard() const { return m_showingKeyboard; }

    // --- for subclasses ---
    virtual void load() {}
    virtual void dialogWillAppear() {}
    virtual void dialogWillDisappear() {}
    // A success URL ("fbauth:…"); here: dismiss with success.
    virtual void dialogDidSucceed(const std::string& url);

    // --- the web view's delegate ---
    bool webViewShouldStartLoad(web::WebView*, const net::UrlRequest& request,
                                web::NavigationType type) override;
    void webViewDidFinishLoad(web::WebView*) override;
    void webViewDidFailLoad(web::WebView*, const core::Error& error) override;

    void drawRect(const gfx::Rect& rect) override;
    void layoutSubviews() override;

    // The keyboard's notices (observed from show() until the dialog leaves).
    virtual void keyboardWillShow(core::Notification* notification);
    virtual void keyboardWillHide(core::Notification* notification);

protected:
    FBDialog();  // out of line: the members are of types only declared here
    ~FBDialog() override;

    // Places the dialog in the host's bounds before it is added there.
    virtual void placeInside(const gfx::Rect& hostBounds);
    // The host is wider than tall (the dashboard turned to landscape).
    bool isHostInLandscape() const;
    // Whether an "fbauth:" navigation of `type` comes from one of the
    // network's pages (the page shown for a tap or a form, else the page
    // being loaded); logs when it does not.
    bool answerComesFromNetwork(web::NavigationType type) const;

private:
    void cleanUp();
    void bounceStep(const std::string& name, bool finished, void* context);
    void fadeDidStop(const std::string& name, bool finished, void* context);

    FBDialogDelegate* m_delegate = nullptr;
    core::Ref<FBSession> m_session;
    std::string m_loadingURL;
    // The last page the dialog let the web view load (a redirect comes from it).
    std::string m_lastAllowedLoad;
    core::Ref<web::WebView> m_webView;
    core::Ref<ui::ActivityIndicator> m_spinner;
    core::Ref<ui::ImageView> m_iconView;
    core::Ref<ui::Label> m_titleLabel;
    core::Ref<ui::Button> m_closeButton;
    bool m_shown = false;
    bool m_fading = false;
    bool m_showingKeyboard = false;
    // The web view covers the title bar for the keyboard (small screens, landscape).
    bool m_webViewGrown = false;
};
