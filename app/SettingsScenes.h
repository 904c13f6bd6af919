#pragma once
// The player's settings and the pages its rows open, each in a framed page
// stack over the game's menu, from the sample settings and player:
// "dashboard-settings" (the server's sections of switches and rows that open
// a page, without the two integration rows), "account-change-password" (the
// password form with the current and new passwords typed), "account-secure"
// (securing the account: the address and the password typed),
// "account-change-email" (the current address, a new one typed),
// "account-change-name" (the signed-in player's name, a new one typed),
// "account-reset-password", "dashboard-newsletter" (not subscribed),
// "dashboard-share-location" (sharing on), "dashboard-remove-network"
// (disconnecting Fanbase) and "dashboard-remove-device" (with the warning a
// player without an e-mail sign-in gets).
#include "app/SceneRegistry.h"

namespace app {

void registerSettingsScenes(SceneRegistry& registry);

}  // namespace app
