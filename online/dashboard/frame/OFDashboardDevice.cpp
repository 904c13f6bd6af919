/*
 * Reads the screen and the client afresh on each call and keeps nothing, so sizes worked out from
 * the answers must be recomputed after a turn.
 */
#include "online/dashboard/frame/OFDashboardDevice.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "platform/ui/views/Device.h"

namespace OFDashboardDevice {

bool isLargeScreen() {
    return ui::Screen::mainScreen().isLargeScreen();
}

int orientation() {
    const ZaruZudiv* client = ZaruZudiv::sharedInstance();
    return client ? client->dashboardOrientation() : 1;
}

bool isInLandscapeMode() {
    return dashboardIsInLandscapeMode(isLargeScreen(), orientation());
}

}  // namespace OFDashboardDevice
