#pragma once
// The first-run flow's screens in their frame over the game's menu, with a
// sample account: "first-run-approval" (the approval question),
// "first-run-new-account" (the new account's name), "first-run-existing-
// accounts" (the chooser of a device used with three accounts) and
// "account-email-login" (the e-mail login form).
#include "app/SceneRegistry.h"

namespace app {

void registerAccountScenes(SceneRegistry& registry);

}  // namespace app
