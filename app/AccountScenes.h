#pragma once
// The first-run flow's screens in their frame over the game's menu, with a
// sample account: "first-run-approval" (the approval question),
// "first-run-new-account" (the new account's name), "first-run-existing-
// accounts" (the chooser of a device used with three accounts),
// "account-email-login" (the e-mail login form), "account-types",
// "first-run-link-networks", "first-run-game-centre",
// "account-twitter-login", "account-twitter-credential" and
// "account-fanbase-credential" (a network's credential asked again for a
// refused post), "first-run-bootstrap" (the account lookup, offline as the
// scenes' client is), "first-run-web-approval" (the approval as the
// service's page, given as text) and "dashboard-enable-online".
#include "app/SceneRegistry.h"

namespace app {

void registerAccountScenes(SceneRegistry& registry);

}  // namespace app
