// Sections: content pages · the stack · links · actions · the stack's moves · loads

#include "online/pages/web/OFWebNavController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/pages/web/OFWebLinks.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TextEscapes.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/web/ScriptBridge.h"
#include "platform/web/WebUrl.h"

namespace {

// Keeps one web view moving between the levels of a navigation stack, so that page loads, bridge
// links and the dashboard's push and pop stay in step. A load either passes
// webViewShouldStartLoad, becomes an entry in the action table, becomes a pushed native page, or
// leaves for the desktop browser. The web view is transparent (alpha 0) from the start of a
// navigation until actionDomLoaded fades it in. m_awaitingDomLoaded tells the two kinds of load
// apart: set, the page's own bridge link is expected to report it; clear, webViewDidFinishLoad
// reports it. Freezing the old level has to come before the web view moves to another.
constexpr auto kFlexibleSize = ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight;
constexpr float kBarButtonImageSide = 30;

}  // namespace

// --- content pages -------------------------------------------------------------------------------

core::Ref<OFWebNavContentController> OFWebNavContentController::controllerWithWebView(
    web::WebView* webView, ui::ImageView* imageView, bool isInset) {
    return core::makeInitialised(new OFWebNavContentController, [&](OFWebNavContentController& made) {
        if (!made.init()) return false;
        made.m_webView = core::keepAlive(webView);
        made.m_imageView = core::keepAlive(imageView);
        made.m_isInset = isInset;
        return true;
    });
}

// Loading this view takes the shared web view into this level. The level that showed it before
// must therefore be frozen already, as actionStartLoading does before it pushes.
void OFWebNavContentController::viewDidLoad() {
    OFViewController::viewDidLoad();
    m_imageView->setFrame(view()->bounds());
    m_webView->setFrame(view()->bounds());
    m_webView->setBackgroundColor(ui::Color::clearColor());
    m_webView->setOpaque(false);
    view()->addSubview(m_webView.get());
}

// The picture takes the web view's own frame, so the still lies exactly where the live page was.
// The image view is the stack's m_transitionImage, the same object for every level newContentPage
// makes, so a freeze replaces the picture of an earlier one.
void OFWebNavContentController::freeze() {
    m_imageView->setFrame(m_webView->frame());
    m_imageView->setImage(m_webView->snapshot().get());
    view()->addSubview(m_imageView.get());
}

// The frame is set again from this level's current bounds, because the web view may have been laid
// out for another level in between.
void OFWebNavContentController::thaw() {
    m_webView->setFrame(view()->bounds());
    view()->addSubview(m_webView.get());
}

// --- the stack -----------------------------------------------------------------------------------

core::Ref<OFWebNavController> OFWebNavController::controllerWithTitle(std::string title, std::string url,
                                                                      bool useContentFrame) {
    return core::makeInitialised(new OFWebNavController, [&](OFWebNavController& made) {
        return made.initWithTitle(std::move(title), std::move(url), useContentFrame);
    });
}

void OFWebNavController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFWebNavController, ui::NavigationController>(
        "OFWebNavController", [] { return core::Ref<OFWebNavController>(new OFWebNavController); });
}

// Has to run before the stack's view loads, since viewDidLoad reads the address to request the
// first page. A flag is true for exactly "true" or "1"; any other text, such as "TRUE" or "yes",
// sets it to false.
void OFWebNavController::customLoader(const OFControllerLoader::Params& params) {
    for (const auto& [key, value] : params) {
        if (key == "url")
            setUrl(value);
        else if (key == "dismissOnPopToRoot")
            setDismissOnPopToRoot(value == "true" || value == "1");
        else if (key == "useContentFrame")
            setUseContentFrame(value == "true" || value == "1");
        else
            core::log("OFWebNavController: unknown parameter %s ignored", key.c_str());
    }
}

bool OFWebNavController::initWithTitle(std::string title, std::string url, bool useContentFrame) {
    // Both fields are set before initWithRootViewController, which runs init(): the first content
    // page is made in there and takes m_useContentFrame as its inset flag. The title can wait
    // until the stack exists.
    m_url = std::move(url);
    m_useContentFrame = useContentFrame;
    if (!initWithRootViewController(nullptr)) return false;  // init() builds the stack
    setTitle(std::move(title));
    return true;
}

// Makes the shared views, fills the action table and puts in the first level, without starting a
// load; that waits for viewDidLoad. A subclass or creator may change the address or the actions
// until then.
bool OFWebNavController::init() {
    if (!OFFramedNavigationController::init()) return false;
    m_webView = web::WebView::webViewWithFrame(gfx::Rect{});
    m_transitionImage = ui::ImageView::imageViewWithFrame(gfx::Rect{});
    if (!m_webView || !m_transitionImage) return false;
    m_webView->setDelegate(this);
    m_webView->setAutoresizingMask(kFlexibleSize);
    // Hidden until the first page reports domLoaded, so no half-built page shows.
    m_webView->setAlpha(0);
    m_transitionImage->setAutoresizingMask(kFlexibleSize);
    m_transitionImage->setContentMode(ui::ContentMode::TopLeft);
    mapAction("startLoading", [](OFWebNavController& nav, const Options& o) { nav.actionStartLoading(o); });
    mapAction("domLoaded", [](OFWebNavController& nav, const Options& o) { nav.actionDomLoaded(o); });
    mapAction("navPop", [](OFWebNavController& nav, const Options&) { nav.actionNavPop(); });
    mapAction("alert", [](OFWebNavController& nav, const Options& o) { nav.actionAlert(o); });
    mapAction("addBarButton", [](OFWebNavController& nav, const Options& o) { nav.actionAddBarButton(o); });
    mapAction("dismissNavController",
              [](OFWebNavController& nav, const Options&) { nav.actionDismissNavController(); });
    core::Ref<OFWebNavContentController> first = newContentPage();
    if (!first) return false;
    // Calls the base class directly because the override of pushViewController animates whatever
    // it is told, and the first level has nothing to slide over.
    OFFramedNavigationController::pushViewController(first.get(), false);
    return true;
}

// The content pages hold references to the web view too, so it can outlive the stack. Stopping the
// load and clearing the delegate keeps it from calling back into a destroyed object. The check
// covers an init() that failed before the web view was made.
OFWebNavController::~OFWebNavController() {
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
}

core::Ref<OFWebNavContentController> OFWebNavController::newContentPage() {
    return OFWebNavContentController::controllerWithWebView(m_webView.get(), m_transitionImage.get(),
                                                            m_useContentFrame);
}

void OFWebNavController::viewDidLoad() {
    OFFramedNavigationController::viewDidLoad();
    view()->setClipsToBounds(true);
    view()->setBackgroundColor(ui::Color::colorWithWhite(0.8f, 1));
    view()->setAutoresizingMask(kFlexibleSize);
    ui::ViewController* top = topViewController();
    top->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle(kCloseTitle, ui::BarButtonItemStyle::Bordered, this,
                                         CORE_SELECTOR(OFWebNavController, actionDismissNavController))
            .get());
    // Text handed to showPageText before the view existed takes the place of the signed request.
    // m_awaitingDomLoaded is still false here, so either kind of first page is reported by
    // webViewDidFinishLoad.
    if (m_firstPageText) {
        showLoadingIndicator();
        m_webView->loadHTMLString(m_firstPageText->first, m_firstPageText->second);
    } else {
        requestFirstPage();
    }
}

// Before the view loads the text is just stored, and a second call replaces the first. Afterwards
// each call pushes a new level through actionStartLoading.
void OFWebNavController::showPageText(std::string html, std::string url) {
    if (!isViewLoaded()) {
        m_firstPageText.emplace(std::move(html), std::move(url));
        return;
    }
    actionStartLoading({});
    // actionStartLoading has just set the flag. Left set, webViewDidFinishLoad would return early
    // and the web view would stay at alpha 0.
    m_awaitingDomLoaded = false;  // a plain load: its page reports itself when it has arrived
    m_webView->loadHTMLString(std::move(html), std::move(url));
}

OFProvider* OFWebNavController::provider() const {
    return m_provider ? m_provider.get() : OFWebLinks::runningClientProvider();
}

// Keeps nothing but the path of the address: "webnav/index.html" resolves to a URL whose path is
// "/webnav/index.html", and the leading slash is removed to make it relative to "server-url"
// again. A host given in m_url is dropped along with the query.
void OFWebNavController::requestFirstPage() {
    // The address may be relative to the service ("webnav/index.html"); its query is not used.
    std::string path = OFWebLinks::urlPath(web::resolveUrl(OFWebLinks::serviceUrl(), m_url));
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    OFClientContext& context = ZaruZudiv::context();
    OAuthParameters parameters{
        OAuthURLRequestParameter::text("landscape", context.isInLandscapeMode() ? "1" : "0"),
        OAuthURLRequestParameter::text("orientation", std::to_string(OFDashboard::dashboardOrientation()))};
    OFProvider* signer = provider();
    std::string reason = "no client to sign with";
    std::optional<net::UrlRequest> request =
        signer ? OFWebLinks::signedPageRequest(*signer, path, std::move(parameters), &reason) : std::nullopt;
    showLoadingIndicator();
    if (!request) {
        // A request that could not be signed takes the same route as a failed load: alert, log,
        // indicator hidden, and the stack ended if it is set to do so. The indicator is shown
        // first so that this route has one to hide.
        webViewDidFailLoad(m_webView.get(), core::Error{"OFWebNavController", 0, reason});
        return;
    }
    m_webView->loadRequest(*request);
}

OFWebNavContentController* OFWebNavController::topContentPage() const {
    return dynamic_cast<OFWebNavContentController*>(topViewController());
}

// --- links ---------------------------------------------------------------------------------------

bool OFWebNavController::webViewShouldStartLoad(web::WebView* view, const net::UrlRequest& request,
                                                web::NavigationType type) {
    const std::string& url = request.url;
    const std::string scheme = web::urlScheme(url);
    if (scheme == OFWebLinks::kScheme) {
        // Judged by the address of the page now shown, not by the link, since any page can write a
        // "zaruzudiv:" link.
        if (!OFWebLinks::linkMayDriveDashboard(view->url(), "OFWebNavController")) return false;
        const std::string host = web::urlHost(url);
        if (host == "action")
            performAction(url);
        else if (host == "controller")
            pushControllerURL(url);
        // Bridge links are never loaded, even when their host is neither "action" nor
        // "controller".
        return false;
    }
    if (scheme == "about") return true;
    // Service pages load in place unless the player clicked a link in a document carrying the
    // "of:webnav" meta. Then this load is refused and the page's script is asked to navigate
    // instead, so that a level is pushed first. Loads of other types pass, or a script's own
    // navigation would be sent round again.
    if (OFWebLinks::isServiceUrl(url)) {
        if (type != web::NavigationType::LinkClicked || !view->document() ||
            !view->document()->metaContent("of:webnav"))
            return true;
        pushURLString(url);
        return false;
    }
    OFWebLinks::openOutside(url);  // the store, affiliate links and every other off-site page
    return false;
}

void OFWebNavController::mapAction(const std::string& name, Action action) {
    m_actionMap["/" + name] = std::move(action);
}

void OFWebNavController::performAction(const std::string& url) {
    const auto found = m_actionMap.find(OFWebLinks::urlPath(url));
    if (found == m_actionMap.end()) {
        core::log("Unhandled action! %s", url.c_str());
        return;
    }
    // Runs a copy, so an action that calls mapAction for its own name does not destroy the
    // function while it is executing.
    const Action action = found->second;
    action(*this, OFWebLinks::optionsFromQuery(OFWebLinks::urlQuery(url).value_or("")));
}

void OFWebNavController::pushControllerURL(const std::string& url) {
    std::string name = OFWebLinks::urlPath(url);
    std::erase(name, '/');
    pushControllerName(name, OFWebLinks::optionsFromQuery(OFWebLinks::urlQuery(url).value_or("")));
}

void OFWebNavController::pushControllerName(const std::string& name, const Options& options) {
    if (!OFControllerLoader::getControllerClass(name)) {
        core::log("OFWebNavController: no page is registered as \"%s\"; not pushed", name.c_str());
        return;
    }
    core::Ref<ui::ViewController> page = OFControllerLoader::loadWithParamsDictionary(name, options);
    if (!page || dynamic_cast<ui::NavigationController*>(page.get())) return;  // a stack is never a page
    // Any non-empty result of the script counts as the flag being set. The new page then shares
    // the current page's right button, unless it brought one of its own. This is read before the
    // push, while the top is still the page that sent the link.
    const bool global = !m_webView->evaluateScript("OF.flags.globalBarButton").empty();
    ui::ViewController* top = topViewController();
    if (global && top && !page->navigationItem()->rightBarButtonItem())
        page->navigationItem()->setRightBarButtonItem(top->navigationItem()->rightBarButtonItem());
    pushViewController(page.get(), true);
}

void OFWebNavController::pushURLString(const std::string& url) {
    const std::string absolute = web::resolveUrl(m_webView->url(), url);
    // The address goes in as a quoted literal, so a quote or backslash in it cannot end the string
    // and change the script.
    m_webView->evaluateScript("OF.navigateToUrl(" + core::quotedLiteral(absolute, '\'') + ", {})");
}

// The page's script hears of the tap before the title changes. "Edit" and "Done" then swap on each
// tap, style included; a button with any other title is left as it is.
void OFWebNavController::didTapBarButton() {
    m_webView->evaluateScript("OF.tappedBarButton()");
    ui::ViewController* top = topViewController();
    ui::BarButtonItem* item = top ? top->navigationItem()->rightBarButtonItem() : nullptr;
    if (!item) return;
    if (item->title() == "Edit") {
        item->setTitle("Done");
        item->setStyle(ui::BarButtonItemStyle::Done);
    } else if (item->title() == "Done") {
        item->setTitle("Edit");
        item->setStyle(ui::BarButtonItemStyle::Bordered);
    }
}

// --- actions -------------------------------------------------------------------------------------

void OFWebNavController::actionStartLoading(const Options& options) {
    m_awaitingDomLoaded = true;
    // The top may be a native page, which has no web view to freeze; then just the new level is
    // pushed. The snapshot must precede the alpha of 0, and both must precede the push, which
    // takes the web view away.
    if (OFWebNavContentController* top = topContentPage()) {
        showLoadingIndicator();
        top->freeze();
        m_webView->setAlpha(0);
    }
    core::Ref<OFWebNavContentController> page = newContentPage();
    page->setTitle(OFWebLinks::optionValue(options, "title").value_or(""));
    pushViewController(page.get(), true);
}

void OFWebNavController::actionDomLoaded(const Options& options) {
    m_awaitingDomLoaded = false;
    hideLoadingIndicator();
    ui::ViewAnimation::beginAnimations("fadeIn", nullptr);
    m_webView->setAlpha(1);
    ui::ViewAnimation::commitAnimations();
    ui::ViewController* top = topViewController();
    if (!top) return;
    ui::NavigationItem* item = top->navigationItem();
    // A button already present wins, so the first page keeps its "Close" even if its metas name a
    // barButton. The addBarButton action makes no such check and replaces what is there.
    if (!item->rightBarButtonItem() &&
        (OFWebLinks::optionValue(options, "barButton") || OFWebLinks::optionValue(options, "barButtonImage")))
        actionAddBarButton(options);
    const std::optional<std::string> title = OFWebLinks::optionValue(options, "title");
    // A title given to startLoading wins over the page's own; this one fills in when that was
    // empty.
    if (top->title().empty() && title && !title->empty()) top->setTitle(*title);
    const std::optional<std::string> titleImage = OFWebLinks::optionValue(options, "titleImage");
    // The text "null" is treated as no image. The picture takes half the bar's width and its full
    // height: a bar of 320 by 44 gives 160 by 44.
    if (titleImage && !titleImage->empty() && *titleImage != "null" && !item->titleView()) {
        const gfx::Size bar = navigationBar()->bounds().size;
        core::Ref<OFImageView> picture =
            OFImageView::imageViewWithFrame(gfx::makeRect(0, 0, bar.width / 2, bar.height));
        picture->setOpaque(false);
        picture->setUseSharpCorners(true);
        picture->setImageUrl(web::resolveUrl(m_webView->url(), *titleImage), true);
        item->setTitleView(picture.get());
    }
}

void OFWebNavController::actionNavPop() {
    popViewControllerAnimated(true);
}

void OFWebNavController::actionAlert(const Options& options) {
    core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
        OFWebLinks::optionValue(options, "title").value_or(""),
        OFWebLinks::optionValue(options, "message").value_or(""), nullptr, "OK", {});
    if (alert) alert->show();
}

// The image wins when both options are given. With neither, the item stays null and is passed on
// as such.
void OFWebNavController::actionAddBarButton(const Options& options) {
    core::Ref<ui::BarButtonItem> item;
    if (std::optional<std::string> image = OFWebLinks::optionValue(options, "barButtonImage")) {
        // Fetched through the image cache, never blocking the main thread.
        core::Ref<OFImageView> picture =
            OFImageView::imageViewWithFrame(gfx::makeRect(0, 0, kBarButtonImageSide, kBarButtonImageSide));
        picture->setUnframed(true);
        picture->setImageUrl(web::resolveUrl(m_webView->url(), *image));
        picture->addTarget(this, CORE_SELECTOR(OFWebNavController, didTapBarButton),
                           ui::ControlEvent::TouchUpInside);
        item = ui::BarButtonItem::itemWithCustomView(picture.get());
    } else if (std::optional<std::string> title = OFWebLinks::optionValue(options, "barButton")) {
        item = ui::BarButtonItem::itemWithTitle(*title, ui::BarButtonItemStyle::Bordered, this,
                                                CORE_SELECTOR(OFWebNavController, didTapBarButton));
    }
    setTopRightBarButton(std::move(item));
}

void OFWebNavController::setTopRightBarButton(core::Ref<ui::BarButtonItem> item) {
    // The page is chosen now and kept alive, so the button reaches the page that asked for it even
    // if another is pushed within the 0.1 second delay. The task captures no reference to the
    // stack, which may be gone by then.
    core::Ref<ui::ViewController> top = core::keepAlive(topViewController());
    core::RunLoop::main()->postAfter(kBarButtonDelay, [top, item] {
        if (top) top->navigationItem()->setRightBarButtonItem(item.get());
    });
}

void OFWebNavController::actionDismissNavController() {
    OFRootController* root = OFDashboard::getRootController();
    if (root && root->modalViewController() == this) {
        root->dismissModalViewControllerAnimated(true);
        return;
    }
    if (ui::ViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
}

// --- the stack's moves ---------------------------------------------------------------------------

OFFramedNavigationController::Flags OFWebNavController::visibilityFlagsFor(ui::ViewController* page) {
    Flags flags = OFFramedNavigationController::visibilityFlagsFor(page);
    flags.showNavBar = true;
    return flags;
}

// The animated argument is ignored: every push through here slides.
void OFWebNavController::pushViewController(ui::ViewController* controller, bool) {
    OFFramedNavigationController::pushViewController(controller, true);
}

// What happens to the web view depends on the top two levels. Content over content freezes the
// top, moves the web view down and sends the page back. A native page over content just returns
// the web view, which still holds the right page. Content over a native page just freezes. With a
// single level nothing is moved.
core::Ref<ui::ViewController> OFWebNavController::popViewControllerAnimated(bool animated) {
    const auto& stack = viewControllers();
    if (stack.size() >= 2) {
        auto* top = dynamic_cast<OFWebNavContentController*>(stack[stack.size() - 1].get());
        auto* below = dynamic_cast<OFWebNavContentController*>(stack[stack.size() - 2].get());
        if (top) top->freeze();
        if (below) {
            below->thaw();
            if (top) {
                m_webView->setAlpha(0);
                // Set before the script runs, so that the load it starts is not taken for a plain
                // one; the page's domLoaded reveals it.
                m_awaitingDomLoaded = true;
                m_webView->evaluateScript("OF.goBack()");
                if (!m_webView->isLoading()) {  // nothing to go back to: show the page as it is
                    m_awaitingDomLoaded = false;
                    m_webView->setAlpha(1);
                }
            }
        }
    }
    return OFFramedNavigationController::popViewControllerAnimated(animated);
}

// When the pop ends the stack, no page is popped and the returned list is empty, since the whole
// stack leaves at once. Otherwise the pop is animated whatever the argument says.
std::vector<core::Ref<ui::ViewController>> OFWebNavController::popToRootViewControllerAnimated(bool) {
    if (m_dismissOnPopToRoot) {
        actionDismissNavController();
        return {};
    }
    return OFFramedNavigationController::popToRootViewControllerAnimated(true);
}

// --- loads ---------------------------------------------------------------------------------------

void OFWebNavController::webViewDidFinishLoad(web::WebView* view) {
    // A page that arrived by a plain load (the first, a link followed in
    // place) reports itself here; a bridge navigation's domLoaded follows.
    if (m_awaitingDomLoaded) return;
    // Runs through the action table as a page's own link would, so an action replaced with
    // mapAction applies here too.
    performAction(view->domLoadedLink());
}

void OFWebNavController::webViewDidFailLoad(web::WebView*, const core::Error& error) {
    // A cancelled load leaves the flag and the indicator untouched, since another navigation may
    // have taken its place and still need them.
    if (error.domain == net::kUrlErrorDomain && error.code == net::kUrlErrorCancelled) return;
    core::Ref<ui::AlertView> alert =
        ui::AlertView::alertWithTitle(kFailedTitle, kFailedMessage, nullptr, "OK", {});
    if (alert) alert->show();
    core::log("OFWebNavController load error: %s %d %s", error.domain.c_str(), error.code,
              error.message.c_str());
    m_awaitingDomLoaded = false;
    hideLoadingIndicator();
    // With two or more levels the stack stays, as the player can still go back.
    if (viewControllers().size() < 2 && m_dismissOnPopToRoot) actionDismissNavController();
}
