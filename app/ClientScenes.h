#pragma once
// The online client's status banner over the game's menu, one scene per
// notification position ("banner-top-left", "banner-bottom-left",
// "banner-top-right", "banner-bottom-right"): a banner slides in, stays and
// leaves, and comes again every 3 s while the scene runs; a received
// challenge's banner the same way ("banner-challenge"); the dashboard's
// notification strip along the bottom ("dashboard-notification-strip"); the
// dashboard's overlay over the darkened menu ("dashboard-overlay"); the
// test dashboard over the menu ("dashboard-test", "dashboard-test-landscape");
// a framed page with the player banner over the dimmed menu ("dashboard-shell").
#include <vector>

#include "app/SceneRegistry.h"
#include "app/ScoreScenes.h"
#include "app/UiHost.h"

namespace app {

void registerClientScenes(SceneRegistry& registry);

// The tabbed dashboard over the game's menu as it opens offline, with the
// pages made in order pushed on the shown tab's stack (the last one shows):
// a page as a player meets it inside a tab, between the bar and the tab bar.
UiHost::Build tabbedDashboardWith(std::vector<PageMaker> pages);

}  // namespace app
