#pragma once
// The first-run flow's frame, in its least form: the intro background (the
// light patterned gradient) under the content frame (OFContentFrameView),
// whose 8-point inset holds the flow's own dashboard navigation stack
// (`navController`). The flow's
// screens (approval, login, account set-up) are pushed onto that stack.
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
#include "online/dashboard/frame/OFNavigationController.h"
#include "platform/ui/navigation/ViewController.h"

class OFIntroNavigationController : public ui::ViewController {
public:
    // The content frame's margin inside the flow's view.
    static constexpr float kFrameInset = 8;
    static core::Ref<OFIntroNavigationController> controllerWithRootViewController(ui::ViewController* root);
    static OFIntroNavigationController* activeIntroNavigationController();

    OFNavigationController* navController() const { return m_nav.get(); }
    // The framed area the stack fills, in the flow's view.
    gfx::Rect contentFrame();

    // Shows `loadingView` over the framed area (replacing one shown before).
    void displayLoadingView(ui::View* loadingView);
    void removeLoadingView();
    ui::View* loadingView() const { return m_loadingView.get(); }

protected:
    OFIntroNavigationController() = default;
    void loadView() override;

private:
    core::Ref<OFNavigationController> m_nav;
    core::Ref<ui::View> m_loadingView;
};
