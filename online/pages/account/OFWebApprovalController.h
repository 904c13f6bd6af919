#pragma once
// The approval as one of the service's pages, in place of the native
// approval screen: "web_views/simple_intro/<game name>" (the name's UTF-8
// bytes percent-encoded), signed as every web page is. Its maker puts it at
// the root of a first-run frame that is not presented yet, tells it that
// frame (setIntroFrame), hands it the two delegates and calls startLoading.
// No page of this client makes it.
//
//  - A page whose body class is "ipad", "landscape" or "portrait" is shown
//    1 s after it finished loading; any other class counts as a failed load.
//  - The frame is shown once (show): when the page is ready, or 5 s after
//    loading started; a page still not ready 4 s after it showed gives way.
//  - A failed load (or one given up) puts the native approval screen
//    ("UserRuzezApproval", same delegates) in its place in the same frame
//    and shows the frame.
//  - The page answers with "zaruzudiv:approve" (the approval, then the
//    account screens; the frame's full-screen frame off) or
//    "zaruzudiv:decline" (the refusal, the frame closes, the denied
//    delegate).
//
// Ownership: holds its delegates and timers (stopped when it goes); the
// timers hold the page weakly. Main thread only; the timers run on the
// main loop.
#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/web/OFWebViewController.h"
#include "platform/core/Timer.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFWebApprovalController : public OFWebViewController, public OFApprovalScreen {
public:
    static constexpr const char* kName = "WebApproval";
    static constexpr double kReadyDelay = 1.0;
    static constexpr double kShowTimeout = 5.0;
    static constexpr double kNativeFallbackTimeout = 4.0;
    static void registerClasses(ui::ClassRegistry& registry);

    void setApprovedDelegate(const OFDelegate& approved, const OFDelegate& denied) override {
        m_approvedDelegate = approved;
        m_deniedDelegate = denied;
    }
    void setApplicationName(std::string name) { m_shown.setApplicationName(std::move(name)); }
    // The frame this page is the root of (held weakly).
    void setIntroFrame(OFIntroNavigationController* frame) {
        m_frame = core::Weak<OFIntroNavigationController>(frame);
    }
    bool isShown() const { return m_isShown; }
    bool isLoaded() const { return m_isLoaded; }

    // Starts the page's load and the 5 s timer that shows the frame.
    void startLoading();
    void show();
    void switchToNativeIfNotYetLoaded();
    void webActionApprove();
    void webActionDecline();

    std::string getTitle() override { return "Approve OF"; }
    std::string getAction() override;
    void webViewDidFinishLoad(web::WebView* view) override;
    void webViewDidFailLoad(web::WebView* view, const core::Error& error) override;

protected:
    OFWebApprovalController() = default;
    ~OFWebApprovalController() override;
    bool performPageCommand(const std::string& word,
                            const std::optional<std::vector<std::string>>& parameters) override;

private:
    // Runs `step` on this page after `seconds`, unless the page has gone.
    core::Ref<core::Timer> after(double seconds, void (OFWebApprovalController::*step)());
    void finishDelayedLoad();
    void replaceWithNativeScreen(const std::string& reason);

    OFIntroNavigationController* introFrame() const;

    OFAccountFlow::ShownAccount m_shown;
    core::Weak<OFIntroNavigationController> m_frame;
    OFDelegate m_approvedDelegate;
    OFDelegate m_deniedDelegate;
    core::Ref<core::Timer> m_loadingTimeoutTimer;
    core::Ref<core::Timer> m_readyTimer;
    core::Ref<core::Timer> m_nativeTimer;
    bool m_isShown = false;
    bool m_isLoaded = false;
    bool m_replaced = false;
};
