#pragma once
// What the shell's sizes depend on, read from the running client and the
// main screen: a large screen (768 × 1024), the dashboard's orientation (1
// without a client) and whether the dashboard counts as landscape. Main
// thread only.

namespace OFDashboardDevice {

bool isLargeScreen();
int orientation();
bool isInLandscapeMode();

}  // namespace OFDashboardDevice
