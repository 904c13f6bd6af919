#pragma once
// The player's settings and an account form in a framed page stack over the
// game's menu, from the sample settings: "dashboard-settings" (the server's
// sections of switches and rows that open a page, without the two
// integration rows) and "account-change-password" (the password form with
// the current and new passwords typed).
#include "app/SceneRegistry.h"

namespace app {

void registerSettingsScenes(SceneRegistry& registry);

}  // namespace app
