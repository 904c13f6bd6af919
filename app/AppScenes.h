#pragma once
// Every scene the app can start with (--scene NAME, --list-scenes). Each
// module that owns screens has one registration function, which puts its
// scenes under their group's heading (SceneRegistry.h); this is the one
// place that calls them, so --list-scenes shows the game's screens first,
// then the demos, then the online dashboard's screens. The scenes' binary
// (ScenesMain.cpp) plays them all; the game (main.cpp) only its own screens
// (GameScenes.h), so it links no sample records.
#include "app/SceneRegistry.h"

namespace app {

void registerAppScenes(SceneRegistry& registry);

}  // namespace app
