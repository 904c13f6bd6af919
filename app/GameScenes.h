#pragma once
// The game's screens in the app's scene registry: "menu" (the first scene
// of the game), "high-scores", "run", "run-paused" (the pause alert over a
// run), "run-name-entry" (the name alert after a run) and "instructions".
#include <string>

#include "app/SceneRegistry.h"
#include "engine/nodes/CCScene.h"

namespace app {

void registerGameScenes(SceneRegistry& registry);

// The game's screen `scene` shows, by its name in the registry: "menu",
// "high-scores", "run" or "instructions"; "" for any other scene (a
// transition between two screens, a demo). Main thread.
std::string gameScreenOf(CCScene* scene);

}  // namespace app
