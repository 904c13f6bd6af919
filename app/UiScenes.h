#pragma once
// Demonstration scenes of the UI over the engine: the test pattern with the
// pause alert ("ui-alert"), a form of text fields and a button ("ui-form"),
// the small controls with the on-screen keyboard ("ui-controls"), a banner
// sliding in and out ("ui-banner"), and a navigation stack over a grouped
// table of 3 × 10,000 rows with a search bar ("ui-table"), and a dashboard
// leaderboard paged 25 at a time from records made offline ("dashboard-list"). The views go into the GL
// view's window when the scene starts and leave when it ends.
#include "app/SceneRegistry.h"

namespace app {

void registerUiScenes(SceneRegistry& registry);

}  // namespace app
