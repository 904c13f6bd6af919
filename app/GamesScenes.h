#pragma once
// The Games tab's pages in a framed page stack over the game's menu, online,
// with the games pages' sample records: "dashboard-games" (the discovery
// index: the featured banner in the strip, four categories, two news items
// and the footer), "dashboard-news-item" (a news item's page pushed over the
// index), "dashboard-played-games" (the player's games with the All and
// Favorites tabs, the friends line, scores and favourite stars),
// "dashboard-fan-club" (the fan club's six rows, each with its icon) and
// "dashboard-favorite" (the favourite page over the fan club, the game
// starred with the player's review).
#include "app/SceneRegistry.h"

namespace app {

void registerGamesScenes(SceneRegistry& registry);

}  // namespace app
