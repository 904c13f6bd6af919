/*
 * Builds the first-run flow's view tree and keeps its rectangles in step. They all derive from
 * frameViewRect, the view's bounds less bottomPadding, and layOutFrame applies them to border,
 * card, stack and loading view together, so a change of padding only needs another call to it. The
 * factories must set the stack before the view loads, because loadView and layOutFrame use it
 * unchecked. Each flow built also joins a shared weak list, which the active-flow lookup searches
 * and prunes.
 */
#include "online/dashboard/frame/OFIntroNavigationController.h"

#include <vector>

#include "online/dashboard/frame/OFContentFrameView.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFPatternedGradientView.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Device.h"

namespace {

// Every flow made, newest last; the dead ones are dropped as they are met.
std::vector<core::Weak<OFIntroNavigationController>>& flows() {
    static std::vector<core::Weak<OFIntroNavigationController>> list;
    return list;
}

}  // namespace

core::Ref<OFIntroNavigationController> OFIntroNavigationController::controllerWithRootViewController(
    ui::ViewController* root) {
    return controllerWithNavigationController(
        OFNavigationController::controllerWithRootViewController(root).get());
}

core::Ref<OFIntroNavigationController> OFIntroNavigationController::controllerWithNavigationController(
    OFNavigationController* stack) {
    if (!stack) return nullptr;
    // The stack is handed over only after init has succeeded, so init must not load the view.
    core::Ref<OFIntroNavigationController> flow = core::makeInitialised(
        new OFIntroNavigationController, [&](OFIntroNavigationController& made) { return made.init(); });
    if (!flow) return nullptr;
    flow->m_nav = core::keepAlive(stack);
    // Appending keeps the list in creation order, which the lookup relies on to find the newest
    // flow.
    flows().push_back(core::Weak<OFIntroNavigationController>(flow.get()));
    return flow;
}

OFIntroNavigationController* OFIntroNavigationController::activeIntroNavigationController() {
    auto& list = flows();
    OFIntroNavigationController* active = nullptr;
    // The loop runs to the end instead of stopping at a match, so a later flow in a window
    // replaces an earlier one and dead entries are erased on the way. The result is a plain
    // pointer that keeps nothing alive.
    for (auto it = list.begin(); it != list.end();) {
        core::Ref<OFIntroNavigationController> flow = it->lock();
        if (!flow) {
            it = list.erase(it);
            continue;
        }
        if (flow->isViewLoaded() && flow->view()->window()) active = flow.get();
        ++it;
    }
    return active;
}

float OFIntroNavigationController::bottomPadding() const {
    if (m_fullscreenFrame) return 0;
    if (OFDashboardDevice::isLargeScreen()) return 55;
    return OFDashboardDevice::isInLandscapeMode() ? 40 : 50;
}

gfx::Rect OFIntroNavigationController::frameViewRect() {
    // Until the view is loaded, the screen's bounds stand in for it.
    const gfx::Rect b = isViewLoaded() ? view()->bounds() : ui::Screen::mainScreen().bounds();
    return gfx::makeRect(0, 0, b.size.width, b.size.height - bottomPadding());
}

gfx::Rect OFIntroNavigationController::contentFrame() {
    const gfx::Rect f = frameViewRect();
    // On a 320 by 480 portrait small screen with 50 points of padding, the frame is 320 by 430 and
    // the stack gets 308 by 418 at (6, 6).
    return gfx::makeRect(kFrameInset, kFrameInset, f.size.width - 2 * kFrameInset,
                         f.size.height - 2 * kFrameInset);
}

void OFIntroNavigationController::setFullscreenFrame(bool fullscreen, bool animated) {
    m_fullscreenFrame = fullscreen;
    // Before loading, storing the flag is enough: loadView ends in layOutFrame, which reads it.
    if (!isViewLoaded()) return;
    if (!animated) {
        layOutFrame();
        return;
    }
    ui::ViewAnimation::beginAnimations("OFIntroFrame", nullptr);
    // A second change made mid-animation carries on from where the views are shown instead of
    // jumping.
    ui::ViewAnimation::setAnimationBeginsFromCurrentState(true);
    layOutFrame();
    ui::ViewAnimation::commitAnimations();
}

gfx::Rect OFIntroNavigationController::loadingViewRect() {
    gfx::Rect r = frameViewRect();
    if (OFDashboardDevice::isLargeScreen()) r.size.height -= kLargeScreenLoadingShortfall;
    return r;
}

// The card is null on a large screen and the loading view is null while none is shown, hence the
// checks.
void OFIntroNavigationController::layOutFrame() {
    if (m_frameView) m_frameView->setFrame(frameViewRect());
    if (m_cardView) m_cardView->setFrame(frameViewRect());
    m_nav->view()->setFrame(contentFrame());
    if (m_loadingView) m_loadingView->setFrame(loadingViewRect());
}

void OFIntroNavigationController::loadView() {
    using namespace ui::Autoresizing;
    core::Ref<ui::View> background;
    if (OFDashboardDevice::isLargeScreen()) {
        core::Ref<OFPatternedGradientView> intro = OFPatternedGradientView::introView();
        background = intro;
    } else {
        background = ui::View::viewWithFrame(OFTabBarController::dashboardFrame());
        m_cardView = ui::View::viewWithFrame(background->bounds());  // laid out with the frame
        m_cardView->setBackgroundColor(ui::Color::colorWithWhite(kSmallScreenWhite, 1));
        background->addSubview(m_cardView.get());
    }
    background->setClipsToBounds(true);
    // This must precede the contentFrame call below, which would otherwise measure the screen
    // rather than the background.
    setView(background.get());
    ui::View* stack = m_nav->view();
    stack->setFrame(contentFrame());
    stack->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    background->addSubview(stack);
    // The border above the stack: its 6-point sides and 8-point top and
    // bottom lie over the stack's edges.
    core::Ref<OFContentFrameView> frame = OFContentFrameView::viewWithFrame(background->bounds());
    frame->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_frameView = frame;
    background->addSubview(frame.get());
    if (auto* intro = dynamic_cast<OFPatternedGradientView*>(background.get()))
        intro->setContentFrameView(frame.get());
    // The border and card were created at the background's full size; this takes the padding off
    // them.
    layOutFrame();
}

void OFIntroNavigationController::displayLoadingView(ui::View* loadingView) {
    removeLoadingView();
    if (!loadingView) return;
    m_loadingView = core::keepAlive(loadingView);
    loadingView->setClipsToBounds(true);
    loadingView->setFrame(loadingViewRect());
    // The border was added after the stack, so going directly below it puts the loading view over
    // the stack.
    view()->insertSubviewBelowSubview(loadingView, m_frameView.get());
}

void OFIntroNavigationController::removeLoadingView() {
    if (!m_loadingView) return;
    m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}
