#pragma once
// The base of every dashboard page whose content is one of the service's
// HTML pages (help, a game's description, featured games): a subclass names
// the server path (getAction), the title and any extra parameters; this
// page requests it once, on its first appearance, as a GET signed by the
// client's provider with "landscape" (0 or 1) and "orientation" ("ipad",
// "landscape" or "Portrait") first, shows it in a web view
// (platform/web/WebView.h) with a spinner while it loads, and shows an
// error page of its own (black, centred white text) when the load fails:
// "You must be connected to the Internet." without a connection, else the
// error's description, escaped. A cancelled load (−999) or an interrupted
// one (102) leaves everything as it is.
//
// Links (webViewShouldStartLoad), on the service's pages only:
//   zaruzudiv:pop              pops this page
//   zaruzudiv:push?<Name>      pushes the registered page class of that
//                              load name (OFControllerLoader::
//                              getControllerClass); anything else is ignored
//   zaruzudiv:ipurchase?<id>   pushes that game's description
// A "zaruzudiv:" link from a page that is not on the service's host does
// nothing (logged). An unknown command word, or more than one "?", goes to
// the web view, which cannot show it. Links to the store's or the affiliate
// links' host, and every other http(s) address off the service's host,
// open outside the dashboard (OFWebLinks::openOutside); a link to the
// OAuth-redirect host is asked for again as a signed GET of its path. The
// page's own loads (the service's host, the error page) go ahead.
//
// The provider is the running client's (ZaruZudiv::sharedInstance) unless
// one is set; with none, or with no server configured ("server-url"), the
// page shows the offline error (logged).
//
// Ownership: the page owns its web view and spinner and is the web view's
// delegate (held weakly). Leaving the page does not stop a load; the page's
// end does. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "online/client/net/OFProvider.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/kernel/oauth/OAuthURLRequest.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/web/WebView.h"

class OFWebViewController : public OFViewController, public web::WebViewDelegate {
public:
    static constexpr float kSpinnerSize = 40;
    static constexpr const char* kDefaultNotice = "Downloading.";
    // The placement the purchase-page link asks a game's description for.
    static constexpr const char* kPurchasePlacement = "dedicatedClient";

    ~OFWebViewController() override;

    // The web view (the page's view loads first when it has not).
    web::WebView* webView();
    ui::ActivityIndicator* loadingView() const { return m_loadingView.get(); }
    bool didFirstLoad() const { return m_didFirstLoad; }

    // Requests the page (see above); the view loads first.
    void loadWebContent();
    // Shows `html` as the page at `url` instead of asking the server (the
    // scenes' pages); the page then never asks on its own.
    void showPageText(std::string html, std::string url);

    // The hooks a page overrides: getAction and getTitle are required (pure,
    // so a page without them cannot be made), the others optional.
    virtual std::string getAction() = 0;
    virtual std::string getTitle() = 0;
    virtual OAuthParameters getParameters() { return {}; }
    virtual std::string notificationString() { return kDefaultNotice; }
    // A "zaruzudiv:" command word this page adds to the three above; true
    // when it took the link.
    virtual bool performPageCommand(const std::string& /*word*/,
                                    const std::optional<std::vector<std::string>>& /*parameters*/) {
        return false;
    }

    OFProvider* provider() const;
    void setProvider(OFProvider* provider) { m_provider = core::keepAlive(provider); }

    // The link commands; each takes the parameters (null: none) and answers
    // whether it did something.
    bool webActionPopController(const std::optional<std::vector<std::string>>& parameters);
    bool webActionPushController(const std::optional<std::vector<std::string>>& parameters);
    bool webActionPushIPurchase(const std::optional<std::vector<std::string>>& parameters);

    bool webViewShouldStartLoad(web::WebView* view, const net::UrlRequest& request,
                                web::NavigationType type) override;
    void webViewDidStartLoad(web::WebView* view) override;
    void webViewDidFinishLoad(web::WebView* view) override;
    void webViewDidFailLoad(web::WebView* view, const core::Error& error) override;

    void viewWillAppear(bool animated) override;

protected:
    OFWebViewController() = default;
    void loadView() override;

private:
    // A signed GET of `path` (relative to "server-url") into the web view.
    void loadSignedPage(const std::string& path, OAuthParameters parameters);
    bool performSchemeLink(const std::string& url);
    void centreSpinner();

    core::Ref<web::WebView> m_webView;
    core::Ref<ui::ActivityIndicator> m_loadingView;
    core::Ref<OFProvider> m_provider;
    bool m_didFirstLoad = false;
};
