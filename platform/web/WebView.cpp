// The web view (WebView.h).
//
// Sections: creation · loading · a page arrives · layout · links and the
// bridge
#include "platform/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/text/FieldOrder.h"
#include "platform/ui/views/Device.h"
#include "platform/web/AsciiText.h"
#include "platform/web/FormControls.h"
#include "platform/web/PageLoader.h"
#include "platform/web/PageResources.h"
#include "platform/web/PageView.h"
#include "platform/web/ScriptBridge.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/WebUrl.h"

namespace web {
namespace {

// load() gives this address an empty page of its own, so it never reaches the loader.
constexpr const char* kBlankPage = "about:blank";

net::UrlRequest requestFor(std::string url) {
    net::UrlRequest request;
    request.url = std::move(url);
    return request;
}

core::Error webError(int code, std::string message) {
    return core::Error{kWebErrorDomain, code, std::move(message)};
}

// A main page the server answered with an error status: what the page's
// error screen says ("The server answered 404 (Not Found).").
core::Error httpStatusError(int status) {
    // Stays null for a status without a text below, and the message then carries the bare number:
    // "The server answered 418."
    const char* reason = nullptr;
    switch (status) {
        case 400:
            reason = "Bad Request";
            break;
        case 401:
            reason = "Unauthorized";
            break;
        case 403:
            reason = "Forbidden";
            break;
        case 404:
            reason = "Not Found";
            break;
        case 500:
            reason = "Internal Server Error";
            break;
        case 502:
            reason = "Bad Gateway";
            break;
        case 503:
            reason = "Service Unavailable";
            break;
        default:
            break;
    }
    return webError(kWebErrorHttpStatus, reason ? core::format("The server answered %d (%s).", status, reason)
                                                : core::format("The server answered %d.", status));
}

// The width a viewport meta asks for ("width=980, user-scalable=no"); none
// for "device-width" or no meta.
std::optional<int> viewportWidth(const WebDocument& page) {
    const std::optional<std::string> content = page.metaContent("viewport");
    if (!content) return std::nullopt;
    const std::string text = asciiLowercase(*content);
    const size_t at = text.find("width=");
    // A letter right before the match makes it the tail of a longer word. Only the first match is
    // looked at, so such a page counts as asking for no width.
    if (at == std::string::npos || (at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]))))
        return std::nullopt;
    // atoi() stops at the first character that is no digit: "980, user-scalable=no" gives 980, and
    // "device-width" gives 0, which the next line turns into none.
    const int width = std::atoi(text.c_str() + at + 6);
    if (width <= 0) return std::nullopt;
    return std::min(width, 4096);
}

// The first view of the tree named `name` that is the first responder.
ui::View* firstResponderNamed(ui::View* root, const std::string& name) {
    // Depth first, the root itself included. The pointer returned is borrowed from the view tree.
    if (root->debugName() == name && root->isFirstResponder()) return root;
    for (const auto& child : root->subviews())
        if (ui::View* found = firstResponderNamed(child.get(), name)) return found;
    return nullptr;
}

}  // namespace

// --- creation ------------------------------------------------------------------------

WebView::WebView() = default;

core::Ref<WebView> WebView::webViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new WebView, [&](WebView& v) { return v.initWithFrame(frame); });
}

bool WebView::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setBackgroundColor(ui::Color::whiteColor());
    scroll_ = ui::ScrollView::scrollViewWithFrame(bounds());
    scroll_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    page_ = PageView::make();
    // The handler holds a bare this, so the destructor takes it away again before the view is
    // gone.
    page_->setTapHandler([this](gfx::Point p) { linkTapped(p); });
    scroll_->addSubview(page_.get());
    addSubview(scroll_.get());
    forms_ = FormControls::make([this](net::UrlRequest request) { submitForm(std::move(request)); });
    scroll_->setDelegate(forms_.get());  // controls come near as the page scrolls
    // Made before there is a page, because setPictureBudget(), pageWork() and others use
    // resources_ without a null check.
    resources_ = makeResources();
    return true;
}

WebView::~WebView() {
    // False, because the delegate must not be called with a view that is being destroyed.
    cancelLoad(false);
    cancelArrivals();
    if (forms_) forms_->clear();
    // The page view was handed a raw pointer to the document, so it lets go before document_ is
    // reset; the document in turn was built with a raw pointer to resources_, which therefore goes
    // last.
    if (page_) {
        page_->setTapHandler({});
        page_->show(nullptr, 1, {});
    }
    document_.reset();
    resources_.reset();
}

// --- loading ---------------------------------------------------------------------------

void WebView::loadRequest(const net::UrlRequest& request) {
    // The page shown stays in place until showIncoming() has a new one ready; a load that fails or
    // is refused before that leaves it and the history as they are.
    Navigation navigation;
    navigation.request = request;
    navigate(std::move(navigation));
}

void WebView::loadHTMLString(std::string html, std::string baseUrl) {
    Navigation navigation;
    // With html set, load() takes the text as given and the address serves as the page's URL,
    // whatever its scheme.
    navigation.request = requestFor(baseUrl.empty() ? kBlankPage : std::move(baseUrl));
    navigation.html = std::move(html);
    navigate(std::move(navigation));
}

void WebView::stopLoading() {
    cancelLoad(true);
}

void WebView::goBack() {
    if (canGoBack()) navigate(backNavigation());
}

WebView::Navigation WebView::backNavigation() const {
    // An entry before current_ must exist, so callers check canGoBack() first. current_ itself
    // does not move here; showIncoming() moves it once the page is shown, so a failed way back
    // changes nothing.
    const HistoryEntry& previous = history_[current_ - 1];
    Navigation navigation;
    navigation.request = previous.request;
    navigation.type = NavigationType::BackForward;
    navigation.historyIndex = current_ - 1;
    // The stored source goes along, and load() delivers it without asking the server.
    navigation.html = previous.html;
    navigation.charset = previous.charset;
    navigation.receivedBytes = previous.receivedBytes;
    return navigation;
}

void WebView::reload() {
    if (history_.empty()) return;
    const HistoryEntry& shown = history_[current_];
    Navigation navigation;
    navigation.request = shown.request;
    navigation.type = NavigationType::Reload;
    // An http page is fetched anew. Anything else has no server to ask, so its stored source is
    // shown again with the charset and byte count it came with.
    if (!isHttpUrl(shown.request.url)) {
        navigation.html = shown.html;
        navigation.charset = shown.charset;
        navigation.receivedBytes = shown.receivedBytes;
    }
    navigate(std::move(navigation));
}

bool WebView::isLoading() const {
    // The three stages of a load in order: waiting for the page itself, holding a checked page
    // until its style sheets are in, and showing a page whose other files still come.
    return loading_.has_value() || incoming_.has_value() || awaitingResources_;
}

const net::UrlRequest* WebView::request() const {
    // Points into history_, so it must not be kept across the next page shown.
    return history_.empty() ? nullptr : &history_[current_].request;
}

std::string WebView::url() const {
    return history_.empty() ? std::string() : history_[current_].request.url;
}

bool WebView::allows(const net::UrlRequest& request, NavigationType type) {
    return delegate_.ask(true,
                         [&](WebViewDelegate& d) { return d.webViewShouldStartLoad(this, request, type); });
}

bool WebView::navigate(Navigation navigation) {
    // The delegate may drop the last reference to the view while it is being asked or told; self
    // keeps the view until load() has returned.
    const auto self = core::keepAlive(this);
    // Asked before anything is cancelled, so a refused navigation leaves a running load alone.
    if (!allows(navigation.request, navigation.type)) return false;
    load(std::move(navigation));
    return true;
}

void WebView::load(Navigation navigation) {
    if (!navigation.html && navigation.request.url == kBlankPage) navigation.html = "";
    // Text handed in may have any address; without text the address must be http or https with a
    // host.
    if (!navigation.html && !isHttpUrl(navigation.request.url)) {
        // A load under way is reported as cancelled first, then the new address as one that cannot
        // be shown, so the delegate can hear two failures here.
        cancelLoad(true);
        delegate_.call([&](WebViewDelegate& d) {
            d.webViewDidFailLoad(this, webError(kWebErrorCannotShowUrl,
                                                "The address cannot be shown: " + navigation.request.url));
        });
        return;
    }
    // Has to come before loading_ is set, because cancelLoad() empties loading_.
    cancelLoad(true);
    loading_ = std::move(navigation);
    refusedRedirect_.reset();
    delegate_.call([&](WebViewDelegate& d) { d.webViewDidStartLoad(this); });
    if (!loading_) return;  // stopped by the delegate
    if (loading_->html) {
        // Delivered on a later turn of the run loop, so the caller of loadHTMLString() gets
        // control back before the page arrives. cancelLoad() invalidates the timer.
        delivery_ = core::RunLoop::current()->postAfter(0, [this] {
            delivery_.reset();
            if (!loading_ || !loading_->html) return;
            std::string html = std::move(*loading_->html);
            std::string charset = loading_->charset;
            pageArrived(loading_->request.url, std::move(html), std::move(charset));
        });
        return;
    }
    net::UrlRequest request = loading_->request;
    // A body over this limit comes back as kUrlErrorBodyTooLarge, which pageFailed() turns into a
    // refused page.
    request.maxBodyBytes = limits_.maxBytes;
    const std::string address = request.url;
    loader_ =
        PageLoader::start(request, {[this](const net::UrlRequest& next) { return redirectAllowed(next); },
                                    [this, address](const net::UrlResponse& response, std::string body) {
                                        mainPageLoaded(response, std::move(body), address);
                                    },
                                    [this](const core::Error& error) {
                                        loader_.reset();
                                        pageFailed(error);
                                    }});
    if (!loader_) failLoad(webError(kWebErrorCannotShowUrl, "The address cannot be loaded: " + address));
}

void WebView::mainPageLoaded(const net::UrlResponse& response, std::string body, const std::string& address) {
    loader_.reset();
    // The address after redirects becomes the page's URL, against which its links are resolved;
    // the requested one stands in when the response names none.
    const std::string landed = response.url.empty() ? address : response.url;
    // A redirect the URL loader cannot follow (to another scheme) arrives as
    // the answer: it is asked about like any other.
    const std::string* location = response.valueForHTTPHeaderField("Location");
    // Either answer ends the load. redirectAllowed() records its own refusal, and an address it
    // would accept is marked here as one that cannot be shown, since the loader did not follow it.
    // A redirect refused earlier is not asked about twice.
    if (!refusedRedirect_ && location && response.statusCode >= 300 && response.statusCode < 400 &&
        redirectAllowed(requestFor(resolveUrl(landed, *location))))
        refusedRedirect_ = kWebErrorCannotShowUrl;
    if (!loading_) return;  // stopped meanwhile
    if (refusedRedirect_) {
        // Copied out before failLoad(), with the code choosing the message: interrupted means the
        // delegate said no, the other that the address is not http or https with a host.
        const int code = *refusedRedirect_;
        failLoad(webError(code, code == kWebErrorFrameLoadInterrupted
                                    ? "The load was interrupted by a refused redirect."
                                    : "The page redirected to an address that cannot be shown."));
        return;
    }
    // The server's own error text is not the page: the load fails with the status.
    if (response.statusCode >= 400) {
        failLoad(httpStatusError(response.statusCode));
        return;
    }
    const std::string* contentType = response.valueForHTTPHeaderField("Content-Type");
    pageArrived(landed, std::move(body), contentType ? charsetOfContentType(*contentType) : std::string());
}

bool WebView::redirectAllowed(const net::UrlRequest& next) {
    if (!loading_) return false;
    const auto self = core::keepAlive(this);
    // The delegate is asked before the scheme is checked, so it also sees redirects to addresses
    // this view cannot show and may act on them.
    if (!allows(next, NavigationType::Other)) {
        refusedRedirect_ = kWebErrorFrameLoadInterrupted;
        return false;
    }
    if (!isHttpUrl(next.url)) {
        refusedRedirect_ = kWebErrorCannotShowUrl;
        return false;
    }
    // The delegate may have stopped the load while it was asked.
    return loading_.has_value();
}

void WebView::cancelLoad(bool tellDelegate) {
    if (loader_) loader_->cancel();
    loader_.reset();
    if (delivery_) delivery_->invalidate();
    delivery_.reset();
    // Read before the fields below are emptied, since isLoading() looks at them.
    const bool wasLoading = isLoading();
    // Only a page still waiting for files has them cancelled; a finished page keeps its resources
    // untouched.
    if (awaitingResources_ && resources_) resources_->cancelPending();
    dropIncoming();
    loading_.reset();
    awaitingResources_ = false;
    // Otherwise the next page to finish could send a domLoaded that belonged to this one.
    pendingDomLoaded_ = false;
    // Told last, when all load state is gone, so isLoading() is already false for the delegate.
    if (wasLoading && tellDelegate)
        delegate_.call([&](WebViewDelegate& d) {
            d.webViewDidFailLoad(this,
                                 core::Error{net::kUrlErrorDomain, net::kUrlErrorCancelled, "cancelled"});
        });
}

void WebView::failLoad(const core::Error& error) {
    const auto self = core::keepAlive(this);
    if (loader_) loader_->cancel();
    loader_.reset();
    // Emptied before the delegate is told, so that it finds the view idle. The document and the
    // history stay, and the previous page remains visible.
    loading_.reset();
    delegate_.call([&](WebViewDelegate& d) { d.webViewDidFailLoad(this, error); });
}

void WebView::pageFailed(const core::Error& error) {
    // The loader's size error is put in the view's own terms, so a page too large when received
    // looks to the delegate like one refused by the document's checks.
    if (error.domain == net::kUrlErrorDomain && error.code == net::kUrlErrorBodyTooLarge) {
        failLoad(webError(kWebErrorPageRefused,
                          core::format("The page is larger than %zu bytes as received.", limits_.maxBytes)));
        return;
    }
    failLoad(error);
}

// --- a page arrives --------------------------------------------------------------------

WebDocument::Options WebView::documentOptions(WebResources* resources) const {
    // The common starting point for a check, a build and a rebuild; each caller then replaces what
    // differs, such as the charset or the body attributes.
    WebDocument::Options options;
    options.viewport = bounds().size;
    options.limits = limits_;
    options.bodyAttributes = bodyAttributes_;
    // A raw pointer: the resources must outlive the document built with them.
    options.resources = resources;
    options.charset = "utf-8";  // the page shown, parsed again from its source
    options.shownHeight = int(kMaxPageHeight);
    return options;
}

std::unique_ptr<PageResources> WebView::makeResources() {
    // The sender is passed along because two sets can be alive at once, the shown page's and the
    // incoming page's; resourceArrived() tells them apart by address.
    auto resources =
        std::make_unique<PageResources>([this](const PageResources& from, PageResources::Arrival what,
                                               const std::string& url) { resourceArrived(from, what, url); });
    // The budget belongs to one set of resources, so each new set is given it again.
    resources->setPictureBudget(pictureBudget_);
    return resources;
}

void WebView::pageArrived(std::string address, std::string html, std::string charset) {
    if (!loading_) return;
    const auto self = core::keepAlive(this);
    // Taken out of loading_ first, so a refusal below reports with the load already over.
    Navigation navigation = std::move(*loading_);
    loading_.reset();
    WebDocument::Options options = documentOptions(nullptr);
    options.charset = std::move(charset);
    options.receivedBytes = navigation.receivedBytes;
    std::string refusal;
    // Checking comes before any file is asked for, so a refused page costs no further requests.
    std::optional<WebDocument::CheckedPage> page =
        WebDocument::check(std::move(html), std::move(address), options, &refusal);
    if (!page) {
        delegate_.call(
            [&](WebViewDelegate& d) { d.webViewDidFailLoad(this, webError(kWebErrorPageRefused, refusal)); });
        return;
    }
    // A page of its own resources, so a refused page leaves the one shown whole.
    std::unique_ptr<PageResources> resources = makeResources();
    resources->setPageCharset(page->charset);
    // Only style sheets are asked for before the page is shown; its other files follow from
    // showIncoming().
    for (const std::string& sheet : page->styleSheets) resources->want(sheet, WebResources::Kind::StyleSheet);
    resources->startWanted();
    // Zero for a page without style sheets as well, which is then shown at once.
    const bool sheetsIn = resources->pending(WebResources::Kind::StyleSheet) == 0;
    incoming_ = Incoming{std::move(navigation), std::move(*page), std::move(resources), {}};
    if (sheetsIn) {
        showIncoming();
        return;
    }
    // A slow sheet holds the page back no longer than kStyleSheetWait. One that comes later counts
    // as an arrival for the page shown, which is then parsed again with it.
    incoming_->deadline = core::RunLoop::current()->postAfter(kStyleSheetWait, [this] {
        incoming_->deadline.reset();  // invalidated whenever the page goes
        showIncoming();
    });
}

void WebView::dropIncoming() {
    // The timer's callback uses incoming_ without a check, so it must not outlive it.
    if (incoming_ && incoming_->deadline) incoming_->deadline->invalidate();
    incoming_.reset();
}

void WebView::showIncoming() {
    if (!incoming_) return;
    const auto self = core::keepAlive(this);
    // Moved to a local before anything else, so incoming_ is free while the delegate is called
    // below.
    Incoming in = std::move(*incoming_);
    dropIncoming();
    // The deadline went along with the move, so it is invalidated through the local.
    if (in.deadline) in.deadline->invalidate();
    WebDocument::Options options = documentOptions(in.resources.get());
    options.bodyAttributes.clear();  // a new page starts with its own body
    // Copied out first, because the page is moved into build() below.
    std::string address = in.page.url;
    std::string refusal;
    std::unique_ptr<WebDocument> page = WebDocument::build(std::move(in.page), options, &refusal);
    ++work_.parses;
    if (!page) {
        // Its resources go on a later turn: this may run inside their own arrival.
        core::RunLoop::current()->postAfter(
            0, [gone = std::shared_ptr<PageResources>(std::move(in.resources))] {});
        delegate_.call(
            [&](WebViewDelegate& d) { d.webViewDidFailLoad(this, webError(kWebErrorPageRefused, refusal)); });
        return;
    }
    // Updates still waiting describe the old page's files and must not be applied to the new one.
    cancelArrivals();
    // The old document goes before the resources it points to. page_ still holds the old
    // document's pointer until layoutPage() below replaces it, so nothing in between may draw or
    // ask the page view.
    document_ = std::move(page);
    resources_ = std::move(in.resources);
    bodyAttributes_.clear();
    const Navigation& navigation = in.navigation;
    // The entry keeps the source, so going back needs no request. Its URL becomes the address the
    // page landed on, which a reload then asks for directly.
    HistoryEntry entry{navigation.request, document_->source(), document_->receivedBytes(),
                       document_->charset()};
    entry.request.url = std::move(address);
    if (navigation.historyIndex && *navigation.historyIndex < history_.size()) {
        // Going back overwrites the entry in place; the ones after it stay until a new page is
        // opened.
        current_ = *navigation.historyIndex;
        history_[current_] = std::move(entry);
    } else if (navigation.type == NavigationType::Reload && !history_.empty()) {
        history_[current_] = std::move(entry);
    } else {
        // A new page drops whatever followed the current one: with three entries and current_ at
        // 1, the list is cut to two and the new entry lands at index 2.
        if (!history_.empty()) history_.resize(current_ + 1);
        history_.push_back(std::move(entry));
        // Past kMaxHistory the oldest entry goes, which shifts the indexes; current_ is set from
        // the size afterwards for that reason.
        if (history_.size() > kMaxHistory) history_.erase(history_.begin());
        current_ = history_.size() - 1;
    }
    layoutPage();
    lastPictureMeasure_ = core::clockNow();  // files arriving soon after are measured together
    scroll_->setContentOffset(scroll_->minimumContentOffset());
    // Set before finishIfComplete(), which does nothing without it. A page with no files to wait
    // for finishes right here.
    awaitingResources_ = true;
    pendingDomLoaded_ = navigation.emitsDomLoaded;
    resources_->startWanted();
    finishIfComplete();
}

bool WebView::rebuildDocument(std::string* refusal) {
    if (!document_) return false;
    // Parses the stored source again with the files that have come in, the present size and the
    // body attributes set by script. On refusal the old document stays in use, and refusal says
    // why.
    WebDocument::Options options = documentOptions(resources_.get());
    // The same calculation layoutPage() compares against, so the new document is built for the
    // size it is about to be laid out at.
    options.viewport = pageViewport(*document_);
    options.markupChecked = true;  // the same markup as the page shown
    options.receivedBytes = document_->receivedBytes();
    options.charset = document_->charset();  // what its forms send in
    options.cutPoints = document_->cutPoints();
    options.longOptions = document_->longOptions();
    std::unique_ptr<WebDocument> page =
        WebDocument::parse(document_->source(), document_->url(), options, refusal);
    ++work_.parses;
    if (!page) return false;
    // Read before layoutPage() changes the content size; clamped afterwards, since the rebuilt
    // page may be shorter than the old one.
    const gfx::Point offset = scroll_->contentOffset();
    document_ = std::move(page);
    layoutPage();
    scroll_->setContentOffset(scroll_->clampedOffset(offset));
    // The new parse may have asked for files the old one did not.
    resources_->startWanted();
    return true;
}

void WebView::resourceArrived(const PageResources& from, PageResources::Arrival what,
                              const std::string& url) {
    // An incoming page cares about its last style sheet alone. Arrivals from a set that is neither
    // the incoming nor the shown one are ignored.
    if (incoming_ && &from == incoming_->resources.get()) {
        if (what == PageResources::Arrival::StyleSheet && from.pending(WebResources::Kind::StyleSheet) == 0)
            showIncoming();
        return;
    }
    if (&from == resources_.get()) shownPageResourceArrived(what, url);
}

void WebView::shownPageResourceArrived(PageResources::Arrival what, const std::string& url) {
    if (!document_) return;
    const auto self = core::keepAlive(this);
    switch (what) {
        case PageResources::Arrival::StyleSheet:
            // Waits for the last pending sheet, so several sheets cost one parse instead of one
            // each.
            if (resources_->pending(WebResources::Kind::StyleSheet) == 0) arrivalsNeedParse_ = true;
            break;
        case PageResources::Arrival::PictureSize:
            // A picture the page gives a size needs no layout: only its decode.
            (document_->layoutReadsPictureSize(url) ? arrivalsNeedLayout_ : arrivalsNeedPictures_) = true;
            break;
        case PageResources::Arrival::PicturePixels:
            arrivalsNeedDisplay_ = true;
            break;
    }
    // While more files are due, changes are gathered and applied at intervals; the last file has
    // them applied at once.
    if (resources_->pending() > 0) {
        scheduleArrivals(kArrivalInterval);
        return;
    }
    applyArrivals();
    // Applying may have started new files, such as pictures found by the new parse, so
    // completeness is judged again afterwards.
    finishIfComplete();
}

void WebView::scheduleArrivals(double interval) {
    const double now = core::clockNow();
    // A negative time means no update has run yet, and the first is due now. With an interval of
    // 0.5 and the last update at 10.0, an arrival at 10.2 is due at 10.5 and one at 10.9 at once.
    const double due = lastArrivalUpdate_ < 0 ? now : std::max(now, lastArrivalUpdate_ + interval);
    // An update already due no later covers this one too, since it applies all the flags set by
    // then.
    if (arrivals_ && arrivalsDue_ <= due) return;
    if (arrivals_) arrivals_->invalidate();  // an earlier update replaces a later one
    arrivalsDue_ = due;
    arrivals_ = core::RunLoop::current()->postAfter(due - now, [this] {
        // The timer has fired; the handle is dropped so applyArrivals() does not invalidate a
        // timer that is running.
        arrivals_.reset();
        const auto self = core::keepAlive(this);
        applyArrivals();
        finishIfComplete();
    });
}

void WebView::cancelArrivals() {
    if (arrivals_) arrivals_->invalidate();
    arrivals_.reset();
    // The flags go with the timer, or a later update would act on them for a different page.
    arrivalsNeedParse_ = arrivalsNeedLayout_ = arrivalsNeedPictures_ = arrivalsNeedDisplay_ = false;
}

void WebView::applyArrivals() {
    if (arrivals_) arrivals_->invalidate();
    arrivals_.reset();
    if (!document_) return;
    // The costliest step needed stands in for the cheaper ones: a parse also lays out, and a
    // layout also asks for pictures.
    if (arrivalsNeedParse_) {
        arrivalsNeedParse_ = arrivalsNeedLayout_ = arrivalsNeedPictures_ = false;
        // A refusal here is only logged, and the page stays as it was before these sheets.
        std::string refusal;
        if (!rebuildDocument(&refusal))
            core::log("WebView: the page with its style sheets: %s", refusal.c_str());
    } else if (arrivalsNeedLayout_) {
        arrivalsNeedLayout_ = arrivalsNeedPictures_ = false;  // the layout measures them
        layoutPage();
    } else {
        // The pass that finds the arrived pictures' sizes walks the whole
        // page: while files still come it runs at most every
        // kPictureMeasureInterval, and at once after the last.
        const double sinceMeasure = core::clockNow() - lastPictureMeasure_;
        if (arrivalsNeedPictures_ && (resources_->loadsPending(WebResources::Kind::Image) == 0 ||
                                      sinceMeasure >= kPictureMeasureInterval)) {
            askForPictures();
            arrivalsNeedPictures_ = false;
        }
        // Pixels that came in change no sizes, so drawing again is enough.
        if (arrivalsNeedDisplay_) page_->setNeedsDisplay();
    }
    arrivalsNeedDisplay_ = false;
    lastArrivalUpdate_ = core::clockNow();
    // Pictures put off above get their own update. It is counted from lastArrivalUpdate_, set just
    // now and no earlier than the last measuring, so the interval has passed when it runs.
    if (arrivalsNeedPictures_) scheduleArrivals(kPictureMeasureInterval);
}

void WebView::finishIfComplete() {
    // The three callers each hold the view alive, because the delegate is called from here.
    if (!awaitingResources_ || resources_->pending() > 0) return;
    // Cleared before the delegate is told, so a page finishes once and isLoading() is already
    // false during the call.
    awaitingResources_ = false;
    const bool emit = pendingDomLoaded_;
    pendingDomLoaded_ = false;
    delegate_.call([&](WebViewDelegate& d) { d.webViewDidFinishLoad(this); });
    // After webViewDidFinishLoad, so the delegate learns of the finished page before it sees the
    // domLoaded link.
    if (emit && document_) emitDomLoaded();
    // A page with a form opens ready for typing at a desktop.
    if (document_ && page_) ui::focusFirstFieldAtADesktop(*page_);
}

// --- layout ----------------------------------------------------------------------------

void WebView::setPictureBudget(size_t pixels) {
    // Remembered for makeResources(), which gives it to the pages that follow.
    pictureBudget_ = pixels;
    resources_->setPictureBudget(pixels);
}

WebView::PageWork WebView::pageWork() const {
    // work_ counts on from page to page, while the picture figures come from the shown page's
    // resources and start again with each page.
    PageWork work = work_;
    work.pictureFiles = resources_->ready(WebResources::Kind::Image);
    work.pictureDecodes = resources_->decodesStarted();
    work.picturePixels = resources_->picturePixels();
    work.peakPicturePixels = resources_->peakPicturePixels();
    work.liveControls = forms_->controlsMade();
    work.standInsGiven = forms_->standInsGiven();
    work.standInsDrawn = forms_->standInsDrawn();
    return work;
}

void WebView::setScalesPageToFit(bool on) {
    scalesPageToFit_ = on;
    if (document_) layoutPage();
}

void WebView::layoutPage() {
    if (!document_) {
        forms_->clear();
        page_->show(nullptr, 1, {});
        scroll_->setContentSize({});
        return;
    }
    // Every change of size (width, height, orientation) decides the page's
    // media lists again: when one decides otherwise, the page is built again
    // for the new size (and laid out there); else it is only laid out.
    const gfx::Size viewport = pageViewport(*document_);
    if (document_->viewport() != viewport && !document_->setViewport(viewport)) {
        std::string refusal;
        // rebuildDocument() has already laid the new document out. When it fails, the old document
        // is laid out at the new size below.
        if (rebuildDocument(&refusal)) return;
        core::log("WebView: the page at %.0f x %.0f: %s", double(viewport.width), double(viewport.height),
                  refusal.c_str());
    }
    const float width = bounds().size.width;
    const int layoutWidth = int(viewport.width);
    // A page built in part is built down to the store's cut, in page pixels.
    const float layoutZoom = float(layoutWidth) > width && width > 0 ? width / float(layoutWidth) : 1;
    document_->layout(layoutWidth, int(std::ceil(kMaxPageHeight / layoutZoom)));
    ++work_.layouts;
    gfx::Size size = document_->contentSize();
    // Shrinks only: content 1280 wide in a view of 320 gives 0.25, and narrower content stays at
    // 1. In the 980 example 0.25 is below 0.327, so a page built in part is laid out again,
    // deeper.
    const float zoom = scalesPageToFit_ && size.width > width && width > 0 ? width / size.width : 1;
    if (zoom < layoutZoom && !document_->isWhole()) {  // content wider than laid out: more is shown
        document_->layout(layoutWidth, int(std::ceil(kMaxPageHeight / zoom)));
        size = document_->contentSize();
    }
    const gfx::Size shown = boundedPageSize({size.width * zoom, size.height * zoom});
    // Comes before askForPictures() below, which reads the zoom and the frame from the page view.
    page_->show(document_.get(), zoom, shown);
    forms_->place(document_.get(), zoom, page_.get());
    scroll_->setContentSize(shown);
    // layoutSubviews() compares with this and lays out again only for another size.
    laidOutSize_ = bounds().size;
    askForPictures();
}

// The size the page is laid out for, in page pixels. A view of 320 x 480 with "width=980" gives
// 980 x 1470, the same proportions; without scalesPageToFit_ the page's wish is ignored. A width
// of at least 1 keeps an empty view from giving a zero layout width.
gfx::Size WebView::pageViewport(const WebDocument& page) const {
    const gfx::Size view = bounds().size;
    int width = std::max(1, int(view.width));
    if (scalesPageToFit_)
        if (std::optional<int> asked = viewportWidth(page)) width = *asked;
    const float zoom = float(width) > view.width && view.width > 0 ? view.width / float(width) : 1;
    return {float(width), view.height / zoom};
}

void WebView::askForPictures() {
    // Pictures are decoded at the size the store draws them, once the
    // page's style sheets (which size them) are in. The pass over the page
    // is skipped while no picture's file is in (it would tell nothing).
    const float zoom = page_->zoom();
    const gfx::Size shown = page_->frame().size;
    if (document_ && resources_->pending(WebResources::Kind::StyleSheet) == 0 &&
        resources_->ready(WebResources::Kind::Image) > 0) {
        // applyArrivals() spaces its passes by this time, whichever caller ran the last one.
        lastPictureMeasure_ = core::clockNow();
        ++work_.pictureMeasures;
        // The area is turned back into page pixels: 320 x 480 points at zoom 0.5 cover 640 x 960.
        // The factor beside it is zoom times screen scale, so 0.5 on a screen of scale 2 asks for
        // one pixel per page pixel.
        document_->askForPictures(gfx::Rect{{0, 0}, {shown.width / zoom, shown.height / zoom}},
                                  zoom * std::max(1.0f, ui::Screen::mainScreen().scale()));
    }
    // Runs even when the pass is skipped, since the layout before it may have asked for files.
    resources_->startWanted();
}

gfx::Size WebView::boundedPageSize(gfx::Size size) const {
    const float scale = std::max(1.0f, ui::Screen::mainScreen().scale());
    gfx::Size shown{std::min(size.width, kMaxPageWidth), std::min(size.height, kMaxPageHeight)};
    // The limit is in screen pixels and the sizes here in points, so a scale of 2 leaves a quarter
    // of the area.
    const float maxArea = kMaxPagePixels / (scale * scale);
    // The height gives way, not the width, and is rounded down to stay within the limit. The 1
    // guards the division against a page of no width.
    if (shown.width * shown.height > maxArea)
        shown.height = std::floor(maxArea / std::max(shown.width, 1.0f));
    // The log line reads document_, so this may be called only with a page present.
    if (shown.width != size.width || shown.height != size.height)
        core::log("WebView: %s is %.0f x %.0f points%s; it is shown cut to %.0f x %.0f",
                  document_->url().c_str(), double(size.width), double(size.height),
                  document_->isWhole() ? "" : " or more", double(shown.width), double(shown.height));
    return shown;
}

void WebView::layoutSubviews() {
    // Scrolling and other passes leave the size alone, and a full layout is too much work to
    // repeat for them.
    if (document_ && bounds().size != laidOutSize_) layoutPage();
}

std::string WebView::dumpPage() const {
    return document_ ? document_->dump() : std::string();
}

void WebView::describeForDump(ui::DumpInfo& info) const {
    View::describeForDump(info);
    if (!history_.empty()) info.props.push_back("url=" + ui::quotedForDump(url()));
    if (isLoading()) info.flags.push_back("loading");
}

// --- links and the bridge ---------------------------------------------------------------

void WebView::linkTapped(gfx::Point pagePoint) {
    if (!document_) return;
    // A link wins over a form control at the same point; the control hears of the tap only when
    // there is no link.
    if (std::optional<std::string> link = document_->linkAt(pagePoint))
        emitLink(std::move(*link));
    else
        forms_->tapAt(pagePoint);
}

void WebView::submitForm(net::UrlRequest request) {
    Navigation navigation;
    navigation.request = std::move(request);
    // Form requests take the same way as links: the delegate is asked first and can tell them
    // apart by this type.
    navigation.type = NavigationType::FormSubmitted;
    navigate(std::move(navigation));
}

ui::View* WebView::formControlNamed(const std::string& name) const {
    return forms_->controlNamed(name);
}

void WebView::emitLink(std::string url) {
    Navigation navigation;
    // The request goes to the delegate before load() sees it. Addresses such as the bridge's own
    // are meant for that question: if the delegate allows one, load() reports that it cannot be
    // shown.
    navigation.request = requestFor(std::move(url));
    navigation.type = NavigationType::LinkClicked;
    navigate(std::move(navigation));
}

void WebView::emitDomLoaded() {
    emitLink(domLoadedLink());
}

std::string WebView::domLoadedLink() const {
    if (!document_) return {};
    const WebDocument& page = *document_;
    // The page's of:title meta takes precedence over its title. A title "News" and a bar button
    // "Done" give "title=News&barButton=Done"; options the page does not name are left out.
    std::string query = "title=" + core::percentEncoded(page.metaContent("of:title").value_or(page.title()));
    static constexpr std::pair<const char*, const char*> kOptions[] = {
        {"of:bar-button", "barButton"},
        {"of:bar-button-image", "barButtonImage"},
        {"of:title-image", "titleImage"}};
    for (const auto& [meta, option] : kOptions)
        if (std::optional<std::string> value = page.metaContent(meta))
            query += std::string("&") + option + "=" + core::percentEncoded(*value);
    return "zaruzudiv://action/domLoaded?" + query;
}

bool WebView::isWebNavigationPage() const {
    // The meta's presence decides, even with empty content.
    return document_ && document_->metaContent("of:webnav").has_value();
}

std::string WebView::evaluateScript(std::string_view script) {
    // Nothing is executed: the text is matched to one of the known calls, and runScript() answers
    // from the document.
    const std::optional<ScriptCall> call = parseScript(script);
    if (!call) {
        // Logged once for each view, so a page driven by repeated calls does not fill the log.
        if (!loggedScript_)
            core::log("WebView: not a script the page bridge answers: %.80s", std::string(script).c_str());
        loggedScript_ = true;
        return {};
    }
    const auto self = core::keepAlive(this);
    return runScript(*call);
}

std::string WebView::runScript(const ScriptCall& call) {
    switch (call.command) {
        case ScriptCommand::DocumentTitle:
            return document_ ? document_->title() : std::string();
        case ScriptCommand::BodyClassName:
            return document_ ? document_->bodyAttribute("class").value_or("") : std::string();
        case ScriptCommand::SetBodyAttribute:
        case ScriptCommand::RemoveBodyAttribute:
        case ScriptCommand::SetOrientation: {
            // bodyAttributes_ holds the changes made by script on top of the markup: a value sets
            // an attribute, nullopt removes it. Names are lowercased so that two spellings reach
            // the same entry. The changes survive each rebuild and end when a new page is shown.
            if (call.command == ScriptCommand::SetOrientation)
                bodyAttributes_["class"] = call.value;
            else if (call.command == ScriptCommand::SetBodyAttribute)
                bodyAttributes_[asciiLowercase(call.name)] = call.value;
            else
                bodyAttributes_[asciiLowercase(call.name)] = std::nullopt;
            std::string refusal;
            // The source text is never edited; the attributes take effect by parsing the page
            // again.
            if (document_ && !rebuildDocument(&refusal)) core::log("WebView: %s", refusal.c_str());
            return {};
        }
        case ScriptCommand::Blur:
            // Does nothing unless the named field has the focus.
            if (ui::View* field = firstResponderNamed(this, call.name)) field->resignFirstResponder();
            return {};
        case ScriptCommand::GlobalBarButtonFlag:
            return document_ ? document_->metaContent("of:global-bar-button").value_or("") : std::string();
        case ScriptCommand::TappedBarButton:
            if (document_)
                if (std::optional<std::string> href = document_->metaContent("of:bar-button-href"))
                    emitLink(document_->resolve(*href));
            return {};
        case ScriptCommand::NavigateToUrl: {
            if (!isWebNavigationPage()) {
                core::log("WebView: OF.navigateToUrl on a page without the of:webnav meta is ignored");
                return {};
            }
            Navigation navigation;
            navigation.request = requestFor(document_->resolve(call.value));
            navigation.emitsDomLoaded = true;
            // Asked here instead of through navigate(), because startLoading must go out after the
            // permission and before the load; a refused address sends none.
            if (!allows(navigation.request, navigation.type)) return {};
            // Has to precede load(): it passes through navigate(), and if the delegate allowed it,
            // the load() there would cancel the one begun here.
            emitLink("zaruzudiv://action/startLoading?title=");
            load(std::move(navigation));
            return {};
        }
        case ScriptCommand::GoBack: {
            if (!isWebNavigationPage() || !canGoBack()) return {};
            Navigation navigation = backNavigation();
            // Makes finishIfComplete() send domLoaded for the earlier page too, so its title and
            // bar button are announced again.
            navigation.emitsDomLoaded = true;
            navigate(std::move(navigation));
            return {};
        }
    }
    return {};
}

}  // namespace web
