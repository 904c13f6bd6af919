#pragma once
// The tabbed dashboard on the game tab over the game's menu
// ("dashboard-game-tab"): the game's profile page with the sample profile
// record (leaderboards, achievements, challenges), the ticker strip showing
// the first of three server messages, and badges with realistic counts (the
// game tab's from two unviewed challenges and one unread announcement, as
// the client posts them; four on the player's tab). On the stepped clock
// the scene starts 2.5 s into the first message.
#include "app/SceneRegistry.h"

namespace app {

void registerGameTabScenes(SceneRegistry& registry);

}  // namespace app
