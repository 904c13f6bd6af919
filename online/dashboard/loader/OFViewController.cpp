/*
 * Connects a page's life to the stack around it. Loading measures the first scroll view,
 * disappearing takes the stack's indicator down, and questions about the stack mostly go to
 * OFPageContext with the page as argument. Two loading displays exist side by side: the stack's
 * indicator, and an overlay kept in m_loadingScreen that lies in the page's own view.
 */
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/loader/OFPageContext.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFViewHelper.h"

void OFViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (ui::ScrollView* scroll = OFViewHelper::findFirstScrollView(view())) {
        // Measured once: a lowest subview edge at 400 gives a content height of 410, and subviews
        // added later do not enlarge it.
        gfx::Size content = OFViewHelper::sizeThatFitsTight(scroll);
        content.height += kScrollContentSlack;
        scroll->setContentSize(content);
    }
}

void OFViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // A virtual call, so a page that overrides hideLoadingScreen has its own version run here.
    hideLoadingScreen();
}

bool OFViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    const ZaruZudiv* client = ZaruZudiv::sharedInstance();
    // With no client, only the orientation numbered 1 is accepted.
    return int(orientation) == (client ? client->dashboardOrientation() : 1);
}

OFNavigationController* OFViewController::dashboardNavigationController() const {
    return OFPageContext::dashboardNavigationController(*this);
}

void OFViewController::showLoadingScreen() {
    OFPageContext::showLoadingIndicator(*this);
}

void OFViewController::hideLoadingScreen() {
    OFPageContext::hideLoadingIndicator(*this);
}

void OFViewController::setBadgeValue(int value) {
    OFPageContext::setBadgeValue(*this, m_owningItem, value);
}

void OFViewController::showLoadingScreenWithMessage(const std::string& message) {
    // The old overlay is hidden while it can still be reached; the next line replaces the
    // reference to it.
    if (m_loadingScreen) m_loadingScreen->hide();
    m_loadingScreen = OFLoadingController::loadingControllerWithText(message);
    m_loadingScreen->view()->setFrame(view()->bounds());
    view()->addSubview(m_loadingScreen->view());
    m_loadingScreen->showLoadingScreen();
}

bool OFViewController::isCurrentlyInIntroFlow() const {
    auto* nav = dynamic_cast<OFNavigationController*>(navigationController());
    return nav && nav->introFlow();
}

OFUser* OFViewController::getPageContextUser() const {
    return OFPageContext::contextUser(*this);
}
