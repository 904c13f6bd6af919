#pragma once
// The achievement list in a framed page stack over the game's menu, from
// the sample achievements (no store, no server): "dashboard-achievements"
// (the local player's own list: "2/5 Achievements Unlocked" under the share
// row, unlocked and locked rows, a progress bar, a secret one) and
// "dashboard-achievements-compare" (the same game compared with another
// player: the game's leading cell with both pictures, two icon columns).
#include "app/SceneRegistry.h"

namespace app {

void registerAchievementScenes(SceneRegistry& registry);

}  // namespace app
