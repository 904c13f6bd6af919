#pragma once
// The player's settings and an account form in a framed page stack over the
// game's menu, from the sample settings: "dashboard-settings" (the server's
// sections of switches and rows that open a page, without the two
// integration rows), "account-change-password" (the password form with
// the current and new passwords typed) and "account-secure" (securing the
// account: the address and the password typed).
#include "app/SceneRegistry.h"

namespace app {

void registerSettingsScenes(SceneRegistry& registry);

}  // namespace app
