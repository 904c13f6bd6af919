#pragma once
// The first-run flow's frame: the intro background (the light patterned
// gradient) under the content frame (OFContentFrameView), whose 8-point
// inset holds the flow's own dashboard navigation stack (`navController`).
// The flow's screens (approval, bootstrap, account set-up, login) are pushed
// onto that stack.
//
// The frame stands full screen, or leaves `bottomPadding` of the background
// free below it (the flow's own footer): each account screen asks for the
// one it wants as it comes on screen (setFullscreenFrame); the frame starts
// with the padding.
//
// The active flow (`activeIntroNavigationController`) is the newest one
// whose view is in a window; none otherwise. A page or stack inside it asks
// for it to learn that it is in the first-run flow; the stack's loading
// indicator then shows inside the flow's frame (`displayLoadingView`)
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
    // The content frame's margin inside the flow's view.
    static constexpr float kFrameInset = 8;
    static core::Ref<OFIntroNavigationController> controllerWithRootViewController(ui::ViewController* root);
    // Around a stack made by the caller (null for a null stack).
    static core::Ref<OFIntroNavigationController> controllerWithNavigationController(
        OFNavigationController* stack);
    static OFIntroNavigationController* activeIntroNavigationController();

    OFNavigationController* navController() const { return m_nav.get(); }
    OFContentFrameView* contentFrameView() const { return m_frameView.get(); }
    // The framed area the stack fills, in the flow's view.
    gfx::Rect contentFrame();

    bool fullscreenFrame() const { return m_fullscreenFrame; }
    // Stores the choice and moves the frame, the stack and a shown loading
    // view to it (in one view animation when `animated`).
    void setFullscreenFrame(bool fullscreen, bool animated = true);
    // The background left free below the frame: none full screen; else 55
    // on a large screen, 40 in landscape, 50 otherwise.
    float bottomPadding() const;

    // Shows `loadingView` over the framed area (replacing one shown before).
    void displayLoadingView(ui::View* loadingView);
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
    core::Ref<ui::View> m_loadingView;
    bool m_fullscreenFrame = false;
};
