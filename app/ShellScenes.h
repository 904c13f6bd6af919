#pragma once
// The dashboard shell's common screens in a framed page stack over the
// game's menu, each on the sample leaderboard it was opened from:
// "dashboard-loading" (the loading screen risen over a 15-driver board read
// to its end: the last row risen with the panel, clear of it),
// "dashboard-error-dead-end" (a dead end with the offline button),
// "dashboard-error-must-be-online" ("You're Offline"),
// "dashboard-error-maintenance" (the server's maintenance notice) and
// "dashboard-message-and-return" (a confirmation with its continue button).
#include "app/SceneRegistry.h"

namespace app {

void registerShellScenes(SceneRegistry& registry);

}  // namespace app
