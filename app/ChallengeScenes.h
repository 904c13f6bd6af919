#pragma once
// The challenge and sharing pages as scenes (dashboard group): the pending
// challenges, one challenge's detail, sending a challenge, choosing an
// achievement to share and posting to the social networks, each from the
// sample records.
#include "app/SceneRegistry.h"

namespace app {

void registerChallengeScenes(SceneRegistry& registry);

}  // namespace app
