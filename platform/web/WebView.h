#pragma once
// A view that shows HTML pages: loaded through the URL loader (https with
// certificates checked, the shared cookie store) or given as text, laid out
// by the layout engine (WebDocument.h) and drawn into one backing store per
// page inside a scroll view, with links followed on a tap, a history to go
// back through, and a script bridge instead of a script engine.
//
// Navigation. Every load — loadRequest, loadHTMLString, a tapped link,
// goBack, reload, a link the bridge emits — and every redirect is first put
// to the delegate's webViewShouldStartLoad with its NavigationType; a "no"
// to a load leaves everything as it is, a "no" to a redirect ends the load
// with kWebErrorFrameLoadInterrupted (102). Only http and https go out; a
// load the delegate lets through to another scheme (or a redirect to one)
// fails with kWebErrorCannotShowUrl (101) (102 when the delegate refused it).
// A new load cancels the one under way, which fails with
// net::kUrlErrorCancelled (−999), as stopLoading does. Loads finish on a
// later turn of the run loop, also for text: webViewDidStartLoad, then
// webViewDidFinishLoad once the page and its style sheets and images are in
// (or failed), or webViewDidFailLoad. A failed load leaves the page shown
// as it was.
//
// Style sheets. The markup's checking parse names the page's linked style
// sheets and its style elements' imports; they are fetched (a sheet's own
// imports as it arrives, within the caps of PageResources.h) before the
// page is built, so it is built once, with them, and shown then (the page
// shown before stays until then). A sheet that takes longer than
// kStyleSheetWait seconds is not waited for: the page is shown without it
// and parsed again when the last such sheet is in.
//
// Arrivals. What arrives while a page loads is gathered: a picture's file
// lays the page out again (its header gives its size), its decoded pixels
// draw it again, and the last of its late style sheets parses it again with
// them, at most once a frame (1/60 s on the installed clock), and once more
// at once when the last resource is in, before webViewDidFinishLoad.
//
// Pictures are decoded on worker threads at the size the page's store
// draws them (no larger where the format allows), only those the store
// shows, once the page's style sheets are in; all of a page's decoded
// pictures stay within a budget of decoded pixels (setPictureBudget), and a
// picture past it stays missing (logged once). PageResources.h.
//
// Errors: net's (kUrlErrorDomain; the URL loader reports a host it cannot
// reach while no route leads there as kUrlErrorNotConnectedToInternet, −1009),
// and kWebErrorDomain's: 101, 102 above, kWebErrorPageRefused (110)
// for a page over a limit (2 MiB of HTML, 20,000 elements, depth 256,
// 100,000 runs of text; HtmlLimits.h) or one that cannot be read, and
// kWebErrorHttpStatus (111) for a page the server answers with an error
// status (400 and up): its body, the server's own error text, is not shown,
// and the message names the status ("The server answered 404 (Not
// Found)."), for the delegate's error screen.
//
// Pages: laid out at the view's width; with scalesPageToFit a page whose
// viewport meta names a width is laid out at that width, and a page wider
// than the view is scaled down to fit. Media queries see the width laid
// out at and the view's height in page pixels; every change of the view's
// size decides them again, and lays the page out again (built again first
// when one of its media lists decides otherwise). The page's backing store is bounded
// by side and by area: a page wider than kMaxPageWidth or taller than
// kMaxPageHeight points is cut there, and one whose store would hold more
// than kMaxPagePixels pixels (at the screen's scale) is cut in height to
// fit them (logged), so one page's store never takes more than
// 4 x kMaxPagePixels bytes, whatever the page asks for. History keeps the last kMaxHistory pages
// with their markup, so goBack shows the previous page without the network.
//
// The bridge (evaluateScript) answers exactly the calls of ScriptBridge.h;
// any other text answers "" and is logged (once per view):
//   document.title, document.body.className   the title; the body's class
//   document.body.setAttribute / removeAttribute, setOrientation(…)
//                                              change the body (the class for
//                                              setOrientation) and lay out again
//   email.blur()                              the subview named so resigns first responder
//   OF.flags.globalBarButton                  the page's of:global-bar-button meta, or ""
//   OF.tappedBarButton()                      follows of:bar-button-href as a tapped link
//   OF.navigateToUrl(url, {}), OF.goBack()    on a page with the of:webnav meta: emits
//                                              zaruzudiv://action/startLoading?title=,
//                                              loads (or goes back), then emits
//                                              zaruzudiv://action/domLoaded?title=…
//                                              with barButton, barButtonImage and
//                                              titleImage from the new page's metas
// Emitted links go through webViewShouldStartLoad as tapped links (type 0),
// so the delegate's rules for links apply to them.
//
// Ownership: the delegate is held weakly; the view owns its scroll view,
// page, history and loads, and cancels the loads when it goes.
// Main thread only.
// Sections: navigation types and errors · the delegate · the view
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Ref.h"
#include "platform/core/Timer.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"
#include "platform/web/HtmlLimits.h"
#include "platform/web/PageResources.h"
#include "platform/web/WebDocument.h"

namespace web {

class FormControls;
class PageLoader;
class PageView;
struct ScriptCall;

// --- navigation types and errors ---

// Why a load starts (the platform's values).
enum class NavigationType : int {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

inline constexpr const char* kWebErrorDomain = "WebErrorDomain";
enum WebErrorCode : int {
    kWebErrorCannotShowUrl = 101,
    kWebErrorFrameLoadInterrupted = 102,
    kWebErrorPageRefused = 110,
    kWebErrorHttpStatus = 111,
};

class WebView;

// --- the delegate ---

// Every method optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView*, const net::UrlRequest&, NavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView*) {}
    virtual void webViewDidFinishLoad(WebView*) {}
    virtual void webViewDidFailLoad(WebView*, const core::Error&) {}
};

// --- the view ---

class WebView : public ui::View {
public:
    static constexpr float kMaxPageHeight = 8192;
    static constexpr float kMaxPageWidth = 8192;
    static constexpr float kMaxPagePixels = 8 * 1024 * 1024;
    static constexpr size_t kMaxHistory = 16;
    static constexpr double kStyleSheetWait = 3;

    static core::Ref<WebView> webViewWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    ~WebView() override;

    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    WebViewDelegate* delegate() const { return delegate_.get(); }

    void loadRequest(const net::UrlRequest& request);
    // `baseUrl` is the page's address for its relative links ("" for none:
    // the page is then "about:blank").
    void loadHTMLString(std::string html, std::string baseUrl);
    void stopLoading();
    void goBack();
    bool canGoBack() const { return current_ > 0; }
    void reload();
    bool isLoading() const;

    // The request of the page shown (null before the first page).
    const net::UrlRequest* request() const;
    // The address of the page shown ("" before the first page).
    std::string url() const;

    std::string evaluateScript(std::string_view script);
    // The link a web-navigation load emits when its page has arrived
    // ("zaruzudiv://action/domLoaded?title=…", from the page's metas), for
    // the page shown; "" before the first page. A page stack reads it for a
    // page that arrived by a plain load, which emits nothing.
    std::string domLoadedLink() const;

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on);

    // The ui control made for the page's form control named `name` (its
    // name or id); null when there is none. Forms: WebForms.h. Pressing a
    // submit control (or Return in a field, FormControls.h) loads its form's
    // submission as NavigationType::FormSubmitted. At a desktop a loaded
    // page's first field shown takes the keyboard (ui::focusFirstFieldAtADesktop).
    ui::View* formControlNamed(const std::string& name) const;

    // The page shown (null before the first), and its text dump (WebDocument::dump).
    const WebDocument* document() const { return document_.get(); }
    std::string dumpPage() const;
    ui::ScrollView* scrollView() const { return scroll_.get(); }

    void layoutSubviews() override;
    void describeForDump(ui::DumpInfo& info) const override;

    // Limits for the pages this view shows (tests lower them).
    void setLimits(const HtmlLimits& limits) { limits_ = limits; }
    // The decoded pixels a page's pictures may take together
    // (PageResources::kPictureBudgetPixels unless set; PageResources.h).
    void setPictureBudget(size_t pixels);

    // The work the pages shown so far took, for tests and benchmarks: parses,
    // layouts and passes measuring pictures of every page; picture files in,
    // decodes and decoded pixels (now, and the most at once) of the page
    // shown.
    struct PageWork {
        size_t parses = 0;
        size_t layouts = 0;
        size_t pictureMeasures = 0;
        size_t pictureFiles = 0;
        size_t pictureDecodes = 0;
        size_t picturePixels = 0;
        size_t peakPicturePixels = 0;
        // The page's form controls now: ui controls made, and the stand-ins of
        // those near past the cap (FormControls.h) given to their view and
        // drawn by its last drawing.
        size_t liveControls = 0;
        size_t standInsGiven = 0;
        size_t standInsDrawn = 0;
    };
    PageWork pageWork() const;
    // The queue the page shown decodes its pictures on (null before its
    // first decode), for tests that wait for those decodes and their
    // completions after the page or the view has gone.
    core::Ref<core::OperationQueue> pictureDecoder() const { return resources_->decoder(); }
    static constexpr double kArrivalInterval = 1.0 / 60;
    // While a page's picture files still come, the pass over the page that
    // finds the sizes its arrived pictures are drawn at (to decode them) runs
    // at most this often, the first time this long after the page is shown;
    // once the last file is in, at once.
    static constexpr double kPictureMeasureInterval = 0.25;

protected:
    WebView();

private:
    struct HistoryEntry {
        net::UrlRequest request;   // as loaded, its url the page's address after redirects
        std::string html;          // in UTF-8, as read (WebDocument::source)
        size_t receivedBytes = 0;  // its bytes as received (WebDocument::receivedBytes)
        std::string charset;       // what its bytes were read as (WebDocument::charset)
    };
    // What happens once a page arrives: a plain load, a step back through
    // the history, or a bridge navigation that emits domLoaded afterwards.
    struct Navigation {
        net::UrlRequest request;
        NavigationType type = NavigationType::Other;
        std::optional<size_t> historyIndex;  // back: the entry shown next
        bool emitsDomLoaded = false;
        std::optional<std::string> html;  // given text: no network
        std::string charset;              // the given text's, as a transport would declare it ("" for none)
        size_t receivedBytes = 0;         // the given text's bytes as first received (0: its own size)
    };

    // A page that arrived and passed its markup's check, waiting for its
    // style sheets before it is built and shown.
    struct Incoming {
        Navigation navigation;
        WebDocument::CheckedPage page;
        std::unique_ptr<PageResources> resources;
        core::Ref<core::Timer> deadline;  // kStyleSheetWait after it arrived
    };

    // The delegate's answer for a load (yes without a delegate).
    bool allows(const net::UrlRequest& request, NavigationType type);
    // Asks the delegate, then loads.
    bool navigate(Navigation navigation);
    // Loads without asking: cancels the load under way, then fetches or delivers.
    void load(Navigation navigation);
    Navigation backNavigation() const;
    void cancelLoad(bool tellDelegate);
    void failLoad(const core::Error& error);
    bool redirectAllowed(const net::UrlRequest& next);
    void mainPageLoaded(const net::UrlResponse& response, std::string body, const std::string& address);
    void pageArrived(std::string address, std::string html, std::string charset);
    void pageFailed(const core::Error& error);
    // A page's own resources, their arrivals told to this view.
    std::unique_ptr<PageResources> makeResources();
    void resourceArrived(const PageResources& from, PageResources::Arrival what, const std::string& url);
    // Builds the incoming page and shows it (or fails the load when it is refused).
    void showIncoming();
    void dropIncoming();
    WebDocument::Options documentOptions(WebResources* resources) const;
    bool isWebNavigationPage() const;
    // Parses the page shown again (body attributes, style sheets arrived).
    bool rebuildDocument(std::string* refusal);
    void layoutPage();
    // The viewport `page` is laid out in, which its media queries see: the
    // view's width (with scalesPageToFit, the width its viewport meta asks
    // for) by the view's height in page pixels.
    gfx::Size pageViewport(const WebDocument& page) const;
    // The size the page's store gets for a page of `size` points (cut as
    // the header says; logged when cut).
    gfx::Size boundedPageSize(gfx::Size size) const;
    void shownPageResourceArrived(PageResources::Arrival what, const std::string& url);
    // Tells the page's resources the sizes its store draws pictures at, and
    // starts the decodes and loads that wait.
    void askForPictures();
    // Lays out or parses again for what arrived since the last time.
    void applyArrivals();
    // Applies the arrivals `interval` seconds after the last time (at once when longer ago).
    void scheduleArrivals(double interval);
    void cancelArrivals();
    void finishIfComplete();
    void linkTapped(gfx::Point pagePoint);
    void submitForm(net::UrlRequest request);
    void emitLink(std::string url);
    void emitDomLoaded();
    std::string runScript(const ScriptCall& call);

    ui::WeakDelegate<WebViewDelegate> delegate_;
    core::Ref<ui::ScrollView> scroll_;
    core::Ref<PageView> page_;
    core::Ref<FormControls> forms_;
    std::unique_ptr<PageResources> resources_;
    std::unique_ptr<WebDocument> document_;
    BodyAttributes bodyAttributes_;
    std::vector<HistoryEntry> history_;
    size_t current_ = 0;  // the entry shown, when history_ is not empty
    HtmlLimits limits_;

    std::optional<Navigation> loading_;  // the load under way
    std::optional<Incoming> incoming_;   // the page arrived, its style sheets still coming
    core::Ref<PageLoader> loader_;
    core::Ref<core::Timer> delivery_;     // a page given as text, arriving on the next turn
    std::optional<int> refusedRedirect_;  // the error a refused redirect ends the load with
    bool awaitingResources_ = false;      // the page is shown; its images and sheets still come
    bool pendingDomLoaded_ = false;
    bool scalesPageToFit_ = false;
    bool loggedScript_ = false;
    gfx::Size laidOutSize_;  // the view's size at the last layout
    bool arrivalsNeedParse_ = false;
    bool arrivalsNeedLayout_ = false;
    bool arrivalsNeedPictures_ = false;  // a picture's size arrived that no layout reads
    bool arrivalsNeedDisplay_ = false;
    size_t pictureBudget_ = PageResources::kPictureBudgetPixels;
    core::Ref<core::Timer> arrivals_;   // the next gathered update
    double arrivalsDue_ = 0;            // core::clockNow() the next one is due at
    double lastArrivalUpdate_ = -1;     // core::clockNow() of the last one
    double lastPictureMeasure_ = -1e9;  // core::clockNow() of the last pass measuring pictures
    PageWork work_;
};

}  // namespace web
