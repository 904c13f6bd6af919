#pragma once
// Every scene the app can start with (--scene NAME, --list-scenes). Each
// module that owns screens has one registration function, which puts its
// scenes under their group's heading (SceneRegistry.h); this is the one
// place that calls them, so --list-scenes shows the game's screens first,
// then the demos, then the online dashboard's screens.
#include "app/SceneRegistry.h"

namespace app {

// The scene played when the command line names none.
inline constexpr const char* kDefaultScene = "menu";

void registerAppScenes(SceneRegistry& registry);

}  // namespace app
