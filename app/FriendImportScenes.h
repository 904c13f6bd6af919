#pragma once
// Friend import in a framed page stack over the game's menu:
// "friend-import" (the "Find Friends" page with its three ways to find
// friends, opened from the friend list's empty message) and
// "friend-import-message" (that message, naming the networks not linked).
#include "app/SceneRegistry.h"

namespace app {

void registerFriendImportScenes(SceneRegistry& registry);

}  // namespace app
