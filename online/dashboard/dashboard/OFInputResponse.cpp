/*
 * Carries out the stored reaction when a notification view is tapped. The factories fill in a
 * response object, and respondToInput later acts on it by opening the dashboard, calling a
 * function or showing a screen. OFInputResponseView connects touches to that call: while it holds
 * a response it claims the hits inside it and answers a touch that ends within its bounds, and
 * otherwise it behaves as a plain view.
 */
#include "online/dashboard/dashboard/OFInputResponse.h"

core::Ref<OFInputResponseOpenDashboard> OFInputResponseOpenDashboard::withTabAndControllerName(
    std::string tab, std::string name, Loader loader) {
    core::Ref<OFInputResponseOpenDashboard> r(new OFInputResponseOpenDashboard);
    r->m_tab = std::move(tab);
    r->m_controllerName = std::move(name);
    r->m_loader = std::move(loader);
    return r;
}

core::Ref<OFInputResponseOpenDashboard> OFInputResponseOpenDashboard::withTabAndController(
    std::string tab, ui::ViewController* c) {
    core::Ref<OFInputResponseOpenDashboard> r(new OFInputResponseOpenDashboard);
    r->m_tab = std::move(tab);
    // Takes a reference to the given screen; with the name and loader left empty, respondToInput
    // goes straight to using it.
    r->m_controller = core::keepAlive(c);
    return r;
}

void OFInputResponseOpenDashboard::respondToInput() {
    // The loaded screen is stored, so later responses reuse it. A failed load leaves it null: the
    // dashboard still opens on the tab, and the next response tries the loader again.
    if (!m_controllerName.empty() && !m_controller && m_loader) m_controller = m_loader(m_controllerName);
    std::vector<OFDashboard::Entry> entries;
    if (m_controller) entries.emplace_back(m_controller);
    OFDashboard::launchDashboard(nullptr, m_tab, entries);
}

core::Ref<OFInputResponsePerformSelector> OFInputResponsePerformSelector::withCall(
    std::function<void()> call) {
    core::Ref<OFInputResponsePerformSelector> r(new OFInputResponsePerformSelector);
    r->m_call = std::move(call);
    return r;
}

void OFInputResponsePerformSelector::respondToInput() {
    // Calling an empty std::function throws, so a response without a call does nothing.
    if (m_call) m_call();
}

core::Ref<OFInputResponsePushController> OFInputResponsePushController::withControllerName(
    std::string name, OFNavigationTarget* nav, bool showAsModal,
    OFInputResponseOpenDashboard::Loader loader) {
    core::Ref<OFInputResponsePushController> r(new OFInputResponsePushController);
    r->m_name = std::move(name);
    // Kept as a plain pointer that this object does not own, so the target must still exist when
    // the response runs.
    r->m_nav = nav;
    r->m_modal = showAsModal;
    r->m_loader = std::move(loader);
    return r;
}

void OFInputResponsePushController::respondToInput() {
    // Loads a fresh screen on every response, unlike the dashboard response, which keeps its first
    // one.
    core::Ref<ui::ViewController> controller = m_loader ? m_loader(m_name) : nullptr;
    if (!controller || !m_nav) return;
    if (m_modal) {
        if (OFRootController* root = OFDashboard::getRootController())
            root->presentModalViewController(controller.get(), true);
    } else {
        m_nav->pushViewController(controller.get(), true);
    }
}

ui::View* OFInputResponseView::hitTest(gfx::Point point, ui::Event* event) {
    // Without a response nothing here answers a touch: it goes to the view under it.
    ui::View* hit = ui::View::hitTest(point, event);
    // Answers this view rather than the subview that was hit, so touches on its contents arrive at
    // the handlers below.
    return hit && m_inputResponse ? this : nullptr;
}

void OFInputResponseView::touchesBegan(const ui::TouchSet& touches, ui::Event* event) {
    // With a response set, the touch is consumed here and not passed to the base class; moved and
    // cancelled touches follow the same rule.
    if (!m_inputResponse) ui::View::touchesBegan(touches, event);
}

void OFInputResponseView::touchesMoved(const ui::TouchSet& touches, ui::Event* event) {
    if (!m_inputResponse) ui::View::touchesMoved(touches, event);
}

void OFInputResponseView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event) {
    if (!m_inputResponse) ui::View::touchesCancelled(touches, event);
}

void OFInputResponseView::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    if (!m_inputResponse) {
        ui::View::touchesEnded(touches, event);
        return;
    }
    for (const auto& touch : touches) {
        // A finger lifted outside the bounds does not count, so the player can slide off to back
        // out.
        if (!bounds().containsPoint(touch->locationInView(this))) continue;
        // The response may cause this view to be released, so a reference is held until tapped()
        // returns.
        const auto keep = core::keepAlive(this);
        tapped();
        // Returning after the first match gives one response even when several fingers lift
        // together.
        return;
    }
}

void OFInputResponseView::tapped() {
    // The local reference keeps the response alive while it runs, even if m_inputResponse is
    // replaced or cleared meanwhile.
    if (core::Ref<OFNotificationInputResponse> response = m_inputResponse) response->respondToInput();
}
