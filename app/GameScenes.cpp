#include "app/GameScenes.h"

#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Instructions.h"
#include "game/Menu.h"

namespace app {

void registerGameScenes(SceneRegistry& registry) {
    registry.add("menu", "the game's menu: the splash first, a tap shows the buttons",
                 [] { return game::Menu::scene(); });
    registry.add("high-scores", "the ten best runs from the score file",
                 [] { return game::Highscore::scene(); });
    registry.add("run", "a run of the game: the road, the traffic, the power-ups, steering by the two halves",
                 [] { return game::HelloWorld::scene(); });
    registry.add("instructions", "the help picture with a way back to the menu",
                 [] { return game::Instructions::scene(); });
}

}  // namespace app
