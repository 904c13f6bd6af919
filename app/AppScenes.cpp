#include "app/AppScenes.h"

#include "app/GameScenes.h"
#include "app/TestPattern.h"
#include "app/UiScenes.h"

namespace app {

void registerAppScenes(SceneRegistry& registry) {
    registerGameScenes(registry);
    registerTestPatternScenes(registry);
    registerUiScenes(registry);
}

}  // namespace app
