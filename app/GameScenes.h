#pragma once
// The game's screens in the app's scene registry: "menu" (the first scene
// of the game), "high-scores", "run", "run-paused" (the pause alert over a
// run), "run-name-entry" (the name alert after a run) and "instructions".
#include "app/SceneRegistry.h"

namespace app {

void registerGameScenes(SceneRegistry& registry);

}  // namespace app
