#pragma once
// The dashboard's ticker strip over the game's menu ("dashboard-ticker"):
// the strip across the top, fed three server messages through the ticker's
// message list and paced as the dashboard paces it (the next message as one
// has left the strip). On the stepped clock the scene starts 2.5 s into the
// first message, so a shot shows it across the strip.
#include "app/SceneRegistry.h"

namespace app {

void registerTickerScenes(SceneRegistry& registry);

}  // namespace app
