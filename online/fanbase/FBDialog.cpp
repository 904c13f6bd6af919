// The social network's framed dialog (FBDialog.h).
//
// Sections: title · showing · the keyboard · navigation · dismissal · drawing
#include "online/fanbase/FBDialog.h"

#include <strings.h>

#include <cmath>

#include "online/fanbase/FBPictures.h"
#include "online/fanbase/FBRequest.h"
#include "online/fanbase/FBSession.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/SystemFont.h"
#include "platform/net/CookieStore.h"
#include "platform/net/MultipartBody.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace {

// The translucent rounded frame around the whole dialog.
constexpr gfx::Color kBorderGray{0.3f, 0.3f, 0.3f, 0.8f};
// The title bar: dark enough for its white title.
constexpr gfx::Color kFanbaseBlue{0.26f, 0.35f, 0.58f, 1.0f};
constexpr gfx::Color kBorderBlue{0.23f, 0.35f, 0.6f, 1.0f};
// A dark grey in spite of its name; it outlines the web area.
constexpr gfx::Color kBorderBlack{0.3f, 0.3f, 0.3f, 1.0f};
constexpr float kTitleFontSize = 14;
constexpr float kLargeScreenTitleFontSize = 18;
// The bounce's stages: (name, scale reached, duration).
struct BounceStage {
    const char* name;
    float scale;
    double duration;
};
// The scale overshoots to 1.1, dips to 0.9 and settles at 1. bounceStep finds the following stage
// by name, so the names must differ and the order here is the order played.
constexpr BounceStage kBounceStages[] = {
    {"fbDialogBounce1", 1.1f, FBDialog::kTransitionDuration / 1.5},
    {"fbDialogBounce2", 0.9f, FBDialog::kTransitionDuration / 2},
    {"fbDialogBounce3", 1.0f, FBDialog::kTransitionDuration / 2},
};
// Close to nothing but not zero, which keeps the transform invertible.
constexpr float kBounceStartScale = 0.001f;

// The four edges of a rectangle as separate one-point lines.
void strokeEdges(gfx::BitmapContext& c, const gfx::Rect& r, const gfx::Color& colour) {
    const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    c.setStrokeColor(colour);
    c.setLineWidth(1);
    // A one-point line centred on a half coordinate fills one whole row or column of points. The
    // top line lies just above the rectangle, from y - 1 to y; the other three lie just inside it.
    c.moveToPoint(x + 0.5f, y - 0.5f);
    c.addLineToPoint(x + w, y - 0.5f);
    c.moveToPoint(x + 0.5f, y + h - 0.5f);
    c.addLineToPoint(x + w - 0.5f, y + h - 0.5f);
    c.moveToPoint(x + w - 0.5f, y);
    c.addLineToPoint(x + w - 0.5f, y + h);
    c.moveToPoint(x + 0.5f, y);
    c.addLineToPoint(x + 0.5f, y + h);
    c.strokePath();
}

bool isFbauthUrl(const std::string& url) {
    // URL schemes ignore case, so "FBAUTH:" matches as well. The length 7 is that of the prefix,
    // which webViewShouldStartLoad cuts off again.
    return url.size() >= 7 && strncasecmp(url.c_str(), "fbauth:", 7) == 0;
}

}  // namespace

core::Ref<FBDialog> FBDialog::dialogWithSession(FBSession* session) {
    return core::makeInitialised(new FBDialog, [&](FBDialog& d) { return d.initWithSession(session); });
}

bool FBDialog::initWithSession(FBSession* session) {
    // A null session is refused before any part is built, because loading and navigation read the
    // session's hosts without a check.
    if (!session || !View::initWithFrame(gfx::Rect{})) return false;
    // Held by the dialog, so the session lasts as long as its pages may ask for the hosts.
    m_session = core::keepAlive(session);
    setBackgroundColor(ui::Color::clearColor());
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    setDrawsContent(true);

    m_iconView = ui::ImageView::imageViewWithImage(fbpictures::icon().get());
    addSubview(m_iconView.get());

    m_closeButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_closeButton->setImage(fbpictures::closeCross().get(), ui::ControlStateBit::Normal);
    m_closeButton->setShowsTouchWhenHighlighted(true);
    m_closeButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                       ui::Autoresizing::FlexibleBottomMargin);
    m_closeButton->addTarget(this, CORE_SELECTOR(FBDialog, cancel), ui::ControlEvent::TouchUpInside);
    addSubview(m_closeButton.get());

    m_titleLabel = ui::Label::labelWithFrame(gfx::Rect{});
    m_titleLabel->setText("Connect to Fanbase");
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    m_titleLabel->setTextColor(gfx::Color::white());
    m_titleLabel->setFont(gfx::SystemFont::boldSystemFontOfSize(ui::Screen::mainScreen().isLargeScreen()
                                                                    ? kLargeScreenTitleFontSize
                                                                    : kTitleFontSize)
                              .get());
    m_titleLabel->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin |
                                      ui::Autoresizing::FlexibleBottomMargin);
    addSubview(m_titleLabel.get());

    m_webView = web::WebView::webViewWithFrame(gfx::Rect{});
    // From here on page loads are decided in webViewShouldStartLoad, and their end is reported to
    // the two handlers after it.
    m_webView->setDelegate(this);
    m_webView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(m_webView.get());

    m_spinner = ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    addSubview(m_spinner.get());
    return true;
}

FBDialog::FBDialog() = default;

FBDialog::~FBDialog() {
    core::NotificationCenter::defaultCenter().removeObserver(this);
    // There is no web view when the initialiser refused the session. The delegate is cleared
    // before the load is stopped, so that stopping cannot call back into a dialog being destroyed.
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
}

// --- title ---------------------------------------------------------------------------

std::string FBDialog::title() const {
    return m_titleLabel->text();
}

void FBDialog::setTitle(const std::string& title) {
    m_titleLabel->setText(title);
}

// --- showing ---------------------------------------------------------------------------

void FBDialog::placeInside(const gfx::Rect& hostBounds) {
    const float scale = ui::Screen::mainScreen().isLargeScreen() ? kLargeScreenScale : 1.0f;
    // The host's size is scaled and rounded down first, then the padding comes off each side, so
    // the padding itself is not scaled.
    const gfx::Size size{std::floor(scale * hostBounds.size.width) - 2 * kPadding,
                         std::floor(scale * hostBounds.size.height) - 2 * kPadding};
    setBounds(gfx::Rect{{0, 0}, size});
    // The centre is rounded up to a whole point: a host 375 points wide gives 188 rather than
    // 187.5.
    setCenter({hostBounds.origin.x + std::ceil(hostBounds.size.width / 2),
               hostBounds.origin.y + std::ceil(hostBounds.size.height / 2)});
    layoutSubviews();
}

bool FBDialog::isHostInLandscape() const {
    const View* host = superview();
    // False for a square host, and for a dialog that is in no view.
    return host && host->bounds().size.width > host->bounds().size.height;
}

void FBDialog::layoutSubviews() {
    const gfx::Size size = bounds().size;
    const float innerWidth = size.width - (kBorderWidth + 1) * 2;
    // The icon and title take their natural sizes first, since the title's height sets the height
    // of the bar, the close button and the top of the web area.
    m_iconView->sizeToFit();
    m_titleLabel->sizeToFit();
    const gfx::Size icon = m_iconView->frame().size;
    const float titleHeight = m_titleLabel->frame().size.height + kTitleMarginY * 2;
    // What is left of the inner width after the icon, two margins and the square close button,
    // whose side is the title height. A longer title does not widen the label.
    m_titleLabel->setFrame(
        gfx::Rect{{kBorderWidth + kTitleMarginX + icon.width + kTitleMarginX, kBorderWidth},
                  {innerWidth - (titleHeight + icon.width + kTitleMarginX * 2), titleHeight}});
    m_iconView->setFrame(gfx::Rect{
        {kBorderWidth + kTitleMarginX, kBorderWidth + std::floor(titleHeight / 2 - icon.height / 2)}, icon});
    m_closeButton->setFrame(
        gfx::Rect{{size.width - (titleHeight + kBorderWidth), kBorderWidth}, {titleHeight, titleHeight}});
    // Leaves the border plus one point free at the left, right and bottom; drawRect puts its
    // outline in that one point.
    gfx::Rect web{{kBorderWidth + 1, kBorderWidth + titleHeight},
                  {innerWidth, size.height - (titleHeight + 1 + kBorderWidth * 2)}};
    // Negative insets enlarge the rectangle. The title height cancels out at the top, which ends
    // up kPadding above the dialog's own top edge, so the page covers the title bar and uses the
    // padding around the dialog as well.
    if (m_webViewGrown)
        web = web.insetBy(-(kPadding + kBorderWidth), -(kPadding + kBorderWidth) - titleHeight);
    m_webView->setFrame(web);
    m_spinner->sizeToFit();
    m_spinner->setCenter(m_webView->center());
    // drawRect takes its measures from the title and web view frames, so a new layout needs a new
    // drawing.
    setNeedsDisplay();
}

void FBDialog::show(ui::View* host) {
    if (!host) host = ui::Window::keyWindow();
    if (!host) {
        core::log("fanbase: a dialog was shown without a window; nothing to show it in");
        return;
    }
    // load() can end in a dismissal, and a delegate told of it may let go of the last reference
    // while this method still runs.
    const auto self = core::keepAlive(this);
    // Showing again during a fade takes the fade back: fadeDidStop does nothing once this is
    // false, and a later dismissal is accepted again.
    m_fading = false;
    // Set before load(), so that a dismissal inside it can clear the flag for the test below.
    m_shown = true;
    load();
    if (!m_shown) return;  // the page was refused and the dialog dismissed
    // An earlier showing may have left the dialog faded out or partly scaled. Both are restored
    // before it is measured and placed.
    setAlpha(1);
    setTransform(gfx::AffineTransform::identity());
    placeInside(host->bounds());
    m_spinner->startAnimating();
    host->addSubview(this);
    dialogWillAppear();

    // Applied at once, outside an animation; the first stage then grows the dialog from here.
    setTransform(gfx::AffineTransform::makeScale(kBounceStartScale, kBounceStartScale));
    bounceStep("", true, nullptr);

    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // Showing the dialog twice would otherwise register it twice. The handlers capture the bare
    // pointer, so cleanUp and the destructor must both unregister.
    center.removeObserver(this);
    center.addObserver(this, ui::kKeyboardWillShowNotification, nullptr,
                       [this](core::Notification* notice) { keyboardWillShow(notice); });
    center.addObserver(this, ui::kKeyboardWillHideNotification, nullptr,
                       [this](core::Notification* notice) { keyboardWillHide(notice); });
}

// Starts the bounce's stage after the one named (the first for "").
void FBDialog::bounceStep(const std::string& name, bool, void*) {
    const BounceStage* next = &kBounceStages[0];
    if (!name.empty()) {
        next = nullptr;
        // The bound leaves the last stage out: "fbDialogBounce1" leads to the second stage and
        // "fbDialogBounce2" to the third, while "fbDialogBounce3" matches nothing and ends the
        // chain.
        for (size_t i = 0; i + 1 < std::size(kBounceStages); ++i)
            if (name == kBounceStages[i].name) next = &kBounceStages[i + 1];
        if (!next) return;
    }
    ui::ViewAnimation::beginAnimations(next->name, nullptr);
    ui::ViewAnimation::setAnimationDuration(next->duration);
    ui::ViewAnimation::setAnimationDelegate(this);
    // Each stage names this method as its stop handler, which is what carries the chain on. The
    // finished flag is ignored, so an interrupted stage is followed by the next one too.
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(FBDialog, bounceStep));
    setTransform(gfx::AffineTransform::makeScale(next->scale, next->scale));
    ui::ViewAnimation::commitAnimations();
}

// --- the keyboard ------------------------------------------------------------------------

void FBDialog::keyboardWillShow(core::Notification*) {
    if (ui::Screen::mainScreen().isLargeScreen()) return;
    // Just the first notice of a showing keyboard can grow the page, and just in landscape, where
    // the keyboard leaves little height. A repeated notice changes nothing.
    if (!m_showingKeyboard && isHostInLandscape()) {
        m_webViewGrown = true;
        layoutSubviews();
    }
    m_showingKeyboard = true;
}

void FBDialog::keyboardWillHide(core::Notification*) {
    if (ui::Screen::mainScreen().isLargeScreen()) return;
    // Tests the growth itself, not the orientation, so a host that turned while the keyboard was
    // up still gets the normal layout back.
    if (m_webViewGrown) {
        m_webViewGrown = false;
        layoutSubviews();
    }
    m_showingKeyboard = false;
}

void FBDialog::loadURL(const std::string& url, const std::optional<std::string>& method,
                       const FBQueryPairs& get, const FBQueryPairs& post) {
    const std::string domain = m_session->hosts().cookieDomain;
    if (!domain.empty())
        net::CookieStore::shared().setCookie({domain, true, "/", false, false, 0, "test_cookie", "1"});
    // The query is joined with a plain "?", so url must not hold one already when get has entries.
    // The full address is kept because webViewShouldStartLoad compares it exactly to recognise the
    // dialog's own page.
    m_loadingURL = get.empty() ? url : url + "?" + FBQueryString(get);
    net::UrlRequest request;
    request.url = m_loadingURL;
    if (method) request.method = *method;
    // Both spellings are sent as "POST". With another method, or none, the post parameters are not
    // used.
    if (method && (*method == "POST" || *method == "post")) {
        request.method = "POST";
        request.setValue(net::multipartContentType(FBRequest::kBoundary), "Content-Type");
        // A POST without parameters keeps its content type and goes out with an empty body.
        if (!post.empty()) {
            std::optional<std::string> body =
                FBRequest::generatePostBody(FBParams(post.begin(), post.end()), nullptr);
            // A parameter containing the boundary would split the body in the wrong place, so the
            // dialog fails instead of sending it. No fade is used, as the dialog may not be in a
            // view yet.
            if (!body) {
                dismissWithError(core::Error{net::kUrlErrorDomain, net::kUrlErrorBadURL,
                                             "a dialog parameter holds the multipart boundary"},
                                 false);
                return;
            }
            request.body = std::move(*body);
        }
    }
    // Checked on the finished address, just before it goes to the web view. On refusal the
    // delegate hears the error and show() sees m_shown cleared.
    if (!FBIsAllowedUrl(request.url)) {
        dismissWithError(core::Error{net::kUrlErrorDomain, net::kUrlErrorUnsupportedURL,
                                     "the social network's pages need an https web host"},
                         false);
        return;
    }
    m_webView->loadRequest(request);
}

// --- navigation --------------------------------------------------------------------------

bool FBDialog::webViewShouldStartLoad(web::WebView*, const net::UrlRequest& request,
                                      web::NavigationType type) {
    const std::string& url = request.url;
    // Tested first, because an fbauth: address is an answer to the dialog and not a page: it is
    // not loaded, whichever way it is taken.
    if (isFbauthUrl(url)) {
        if (!answerComesFromNetwork(type)) return false;
        const std::string rest = url.substr(7);
        // "fbauth:cancel" leaves "cancel" and closes the dialog as cancelled. Anything else counts
        // as success, and dialogDidSucceed gets the whole address.
        if (rest.starts_with("cancel"))
            dismissWithSuccess(false, true);
        else
            dialogDidSucceed(url);
        return false;
    }
    if (type == web::NavigationType::LinkClicked && url != m_loadingURL) {
        // A tapped link elsewhere: the delegate hears of it, but nothing
        // leaves the application.
        if (m_delegate) m_delegate->dialogShouldOpenURLInExternalBrowser(this, url);
        return false;
    }
    // The page the dialog was asked to load passes by its exact address; other loads, redirects
    // included, must stay on the network's hosts.
    if (url != m_loadingURL && !m_session->hosts().isNetworkUrl(url)) {
        core::log("fanbase: a dialog does not follow a load off the network's https hosts: %s",
                  FBUrlHost(url).c_str());
        return false;
    }
    // Remembered as the source of an answer that arrives by redirect, for answerComesFromNetwork.
    m_lastAllowedLoad = url;
    return true;
}

bool FBDialog::answerComesFromNetwork(web::NavigationType type) const {
    // A tapped link or a submitted form starts from the page on screen, so that page's address
    // counts. A redirect can come before its page is shown, when the web view may still name the
    // previous one; there the last load let through counts.
    const bool fromShownPage =
        type == web::NavigationType::LinkClicked || type == web::NavigationType::FormSubmitted;
    const std::string source = fromShownPage ? m_webView->url() : m_lastAllowedLoad;
    if (m_session->hosts().isNetworkUrl(source)) return true;
    core::log("fanbase: a login answer from a page off the network's https hosts is ignored");
    return false;
}

void FBDialog::webViewDidFinishLoad(web::WebView*) {
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    const std::string pageTitle = m_webView->evaluateScript("document.title");
    // A page without a title leaves the present one standing.
    if (!pageTitle.empty()) setTitle(pageTitle);
    // The page learns that it is shown in landscape (its styles may ask).
    const View* host = superview();
    if (host && host->bounds().size.width > host->bounds().size.height)
        m_webView->evaluateScript("document.body.setAttribute('orientation', 90);");
    else
        m_webView->evaluateScript("document.body.removeAttribute('orientation');");
    // The new title may have another size, and the bar and web area follow from it.
    layoutSubviews();
}

void FBDialog::webViewDidFailLoad(web::WebView*, const core::Error& error) {
    // A load the dialog itself interrupted (a refused fbauth: redirect).
    if (error.domain == web::kWebErrorDomain && error.code == web::kWebErrorFrameLoadInterrupted) return;
    // A cancelled load, such as one replaced by another, says nothing about the page and must not
    // close the dialog.
    if (error.domain == net::kUrlErrorDomain && error.code == net::kUrlErrorCancelled) return;
    dismissWithError(error, true);
}

void FBDialog::dialogDidSucceed(const std::string&) {
    dismissWithSuccess(true, true);
}

// --- dismissal ---------------------------------------------------------------------------

void FBDialog::dismissWithSuccess(bool success, bool animated) {
    if (m_fading) return;  // already closing: the delegate heard once
    // The delegate may drop its reference to the dialog in the callback, and dismiss still has to
    // run after it.
    const auto self = core::keepAlive(this);
    if (m_delegate) {
        if (success)
            m_delegate->dialogDidSucceed(this);
        else
            m_delegate->dialogDidCancel(this);
    }
    // The delegate is told first, while the dialog is still in place. If it starts an animated
    // dismissal itself, m_fading makes this call do nothing.
    dismiss(animated);
}

void FBDialog::dismissWithError(const core::Error& error, bool animated) {
    // An error that arrives during the fade is dropped, as the delegate has been told the outcome
    // or the dialog was dismissed directly.
    if (m_fading) return;
    const auto self = core::keepAlive(this);
    if (m_delegate) m_delegate->dialogDidFailWithError(this, error);
    dismiss(animated);
}

void FBDialog::cancel() {
    // The close button's action: the delegate hears of a cancel, not of a failure.
    dismissWithSuccess(false, true);
}

void FBDialog::dismiss(bool animated) {
    if (m_fading) return;
    const auto self = core::keepAlive(this);
    dialogWillDisappear();
    // With both addresses gone, a late load can no longer pass as the dialog's own page.
    m_loadingURL.clear();
    m_lastAllowedLoad.clear();
    m_shown = false;
    // Outside a view there is nothing to fade, so the state is reset at once and m_fading stays
    // false.
    if (!animated || !superview()) {
        cleanUp();
        return;
    }
    // Holds off further dismissals until the fade's stop handler has cleaned up.
    m_fading = true;
    ui::ViewAnimation::beginAnimations("fbDialogFade", nullptr);
    ui::ViewAnimation::setAnimationDuration(kTransitionDuration);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(FBDialog, fadeDidStop));
    setAlpha(0);
    ui::ViewAnimation::commitAnimations();
}

void FBDialog::fadeDidStop(const std::string&, bool, void*) {
    // False when show() took the dialog back during the fade; cleaning up then would remove a
    // dialog that is in use.
    if (m_fading) cleanUp();
}

void FBDialog::cleanUp() {
    // The superview may hold the last reference, which removeFromSuperview gives up.
    const auto self = core::keepAlive(this);
    core::NotificationCenter::defaultCenter().removeObserver(this);
    m_webView->stopLoading();
    m_shown = false;
    m_fading = false;
    // The keyboard notices are no longer heard after this, so its state is reset here; otherwise
    // the next showing could start with a grown page.
    m_showingKeyboard = false;
    m_webViewGrown = false;
    removeFromSuperview();
}

// --- drawing ---------------------------------------------------------------------------

void FBDialog::drawRect(const gfx::Rect&) {
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c) return;
    const gfx::Rect r = bounds();
    c->setFillColor(kBorderGray);
    c->addRoundedRect(gfx::Rect{{r.origin.x - 0.5f, r.origin.y - 0.5f}, r.size}, 10, 10);
    c->fillPath();
    // Starts on whole points so the edge lines stay sharp. The height is the one layoutSubviews
    // gave the title, margins included.
    const gfx::Rect bar{{std::ceil(r.origin.x + kBorderWidth), std::ceil(r.origin.y + kBorderWidth)},
                        {r.size.width - kBorderWidth * 2, m_titleLabel->frame().size.height}};
    c->setFillColor(kFanbaseBlue);
    c->fillRect(bar);
    strokeEdges(*c, bar, kBorderBlue);
    // One point taller than the web view, so the bottom line falls in the row just below the page
    // and is not covered by it.
    const gfx::Rect web{{bar.origin.x, bar.origin.y + bar.size.height},
                        {bar.size.width, m_webView->frame().size.height + 1}};
    strokeEdges(*c, web, kBorderBlack);
}
