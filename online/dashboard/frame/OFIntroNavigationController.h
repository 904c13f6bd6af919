#pragma once
// The first-run flow's frame: the flow's own dashboard navigation stack
// (`navController`) 6 points inside the content frame (OFContentFrameView),
// whose border is drawn over the stack's edges, on the flow's background:
// on a small screen an opaque white card at 0.93 under the frame alone (the
// game shows in the padding below it), the light patterned intro gradient
// on a large one (where the frame stands inside a larger screen and the
// game would otherwise show round it). The flow's screens (approval,
// bootstrap, account set-up, login) are pushed onto the stack.
//
// The frame stands full screen, or leaves `bottomPadding` free below it
// (the flow's own footer): each account screen asks for the
// one it wants as it comes on screen (setFullscreenFrame); the frame starts
// with the padding. The stack moves with the frame, so a page's bottom (its
// buttons) stays inside the border rather than running on below it into
// the padding; on a large screen it is the whole frame less the inset.
//
// The active flow (`activeIntroNavigationController`) is the newest one
// whose view is in a window; none otherwise. A page or stack inside it asks
// for it to learn that it is in the first-run flow; the stack's loading
// indicator then shows over the framed area (`displayLoadingView`: the
// frame's rectangle, 10 points shorter on a large screen, under the border)
// rather than over the stack alone.
//
// Ownership: the flow keeps its stack and the loading view it shows; the
// list of flows behind activeIntroNavigationController holds them weakly.
// Main thread only.
#include "online/dashboard/frame/OFContentFrameView.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "platform/ui/navigation/ViewController.h"

class OFIntroNavigationController : public ui::ViewController {
public:
    // The stack's margin inside the content frame.
    static constexpr float kFrameInset = 6;
    // How much shorter than the frame a loading view is on a large screen.
    static constexpr float kLargeScreenLoadingShortfall = 10;
    // The background on a small screen.
    static constexpr float kSmallScreenWhite = 0.93f;
    static core::Ref<OFIntroNavigationController> controllerWithRootViewController(ui::ViewController* root);
    // Around a stack made by the caller (null for a null stack).
    static core::Ref<OFIntroNavigationController> controllerWithNavigationController(
        OFNavigationController* stack);
    static OFIntroNavigationController* activeIntroNavigationController();

    OFNavigationController* navController() const { return m_nav.get(); }
    OFContentFrameView* contentFrameView() const { return m_frameView.get(); }
    // The white card under the frame on a small screen (null on a large one).
    ui::View* cardView() const { return m_cardView.get(); }
    // The framed area the stack fills, in the flow's view.
    gfx::Rect contentFrame();

    bool fullscreenFrame() const { return m_fullscreenFrame; }
    // Stores the choice and moves the frame, the stack and a shown loading
    // view to it (in one view animation when `animated`).
    void setFullscreenFrame(bool fullscreen, bool animated = true);
    // The background left free below the frame: none full screen; else 55
    // on a large screen, 40 in landscape, 50 otherwise.
    float bottomPadding() const;

    // Shows `loadingView` over the framed area, under the frame's border
    // (replacing one shown before); it clips to its bounds.
    void displayLoadingView(ui::View* loadingView);
    // The rectangle a loading view takes, in the flow's view.
    gfx::Rect loadingViewRect();
    void removeLoadingView();
    ui::View* loadingView() const { return m_loadingView.get(); }

protected:
    OFIntroNavigationController() = default;
    void loadView() override;

private:
    // The content frame view's rectangle in the flow's view.
    gfx::Rect frameViewRect();
    void layOutFrame();

    core::Ref<OFNavigationController> m_nav;
    core::Ref<OFContentFrameView> m_frameView;
    core::Ref<ui::View> m_cardView;
    core::Ref<ui::View> m_loadingView;
    bool m_fullscreenFrame = false;
};
