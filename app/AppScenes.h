#pragma once
// Every scene the app can start with (--scene NAME, --list-scenes). Each
// module that owns screens has one registration function; this is the one
// place that calls them, in the order --list-scenes shows.
#include "app/SceneRegistry.h"

namespace app {

// The scene played when the command line names none.
inline constexpr const char* kDefaultScene = "menu";

void registerAppScenes(SceneRegistry& registry);

}  // namespace app
