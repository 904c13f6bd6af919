/*
 * Puts signed service pages into a web view and turns the links followed in them into dashboard
 * navigation. loadView builds the web view and spinner; viewWillAppear sizes them and starts the
 * first load, which runs through loadWebContent and loadSignedPage. The web view then calls back
 * on this page as its delegate: webViewShouldStartLoad rules on a navigation and may start a new
 * signed load or run a link command, and the other callbacks drive the spinner and the error page.
 * m_webView exists only once the view is loaded, so webView, loadWebContent and showPageText see
 * to that first.
 */
#include "online/pages/web/OFWebViewController.h"

#include <cmath>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFErrorText.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/pages/web/OFWebLinks.h"
#include "platform/core/Log.h"
#include "platform/web/WebUrl.h"

namespace {

// The orientation parameter the service's pages are asked with.
std::string orientationParameter(OFClientContext& context) {
    // A large screen answers "ipad" whichever way it is held, so there only the separate
    // "landscape" parameter tells the orientation.
    if (context.isLargeScreen()) return "ipad";
    return context.isInLandscapeMode() ? "landscape" : "Portrait";
}

}  // namespace

OFWebViewController::~OFWebViewController() {
    // The web view is reference-counted and could outlive this page through another holder, so it
    // must lose its delegate here or it would call a destroyed object.
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
}

// --- the view ------------------------------------------------------------------------------------

void OFWebViewController::loadView() {
    core::Ref<ui::View> container = ui::View::viewWithFrame(gfx::Rect{});
    container->setBackgroundColor(ui::Color::clearColor());
    container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    container->setAutoresizesSubviews(true);
    setView(container.get());

    // Should the view be loaded a second time, the earlier web view must not go on reporting its
    // load to this page.
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
    m_webView = web::WebView::webViewWithFrame(gfx::Rect{});
    m_webView->setDelegate(this);
    m_webView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_webView->setAutoresizesSubviews(true);
    m_webView->setBackgroundColor(ui::Color::clearColor());
    m_webView->setScalesPageToFit(true);
    container->addSubview(m_webView.get());

    m_loadingView = ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    m_loadingView->setFrame(gfx::makeRect(0, 0, kSpinnerSize, kSpinnerSize));
    m_loadingView->setHidesWhenStopped(true);
    container->addSubview(m_loadingView.get());
}

web::WebView* OFWebViewController::webView() {
    if (!m_webView) view();
    return m_webView.get();
}

void OFWebViewController::centreSpinner() {
    const gfx::Rect bounds = view()->bounds();
    const gfx::Rect frame = m_loadingView->frame();
    // Rounding keeps the spinner on whole coordinates: in a view 375 wide, 187.5 - 20 = 167.5
    // becomes 168.
    m_loadingView->setFrame(gfx::makeRect(std::round(bounds.size.width / 2 - frame.size.width / 2),
                                          std::round(bounds.size.height / 2 - frame.size.height / 2),
                                          frame.size.width, frame.size.height));
}

void OFWebViewController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    setTitle(getTitle());
    ui::View* container = view();
    // Taking the web view out and adding it again puts it above the spinner, which is why the
    // spinner is brought to the front further down.
    m_webView->removeFromSuperview();
    container->addSubview(m_webView.get());
    m_webView->setFrame(container->bounds());
    m_webView->setAlpha(1);
    m_webView->setNeedsLayout();
    centreSpinner();
    OFClientContext& context = ZaruZudiv::context();
    // A page loaded earlier learns here of a turn made since; a first load learns the orientation
    // from its request parameters.
    if (!context.isLargeScreen())
        m_webView->evaluateScript(context.isInLandscapeMode() ? "setOrientation('landscape')"
                                                              : "setOrientation('portrait')");
    container->bringSubviewToFront(m_loadingView.get());
    // The flag is set when a load is started, not when it succeeds, so a page that failed is not
    // asked for again by reappearing.
    if (!m_didFirstLoad) loadWebContent();
}

// --- loading -------------------------------------------------------------------------------------

OFProvider* OFWebViewController::provider() const {
    if (m_provider) return m_provider.get();
    return OFWebLinks::runningClientProvider();
}

void OFWebViewController::loadWebContent() {
    view();
    m_didFirstLoad = true;
    OFClientContext& context = ZaruZudiv::context();
    OAuthParameters parameters{
        OAuthURLRequestParameter::text("landscape", context.isInLandscapeMode() ? "1" : "0"),
        OAuthURLRequestParameter::text("orientation", orientationParameter(context))};
    // The subclass's parameters come after the two standard ones, in the order it gave them.
    for (OAuthURLRequestParameter& extra : getParameters()) parameters.push_back(std::move(extra));
    loadSignedPage(getAction(), std::move(parameters));
}

void OFWebViewController::loadSignedPage(const std::string& path, OAuthParameters parameters) {
    OFProvider* signer = provider();
    if (!signer || OFWebLinks::serviceHost().empty()) {
        core::log("OFWebViewController: no client or no server to ask for %s; shown as offline",
                  path.c_str());
        m_webView->loadHTMLString(OFWebLinks::offlineErrorPage(), "");
        return;
    }
    std::string reason;
    std::optional<net::UrlRequest> request =
        OFWebLinks::signedPageRequest(*signer, path, std::move(parameters), &reason);
    if (!request) {
        core::log("OFWebViewController: %s cannot be signed: %s", path.c_str(), reason.c_str());
        m_webView->loadHTMLString(OFWebLinks::failureErrorPage(reason), "");
        return;
    }
    m_webView->loadRequest(*request);
}

void OFWebViewController::showPageText(std::string html, std::string url) {
    view();
    m_didFirstLoad = true;
    m_webView->loadHTMLString(std::move(html), std::move(url));
}

// --- links ---------------------------------------------------------------------------------------

bool OFWebViewController::webViewShouldStartLoad(web::WebView* view, const net::UrlRequest& request,
                                                 web::NavigationType) {
    const std::string& url = request.url;
    const std::string scheme = web::urlScheme(url);
    if (scheme == OFWebLinks::kScheme) {
        // The test is on the page now showing, not on the link's target: what counts is who offers
        // the command.
        if (!OFWebLinks::linkMayDriveDashboard(view->url(), "OFWebViewController")) return false;
        // A taken link answers false, so the web view does not load it as well. The three built-in
        // words count as taken even when their action did nothing, such as a push of an
        // unregistered name.
        return !performSchemeLink(url);
    }
    if (scheme == "about") return true;  // the error page
    if (OFWebLinks::isStoreOrAffiliateUrl(url)) {
        OFWebLinks::openOutside(url);
        return false;
    }
    // Tested before isServiceUrl, whose yes would let the address load as it is, without a new
    // signature.
    if (OFWebLinks::isUrlOnHostOf(url, OFWebLinks::kOAuthRedirectHostSetting)) {
        std::string path = OFWebLinks::urlPath(url);
        // loadSignedPage wants a path relative to the server address, so "/a/b" becomes "a/b".
        if (!path.empty() && path.front() == '/') path.erase(0, 1);
        loadSignedPage(path, {});
        return false;
    }
    if (OFWebLinks::isServiceUrl(url)) return true;
    OFWebLinks::openOutside(url);  // off-site pages never run inside the dashboard
    return false;
}

// Answers whether the link was taken (else the web view gets it).
bool OFWebViewController::performSchemeLink(const std::string& url) {
    std::optional<OFWebLinks::SchemeCommand> command = OFWebLinks::parseSchemeCommand(url);
    if (!command) return false;
    if (command->word == "pop") {
        webActionPopController(command->parameters);
    } else if (command->word == "push") {
        webActionPushController(command->parameters);
    } else if (command->word == "ipurchase") {
        webActionPushIPurchase(command->parameters);
    } else {
        return performPageCommand(command->word, command->parameters);
    }
    return true;
}

bool OFWebViewController::webActionPopController(const std::optional<std::vector<std::string>>&) {
    ui::NavigationController* nav = navigationController();
    if (!nav) return false;
    nav->popViewControllerAnimated(true);
    return true;
}

bool OFWebViewController::webActionPushController(const std::optional<std::vector<std::string>>& parameters) {
    if (!parameters || parameters->size() != 1) return false;
    const std::string& name = parameters->front();
    if (!OFControllerLoader::getControllerClass(name)) {
        core::log("OFWebViewController: no page is registered as \"%s\"; not pushed", name.c_str());
        return false;
    }
    core::Ref<ui::ViewController> page = OFControllerLoader::load(name);
    ui::NavigationController* nav = navigationController();
    // A navigation stack cannot be pushed onto another one, and a registered name such as "WebNav"
    // may load as one, so the loaded object's type is checked.
    if (!page || !nav || dynamic_cast<ui::NavigationController*>(page.get())) return false;
    nav->pushViewController(page.get(), true);
    return true;
}

bool OFWebViewController::webActionPushIPurchase(const std::optional<std::vector<std::string>>& parameters) {
    if (!parameters || parameters->size() != 1) return false;
    core::Ref<OFApplicationDescriptionController> page =
        OFApplicationDescriptionController::applicationDescriptionForId(parameters->front(),
                                                                        kPurchasePlacement);
    ui::NavigationController* nav = navigationController();
    if (!page || !nav) return false;
    nav->pushViewController(page.get(), true);
    return true;
}

// --- the load's progress -------------------------------------------------------------------------

void OFWebViewController::webViewDidStartLoad(web::WebView*) {
    m_loadingView->startAnimating();
}

void OFWebViewController::webViewDidFinishLoad(web::WebView*) {
    m_loadingView->stopAnimating();
}

void OFWebViewController::webViewDidFailLoad(web::WebView* view, const core::Error& error) {
    // Such a load was usually replaced by another one or turned into a link action, so an error
    // page here would overwrite what took its place.
    if (error.code == net::kUrlErrorCancelled || error.code == web::kWebErrorFrameLoadInterrupted) return;
    m_loadingView->stopAnimating();
    // Error codes are unique only within their domain, so both are compared.
    if (error.domain == net::kUrlErrorDomain && error.code == net::kUrlErrorNotConnectedToInternet)
        view->loadHTMLString(OFWebLinks::offlineErrorPage(), "");
    else
        view->loadHTMLString(OFWebLinks::failureErrorPage(OFErrorText::description(error)), "");
}
