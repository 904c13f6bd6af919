#include "app/AppScenes.h"

#include "app/ClientScenes.h"
#include "app/FanbaseScenes.h"
#include "app/GameScenes.h"
#include "app/PickerScenes.h"
#include "app/ShellScenes.h"
#include "app/TestPattern.h"
#include "app/TickerScenes.h"
#include "app/UiScenes.h"
#include "app/WebScenes.h"

namespace app {

void registerAppScenes(SceneRegistry& registry) {
    registerGameScenes(registry);
    registerTestPatternScenes(registry);
    registerPickerScenes(registry);
    registerWebScenes(registry);
    registerUiScenes(registry);  // ends with the dashboard's first scene
    registerClientScenes(registry);
    registerFanbaseScenes(registry);
    registerTickerScenes(registry);
    registerShellScenes(registry);
    registerWebPageScenes(registry);
}

}  // namespace app
