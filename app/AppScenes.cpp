#include "app/AppScenes.h"

#include "app/TestPattern.h"

namespace app {

void registerAppScenes(SceneRegistry& registry) {
    registerTestPatternScenes(registry);
}

}  // namespace app
