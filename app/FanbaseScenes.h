#pragma once
// The social-network connector's dialogs over the game's menu, as a player
// meets them: "fanbase-login" (the network's login form, portrait),
// "fanbase-login-landscape" (the same, turned for a landscape dashboard) and
// "fanbase-permission" (the posting permission prompt). No network: the
// pages are given as HTML, laid out in the dialog's web view with their
// form controls.
#include "app/SceneRegistry.h"

namespace app {

void registerFanbaseScenes(SceneRegistry& registry);

}  // namespace app
