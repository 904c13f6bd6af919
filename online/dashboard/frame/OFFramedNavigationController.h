#pragma once
// The dashboard's framed page stack: an OFNavigationController whose pages
// are drawn inside a bordered content frame (OFContentFrameView, view name
// "ContentFrame"), under a banner strip (OFBannerFrame, "BannerFrame") that
// shows the banner cell a page provides (OFBannerProvider), with an
// optional bottom view the page provides (OFCustomBottomView) under the
// frame. The banner, the bottom view and the bar slide out (0.325 s) and in
// (0.325 s) as pages change; setNavigationBarHidden animates in 0.22 s.
// The bottom view is put in place after the page has appeared, so at a
// desktop its first field (a message bar's line) takes the keys when it is
// first placed (ui::focusFirstFieldAtADesktop), unless a field has them.
//
// Each page is pushed in the context of a user, an optional compared user
// and a game, kept per page (OFFramedControllerInfo) and restored when
// pages are popped; pages read it through OFPageContext (currentUser,
// comparisonUser, currentGameContext). A plain push keeps the current
// page's user (the local player when it has none) and compared user.
// popToRootViewControllerAnimated tells the root page (OFProfileFrame)
// when its context changed; the other pops never do. Pushing null is
// refused with a log line and changes nothing.
//
// Layout, top to bottom in the stack's view: the bar (y 0, or its height
// above when hidden); the strip (640 × 78 on a large screen, else 58 high,
// 480 wide in landscape and 320 otherwise) under the bar when shown, else
// tucked behind it; the frame from the strip's bottom (9 points higher when
// the strip shows) to the bottom (less the keyboard's room; 7 points more
// on a large screen), less the bottom view's height, which sits under it.
// A page's view is wrapped (OFFramedContentWrapperView) and inset so its
// content starts inside the frame: the frame's insets (8, 6, 8, 6; bottom 0
// on a large screen) plus the frame's distance below the bar, the
// keyboard's room and the bottom view. In depth, pages lie under the frame,
// and the loading indicator directly under the frame too (over the page).
//
// The local player changing ("OFNSNotificationUserChanged") moves every
// page of the old player's to the new one and feeds every player banner
// the new player.
//
// Ownership: the stack owns its pages, their infos (with their banner
// cells), the frame, the strip and the bottom view. Main thread only.
#include <vector>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFBannerFrame.h"
#include "online/dashboard/frame/OFContentFrameView.h"
#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/frame/OFFriendPickerDelegate.h"
#include "online/dashboard/frame/OFNavigationController.h"

namespace core {
class Notification;
}

struct OFFramedNavigationControllerVisibilityFlags {
    bool showBanner = false;
    bool showBottomView = false;
    bool showNavBar = false;
    bool operator==(const OFFramedNavigationControllerVisibilityFlags&) const = default;
};

// One page of the stack and the context it was pushed in.
class OFFramedControllerInfo : public core::Object {
public:
    static core::Ref<OFFramedControllerInfo> withController(ui::ViewController* controller,
                                                            OFResource* clientApplicationInfo);

    core::Ref<ui::ViewController> controller;
    core::Ref<OFBannerCell> banner;
    core::Ref<OFUser> user;
    core::Ref<OFUser> comparedToUser;
    core::Ref<OFResource> clientApplicationInfo;
};

class OFFramedNavigationController : public OFNavigationController,
                                     public OFFramedContentWrapperViewDelegate,
                                     public OFFriendPickerDelegate {
public:
    static constexpr double kSlideSeconds = 0.325;
    static constexpr double kNavBarAdjustmentSeconds = 0.22;
    static constexpr float kBannerHeight = 58;
    static constexpr float kLargeBannerHeight = 78;
    static constexpr float kLargeBannerWidth = 640;
    // How far the frame reaches up over a shown banner.
    static constexpr float kFrameOverlap = 9;
    static constexpr float kLargeScreenFrameExtension = 7;

    static core::Ref<OFFramedNavigationController> controllerWithRootViewController(ui::ViewController* root);
    // The frame, the strip and the player banner, for interface files and
    // the loader (the stack also registers them on first use).
    static void registerClasses(ui::ClassRegistry& registry);
    bool initWithRootViewController(ui::ViewController* root) override;

    // ---- pushing and popping
    void pushViewController(ui::ViewController* page, bool animated) override;
    void pushViewController(ui::ViewController* page, bool animated, OFUser* inContextOfUser);
    void pushViewControllerInContextOfLocalUserComparedTo(ui::ViewController* page, bool animated,
                                                          OFUser* comparedTo);
    core::Ref<ui::ViewController> popViewControllerAnimated(bool animated) override;
    std::vector<core::Ref<ui::ViewController>> popToViewController(ui::ViewController* page,
                                                                   bool animated) override;
    std::vector<core::Ref<ui::ViewController>> popToRootViewControllerAnimated(bool animated) override;

    // ---- the top page's context
    OFUser* currentUser() const;
    OFUser* comparisonUser() const;
    OFResource* currentGameContext() const;
    void changeGameContext(OFResource* game);
    // Set the top page's user or compared user without telling it.
    void setCurrentUser(OFUser* user);
    void setComparisonUser(OFUser* user);
    void setCurrentGameContext(OFResource* game) { changeGameContext(game); }
    // The friend picker's answer: the local player compared with `user`.
    void pickerFinishedWithSelectedUser(OFUser* user) override;

    // ---- refreshing
    void refreshBanner();
    void refreshProfile();
    void refreshBottomView();
    void adjustForKeyboard(bool shown, float height);
    void setNavigationBarHidden(bool hidden, bool animated) override;
    void showLoadingIndicator() override;
    // The banner cell a page would show (null: none, or not an OFBannerCell,
    // logged "An %s isn't an OFTableViewCell").
    static core::Ref<OFBannerCell> loadBannerFromController(ui::ViewController* page);

    // ---- what shows (tests and the shell)
    OFContentFrameView* frameView() const { return m_frameView.get(); }
    OFBannerFrame* bannerView() const { return m_bannerView.get(); }
    ui::View* customBottomView() const { return m_customBottomView.get(); }
    const OFFramedNavigationControllerVisibilityFlags& visibility() const { return m_visibilityDoes; }
    const std::vector<core::Ref<OFFramedControllerInfo>>& controllerInfos() const {
        return m_controllerInfos;
    }
    // The banner cell of the info whose banner's content view is `view`.
    OFBannerCell* bannerCellForBannerView(ui::View* view) const;

    bool frameWasSet(OFFramedContentWrapperView* wrapper) override;
    void navigationControllerWillShowViewController(ui::NavigationController*, ui::ViewController* page,
                                                    bool animated) override;
    void navigationControllerDidShowViewController(ui::NavigationController*, ui::ViewController* page,
                                                   bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void slideAnimationDidStop(const std::string& name, bool finished, void* context);

protected:
    using Flags = OFFramedNavigationControllerVisibilityFlags;

    OFFramedNavigationController() = default;
    ~OFFramedNavigationController() override;
    void viewDidLoad() override;
    // What `page` wants shown (see above); a stack that always keeps its bar
    // overrides it.
    virtual Flags visibilityFlagsFor(ui::ViewController* page);

private:
    struct Rects {
        gfx::Rect banner, frame, navBar, bottom;
    };

    void pushInContext(ui::ViewController* page, bool animated, OFUser* user, OFUser* comparedTo);
    void changeUser(OFUser* user, OFUser* comparedTo, bool notify);
    void restoreTopContext(bool notify);
    void dropInfos(size_t popped);
    void orderPageBelowFrame();
    void adoptBottomViewOf(ui::ViewController* page);
    OFFramedControllerInfo* infoFor(ui::ViewController* page) const;

    void decideViewsFor(ui::ViewController* page) { m_visibilityShould = visibilityFlagsFor(page); }
    Rects layOut(Rects rects, const Flags& flags) const;
    Rects currentRects() const;
    void repositionViews();
    OFEdgeInsets insetsFor(ui::ViewController* page);
    void safeSetContentInsets(ui::ViewController* page);
    void repositionContent() { safeSetContentInsets(topViewController()); }
    bool slideOut(ui::ViewController* page);
    bool slideIn(ui::ViewController* page);
    void postSlideOut(ui::ViewController* page);
    void makeNavBarCoherent();
    void positionViewsFor(ui::ViewController* page);
    // postSlideOut, then slideIn; then bottomViewTakesTheKeys.
    void slideInAfterSlideOut(ui::ViewController* page);
    // At a desktop a newly adopted bottom view's first field takes the keys
    // once the view is first placed on screen, unless a field has them
    // (ui::focusFirstFieldAtADesktop).
    void bottomViewTakesTheKeys();
    void userChanged(core::Notification* note);

    core::Ref<OFContentFrameView> m_frameView;
    core::Ref<OFBannerFrame> m_bannerView;
    core::Ref<ui::View> m_customBottomView;
    bool m_bottomViewAwaitsKeys = false;  // adopted, not yet placed on screen
    Flags m_visibilityShould;
    Flags m_visibilityDoes;
    bool m_viewControllerSpecificallyWantsTheNavBarHidden = false;
    bool m_isKeyboardShown = false;
    float m_keyboardHeight = 0;
    std::vector<core::Ref<OFFramedControllerInfo>> m_controllerInfos;
    bool m_isPushingOrPopping = false;
    core::Ref<core::Object> m_userChangedObserver;  // observing stops with the token
};
