#include "online/dashboard/frame/OFIntroNavigationController.h"

#include <vector>

#include "online/dashboard/frame/OFContentFrameView.h"
#include "online/dashboard/frame/OFPatternedGradientView.h"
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
    core::Ref<OFIntroNavigationController> flow = core::makeInitialised(
        new OFIntroNavigationController, [&](OFIntroNavigationController& made) { return made.init(); });
    if (!flow) return nullptr;
    flow->m_nav = OFNavigationController::controllerWithRootViewController(root);
    flows().push_back(core::Weak<OFIntroNavigationController>(flow.get()));
    return flow;
}

OFIntroNavigationController* OFIntroNavigationController::activeIntroNavigationController() {
    auto& list = flows();
    OFIntroNavigationController* active = nullptr;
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

gfx::Rect OFIntroNavigationController::contentFrame() {
    const gfx::Rect b = isViewLoaded() ? view()->bounds() : ui::Screen::mainScreen().bounds();
    return gfx::makeRect(kFrameInset, kFrameInset, b.size.width - 2 * kFrameInset,
                         b.size.height - 2 * kFrameInset);
}

void OFIntroNavigationController::loadView() {
    using namespace ui::Autoresizing;
    core::Ref<OFPatternedGradientView> background = OFPatternedGradientView::introView();
    setView(background.get());
    core::Ref<OFContentFrameView> frame = OFContentFrameView::viewWithFrame(background->bounds());
    frame->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    background->addSubview(frame.get());
    background->setContentFrameView(frame.get());
    ui::View* stack = m_nav->view();
    stack->setFrame(contentFrame());
    stack->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    background->addSubview(stack);
}

void OFIntroNavigationController::displayLoadingView(ui::View* loadingView) {
    removeLoadingView();
    if (!loadingView) return;
    m_loadingView = core::keepAlive(loadingView);
    loadingView->setFrame(contentFrame());
    view()->addSubview(loadingView);
}

void OFIntroNavigationController::removeLoadingView() {
    if (!m_loadingView) return;
    m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}
