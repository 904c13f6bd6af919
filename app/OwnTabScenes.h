#pragma once
// The player's own tab in a framed page stack over the game's menu, with
// players made here (no server): "dashboard-my-page" (the own page with 2
// friend requests and 3 unread messages), "dashboard-friends" (the Pending
// tab with its badge), "dashboard-find-user" (a search's results) and
// "profile-picture" (the picture sources, the default icon marked).
#include "app/SceneRegistry.h"

namespace app {

void registerOwnTabScenes(SceneRegistry& registry);

}  // namespace app
