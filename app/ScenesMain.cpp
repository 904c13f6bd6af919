// The scenes' executable, varnotrek-scenes: every registered scene
// (AppScenes.h), the game's screens, the demos and the dashboard's screens
// on their sample records, started by app::launch (Launch.h) as the game
// starts. scripts/ci/scenes.sh plays each against its reference picture.
#include "app/AppScenes.h"
#include "app/Launch.h"

int main(int argc, char** argv) {
    app::SceneRegistry scenes;
    app::registerAppScenes(scenes);
    return app::launch(argc, argv, scenes);
}
