#pragma once
// The social pages in a framed page stack over the game's menu, with the
// players the sample records and these scenes make (no server):
// "dashboard-profile" (another player's profile: the banner, the friends
// and games lines and the action panel) and "dashboard-whos-playing" (the
// friends who play the game, with their scores in it).
#include "app/SceneRegistry.h"

namespace app {

void registerSocialScenes(SceneRegistry& registry);

}  // namespace app
