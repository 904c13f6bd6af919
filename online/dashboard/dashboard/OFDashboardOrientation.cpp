// The dashboard's orientation changes: stored on the front object and, on a
// large screen while the dashboard shows, turned in an animation on the
// toolkit's view animations (so on the stepped clock).
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

int OFDashboard::dashboardOrientation() {
    ZaruZudiv* client = ZaruZudiv::sharedInstance();
    // Without a client the answer is portrait, so callers need no null check.
    return client ? client->dashboardOrientation() : 1;
}

void OFDashboard::transformViewToOrientation(ui::View& view, int orientation) {
    const OFDashboardViewPlacement p =
        dashboardViewPlacement(orientation, ui::Screen::mainScreen().bounds().size);
    view.setTransform(p.transform);
    view.setBounds(p.bounds);
    view.setCenter(p.center);
}

void OFDashboard::setDashboardOrientation(int orientation) {
    ZaruZudiv* client = ZaruZudiv::sharedInstance();
    if (!client) return;
    const int previous = client->dashboardOrientation();
    // An unchanged orientation stops here, so it starts no animation and posts no notification.
    if (orientation == previous) return;
    const bool showing = isShowingFullScreen();
    // On a small screen a change asked for while the dashboard shows is dropped, not deferred: the
    // stored orientation stays as it was.
    if (showing && !ui::Screen::mainScreen().isLargeScreen()) return;
    if (showing) {
        ui::Application::sharedApplication().setStatusBarOrientation(
            static_cast<ui::Orientation>(orientation), true);
        // The turn runs before the new value is stored, so code that reads dashboardOrientation()
        // during it still gets the previous one.
        rotateDashboard(previous, orientation);
    }
    client->setDashboardOrientation(orientation);
}

void OFDashboard::rotateDashboard(int from, int to) {
    OFRootController* root = getRootController();
    // Leaving before beginAnimations keeps the begin and commit calls paired.
    if (!root || !ui::Screen::mainScreen().isLargeScreen()) return;
    ui::ViewAnimation::beginAnimations(kRotationAnimation, nullptr);
    ui::ViewAnimation::setAnimationDuration(dashboardRotationSeconds(from, to));
    transformViewToOrientation(*root->view(), to);
    // Posted between begin and commit, so view changes made during the post fall inside the same
    // animation block. The new orientation goes first, the old one second.
    ZaruZudivNotifications::postDashboardOrientationChanged(to, from);
    ui::ViewAnimation::commitAnimations();
}
