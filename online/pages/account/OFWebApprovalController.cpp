/*
 * Runs the web approval page as a race between its load and two deadlines, with the native screen
 * as the fallback. Three flags carry the state: m_isShown lets the frame be presented once,
 * m_isLoaded stops the fallback, and m_replaced makes the switch to the native screen final.
 * startLoading sets off the race, the web view's callbacks and the timers move it on, and every
 * path to the screen goes through show. The player's answer then arrives as a page command.
 */
#include "online/pages/account/OFWebApprovalController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFErrorText.h"
#include "online/client/net/OFPathSegment.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/NavigationController.h"

void OFWebApprovalController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFWebApprovalController, ui::ViewController>("OFWebApprovalController", [] {
        return core::Ref<OFWebApprovalController>(new OFWebApprovalController);
    });
}

OFWebApprovalController::~OFWebApprovalController() {
    for (core::Ref<core::Timer>* timer : {&m_loadingTimeoutTimer, &m_readyTimer, &m_nativeTimer})
        if (*timer) (*timer)->invalidate();
}

std::string OFWebApprovalController::getAction() {
    return "web_views/simple_intro/" + OFPathSegment(m_shown.applicationName());
}

core::Ref<core::Timer> OFWebApprovalController::after(double seconds,
                                                      void (OFWebApprovalController::*step)()) {
    // The weak reference lets the page go while a timer is pending. Locking it holds the page
    // until the step returns.
    const core::Weak<OFWebApprovalController> page(this);
    return core::Timer::scheduledTimer(
        seconds,
        [page, step](core::Timer*) {
            if (core::Ref<OFWebApprovalController> alive = page.lock()) ((*alive).*step)();
        },
        false);
}

OFIntroNavigationController* OFWebApprovalController::introFrame() const {
    // Falls back to the active first-run frame when none was set or the one set has gone.
    core::Ref<OFIntroNavigationController> frame = m_frame.lock();
    return frame ? frame.get() : OFIntroNavigationController::activeIntroNavigationController();
}

void OFWebApprovalController::startLoading() {
    loadWebContent();
    m_loadingTimeoutTimer = after(kShowTimeout, &OFWebApprovalController::show);
}

void OFWebApprovalController::webViewDidFinishLoad(web::WebView* view) {
    OFWebViewController::webViewDidFinishLoad(view);
    // A finish after the page was accepted or replaced must not start the ready delay again.
    if (m_replaced || m_isLoaded) return;
    const std::string bodyClass = view->evaluateScript("document.body.className");
    if (bodyClass == "ipad" || bodyClass == "landscape" || bodyClass == "portrait") {
        m_readyTimer = after(kReadyDelay, &OFWebApprovalController::finishDelayedLoad);
        return;
    }
    replaceWithNativeScreen("ServerError[0]: the page's body class is \"" + bodyClass + "\"");
}

void OFWebApprovalController::webViewDidFailLoad(web::WebView*, const core::Error& error) {
    replaceWithNativeScreen(OFErrorText::forPlayer(error));
}

// Only here does the web page count as loaded, so the ready delay uses up the deadline too: shown
// at 5 s, a page that finishes at 8.5 s would be ready at 9.5 s, but the fallback fires at 9 s.
void OFWebApprovalController::finishDelayedLoad() {
    if (m_replaced) return;
    m_isLoaded = true;
    show();
}

void OFWebApprovalController::show() {
    if (m_isShown) return;
    m_isShown = true;
    if (m_loadingTimeoutTimer) m_loadingTimeoutTimer->invalidate();
    if (OFIntroNavigationController* frame = introFrame()) OFDashboard::presentRootControllerWithModal(frame);
    // When the page is ready first, m_isLoaded is already true and no fallback timer starts.
    if (!m_isLoaded)
        m_nativeTimer = after(kNativeFallbackTimeout, &OFWebApprovalController::switchToNativeIfNotYetLoaded);
}

void OFWebApprovalController::switchToNativeIfNotYetLoaded() {
    if (m_isLoaded) return;
    webView()->stopLoading();
    replaceWithNativeScreen("the page did not load in time");
}

// The native screen takes this page's place in the same frame, with the
// same delegates, and the frame shows.
void OFWebApprovalController::replaceWithNativeScreen(const std::string& reason) {
    // Several paths can report a failure for one load; the first one wins.
    if (m_replaced) return;
    m_replaced = true;
    core::log("Error Loading Webview: %s", reason.c_str());
    // Replacing the frame's controllers can drop the last reference to this page, and members are
    // still used after that.
    const core::Ref<OFWebApprovalController> keep = core::keepAlive(this);
    core::Ref<OFUserRuzezApprovalController> native = OFPages::load<OFUserRuzezApprovalController>();
    OFIntroNavigationController* frame = introFrame();
    if (!native || !frame) return;
    native->setApprovedDelegate(m_approvedDelegate, m_deniedDelegate);
    frame->setFullscreenFrame(false, false);
    frame->navController()->setViewControllers({native});
    // Set before show so that it does not start the fallback timer for the native screen. If the
    // frame already shows, show returns at once and only its content has changed.
    m_isLoaded = true;
    show();
}

bool OFWebApprovalController::performPageCommand(const std::string& word,
                                                 const std::optional<std::vector<std::string>>&) {
    if (word == "approve") {
        webActionApprove();
        return true;
    }
    if (word == "decline") {
        webActionDecline();
        return true;
    }
    return false;
}

void OFWebApprovalController::webActionApprove() {
    const core::Ref<OFWebApprovalController> keep = core::keepAlive(this);
    ZaruZudiv::userDidApproveRuzez(true, m_approvedDelegate);
    OFAccountFlow::setIntroFrameFullscreen(false);
}

void OFWebApprovalController::webActionDecline() {
    // Closing the frame can release this page, yet the denied delegate, a member, is invoked last.
    const core::Ref<OFWebApprovalController> keep = core::keepAlive(this);
    ZaruZudiv::userDidApproveRuzez(false);
    OFDashboard::allowErrorScreens(true);
    OFDashboard::dismissRootControllerOrItsModal();
    m_deniedDelegate.invoke();
}
