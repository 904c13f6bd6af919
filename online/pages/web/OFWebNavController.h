#pragma once
// A page stack over one shared web view: a small site of the service's
// pages (their "of:webnav" meta) drives the dashboard's navigation bar.
// Each level is an OFWebNavContentController; only the top one shows the
// live web view, the ones below keep a still picture of what they showed
// (freeze) until a pop uncovers them again (thaw, and the page goes back).
//
// The first page is a GET of `url`'s path signed by the client's provider
// with "landscape" (0 or 1) and "orientation" (the dashboard orientation's
// number); its top page gets a "Close" button that ends the stack. Then:
//
//   zaruzudiv://action/<name>?k=v   runs the action of that name with the
//                                   options (keys and values percent-
//                                   decoded): startLoading (freeze, push a
//                                   page titled "title"), domLoaded (show the
//                                   page; bar button, title, title image
//                                   from its metas), navPop, alert ("title",
//                                   "message", "OK"), addBarButton,
//                                   dismissNavController; any other name is
//                                   logged ("Unhandled action! …")
//   zaruzudiv://controller/<Name>?k=v pushes the registered page class of
//                                   that load name with only its registered
//                                   properties set from the options
//   a tapped link on the service's host, on a web-navigation page:
//                                   OF.navigateToUrl with it as a literal,
//                                   which pushes a page (startLoading) and
//                                   loads it there
//
// "zaruzudiv:" links count only from a page on the service's host (others
// are ignored and logged); store, affiliate and every other off-site
// http(s) address open outside the dashboard. A failed load shows the alert
// "Failed to load" (a cancelled one nothing); with dismissOnPopToRoot and a
// single page, the stack then ends. With dismissOnPopToRoot a pop to the
// root ends the stack instead.
//
// The navigation bar shows on every page of the stack, whatever a page
// pushed on it asks (its Close and Back buttons are the way out).
//
// Ending the stack: the root controller (OFDashboard::getRootController)
// dismisses its modal when this is it, else the controller that presented
// this one (ViewController::presentingViewController) does.
//
// Ownership: the stack owns the web view (its delegate, held weakly), the
// still picture and the action table; each content page keeps the web view
// and its own picture. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "online/client/net/OFProvider.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFViewController.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/web/WebView.h"

// One level of the stack.
class OFWebNavContentController : public OFViewController {
public:
    static core::Ref<OFWebNavContentController> controllerWithWebView(web::WebView* webView,
                                                                      ui::ImageView* imageView, bool isInset);

    web::WebView* webView() const { return m_webView.get(); }
    ui::ImageView* imageView() const { return m_imageView.get(); }
    bool isInset() const { return m_isInset; }
    // Keeps a still picture of the web view in place of it.
    void freeze();
    // Puts the web view back into this page's view.
    void thaw();

    void viewDidLoad() override;

protected:
    OFWebNavContentController() = default;

private:
    core::Ref<web::WebView> m_webView;
    core::Ref<ui::ImageView> m_imageView;
    bool m_isInset = false;
};

class OFWebNavController : public OFFramedNavigationController,
                           public web::WebViewDelegate,
                           public OFCustomLoader {
public:
    using Options = OFControllerLoader::Params;
    using Action = std::function<void(OFWebNavController&, const Options&)>;
    static constexpr const char* kCloseTitle = "Close";
    static constexpr const char* kFailedTitle = "Failed to load";
    static constexpr const char* kFailedMessage =
        "Sorry, but we had a problem displaying this screen.  Please try again soon.";
    static constexpr double kBarButtonDelay = 0.1;

    static core::Ref<OFWebNavController> controllerWithTitle(std::string title, std::string url,
                                                             bool useContentFrame);
    // Registers "OFWebNavController" (the loader's "WebNav", as the tabbed
    // dashboard makes its opening page); its parameters (customLoader) are
    // "url", "dismissOnPopToRoot" and "useContentFrame" ("true" or "1"),
    // others are logged and ignored. A stack is never pushed as a page: the
    // link rules refuse navigation controllers.
    static void registerClasses(ui::ClassRegistry& registry);
    void customLoader(const OFControllerLoader::Params& params) override;
    // Builds the stack with its first (empty) level; the title, URL and flags come after.
    bool init() override;
    ~OFWebNavController() override;

    // The first page's address: absolute, or relative to "server-url".
    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    // Kept for the creators that ask for the content frame; the pages are
    // laid out full size either way.
    bool useContentFrame() const { return m_useContentFrame; }
    void setUseContentFrame(bool use) { m_useContentFrame = use; }
    bool dismissOnPopToRoot() const { return m_dismissOnPopToRoot; }
    void setDismissOnPopToRoot(bool dismiss) { m_dismissOnPopToRoot = dismiss; }
    web::WebView* webView() const { return m_webView.get(); }
    // The provider the first page is signed with: the running client's unless set (tests).
    OFProvider* provider() const;
    void setProvider(OFProvider* provider) { m_provider = core::keepAlive(provider); }

    // Shows `html` as a page at `url` without the network (the scenes'
    // pages): the first page when the stack's view has not loaded yet,
    // else the next page, pushed as a link followed would push it.
    void showPageText(std::string html, std::string url);

    // Adds (or replaces) the action run for zaruzudiv://action/<name>.
    void mapAction(const std::string& name, Action action);
    // zaruzudiv://action/… and zaruzudiv://controller/… links.
    void performAction(const std::string& url);
    void pushControllerURL(const std::string& url);
    void pushControllerName(const std::string& name, const Options& options);
    // Asks the page to navigate to `url` (resolved against the page shown).
    void pushURLString(const std::string& url);
    void didTapBarButton();

    void actionStartLoading(const Options& options);
    void actionDomLoaded(const Options& options);
    void actionNavPop();
    void actionAlert(const Options& options);
    void actionAddBarButton(const Options& options);
    void actionDismissNavController();

    void pushViewController(ui::ViewController* controller, bool animated) override;
    core::Ref<ui::ViewController> popViewControllerAnimated(bool animated) override;
    std::vector<core::Ref<ui::ViewController>> popToRootViewControllerAnimated(bool animated) override;

    bool webViewShouldStartLoad(web::WebView* view, const net::UrlRequest& request,
                                web::NavigationType type) override;
    void webViewDidFinishLoad(web::WebView* view) override;
    void webViewDidFailLoad(web::WebView* view, const core::Error& error) override;

protected:
    OFWebNavController() = default;
    bool initWithTitle(std::string title, std::string url, bool useContentFrame);
    void viewDidLoad() override;
    // The bar (Close, Back) stays whatever a page pushed on the stack asks.
    Flags visibilityFlagsFor(ui::ViewController* page) override;

private:
    OFWebNavContentController* topContentPage() const;
    core::Ref<OFWebNavContentController> newContentPage();
    void requestFirstPage();
    void setTopRightBarButton(core::Ref<ui::BarButtonItem> item);

    std::string m_url;
    std::map<std::string, Action, std::less<>> m_actionMap;
    bool m_dismissOnPopToRoot = false;
    bool m_useContentFrame = false;
    bool m_awaitingDomLoaded = false;  // a bridge navigation reports its page itself
    core::Ref<web::WebView> m_webView;
    core::Ref<ui::ImageView> m_transitionImage;
    core::Ref<OFProvider> m_provider;
    std::optional<std::pair<std::string, std::string>> m_firstPageText;  // html, url
};
