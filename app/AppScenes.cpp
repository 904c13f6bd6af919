#include "app/AppScenes.h"

#include "app/GameScenes.h"
#include "app/TestPattern.h"

namespace app {

void registerAppScenes(SceneRegistry& registry) {
    registerGameScenes(registry);
    registerTestPatternScenes(registry);
}

}  // namespace app
