#include "online/dashboard/dashboard/OFRootController.h"

#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/View.h"

core::Ref<OFRootController> OFRootController::rootController() {
    return core::makeInitialised(new OFRootController, [&](OFRootController& made) { return made.init(); });
}

void OFRootController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(ui::Screen::mainScreen().bounds());
    m_dropShadow = ui::View::viewWithFrame(root->bounds());
    m_dropShadow->setBackgroundColor(ui::Color::colorWithWhite(0, 0.25f));
    m_dropShadow->setUserInteractionEnabled(false);
    root->addSubview(m_dropShadow.get());
    setView(root.get());
}

ui::View* OFRootController::bgDropShadow() {
    view();
    return m_dropShadow.get();
}

void OFRootController::slide(ui::View* moving, gfx::Point to, const char* name) {
    ui::ViewAnimation::beginAnimations(name, nullptr);
    ui::ViewAnimation::setAnimationDuration(kSlideSeconds);
    ui::ViewAnimation::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(OFRootController, slideDidStop));
    moving->setCenter(to);
    ui::ViewAnimation::commitAnimations();
}

void OFRootController::showController(ui::ViewController* controller) {
    ui::View* root = view();
    if (m_content && m_content.get() != controller) m_content->view()->removeFromSuperview();
    m_content = core::keepAlive(controller);
    m_hiding = false;
    ui::View* v = controller->view();
    const gfx::Point rest = v->center();
    const float h = root->bounds().size.height;
    v->setCenter({rest.x, m_in == Edge::Top ? rest.y - h : rest.y + h});
    root->addSubview(v);
    slide(v, rest, "OFRootShow");
}

void OFRootController::hideController() {
    if (!m_content) return;
    m_hiding = true;
    ui::View* v = m_content->view();
    const float h = view()->bounds().size.height;
    const gfx::Point c = v->center();
    slide(v, {c.x, m_out == Edge::Bottom ? c.y + h : c.y - h}, "OFRootHide");
}

void OFRootController::slideDidStop(const std::string&, bool finished, void*) {
    const auto keep = core::keepAlive(this);
    if (m_hiding && m_content) {
        m_content->view()->removeFromSuperview();
        m_content = nullptr;
        m_hiding = false;
    }
    if (onAnimationEnd) onAnimationEnd(finished);
}

bool OFRootController::cancelOperation() {
    if (!onCancel) return ui::ViewController::cancelOperation();
    const auto keep = core::keepAlive(this);
    onCancel();
    return true;
}

void OFRootController::cleanupSubviews() {
    if (m_content) m_content->view()->removeFromSuperview();
    m_content = nullptr;
}

void OFRootController::presentModalViewController(ui::ViewController* controller, bool animated) {
    m_modal = core::keepAlive(controller);
    ui::ViewController::presentModalViewController(controller, animated);
}

void OFRootController::dismissModalViewControllerAnimated(bool animated) {
    ui::ViewController::dismissModalViewControllerAnimated(animated);
    m_modal = nullptr;
}
