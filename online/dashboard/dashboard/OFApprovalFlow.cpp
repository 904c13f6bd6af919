/*
 * Loads the first-run screens by name and shows them inside intro frames. The approval question
 * and the linking page each open a new frame, while the account confirmation goes onto the live
 * frame's stack if the dashboard is showing. The boolean answers tell the front whether a screen
 * has taken over.
 */
#include "online/dashboard/dashboard/OFApprovalFlow.h"

#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "platform/core/Log.h"

namespace {

// `screen` at the root of a new bar-less stack in a new first-run frame,
// shown as the dashboard's content, or as a modal over the dashboard when it
// shows already (the enable page's account screens).
void presentInNewIntroFrame(ui::ViewController* screen) {
    core::Ref<OFNavigationController> stack =
        OFNavigationController::controllerWithRootViewController(screen);
    stack->setNavigationBarHidden(true, false);
    core::Ref<OFIntroNavigationController> frame =
        OFIntroNavigationController::controllerWithNavigationController(stack.get());
    if (!frame) return;
    frame->setFullscreenFrame(false, false);
    // Content offered while the dashboard shows would only be queued until its dismissal
    // (OFDashboard::tryCreateDashboardWithModal), so the frame goes on top as a modal instead.
    if (OFDashboard::isShowingFullScreen() && OFDashboard::getRootController())
        OFDashboard::getRootController()->presentModalViewController(frame.get(), true);
    else
        OFDashboard::presentRootControllerWithModal(frame.get());
}

}  // namespace

void OFApprovalFlow::presentApprovalQuestion() {
    if (OFIntroNavigationController::activeIntroNavigationController()) return;
    core::Ref<ui::ViewController> screen = OFDashboard::loadController("UserRuzezApproval");
    auto* approval = dynamic_cast<OFApprovalScreen*>(screen.get());
    if (!approval) {
        core::log("Online client: no approval screen answers the name UserRuzezApproval");
        return;
    }
    approval->setApprovedDelegate({}, {});  // the front keeps the question's own delegates
    presentInNewIntroFrame(screen.get());
}

bool OFApprovalFlow::presentAccountConfirmation(const OFDelegate& complete) {
    if (OFDashboard::isOfflineForGood()) return false;
    core::Ref<ui::ViewController> screen = OFDashboard::loadController("DoBootstrap");
    auto* bootstrap = dynamic_cast<OFAccountFlowScreen*>(screen.get());
    if (!bootstrap) {
        core::log("Online client: no account screen answers the name DoBootstrap");
        return false;
    }
    bootstrap->setCompleteDelegate(complete);
    // A live frame alone is not enough: isShowingFullScreen is false during a dismissal, so
    // nothing is pushed onto a frame that is on its way out.
    OFIntroNavigationController* live = OFIntroNavigationController::activeIntroNavigationController();
    if (live && OFDashboard::isShowingFullScreen())
        live->navController()->pushViewController(screen.get(), true);
    else
        presentInNewIntroFrame(screen.get());
    return true;
}

bool OFApprovalFlow::presentLinkSocialNetworks() {
    core::Ref<ui::ViewController> screen = OFDashboard::loadController("LinkSocialNetworks");
    if (!screen) {
        core::log("Online client: no linking screen answers the name LinkSocialNetworks");
        return false;
    }
    presentInNewIntroFrame(screen.get());
    // The helper returns nothing and may give up without a frame or a window, so the answer is
    // read back from the dashboard. It is false as well when the frame was queued behind a
    // dismissal.
    return OFDashboard::isShowingFullScreen();
}
