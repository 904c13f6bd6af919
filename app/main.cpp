// The game's executable: the game's own screens (GameScenes.h) started by
// app::launch (Launch.h), which says what the command line takes. The
// dashboard's scenes and their sample records are the scenes' binary's
// (ScenesMain.cpp): the game links none of them.
#include "app/GameScenes.h"
#include "app/Launch.h"

int main(int argc, char** argv) {
    app::SceneRegistry scenes;
    app::registerGameScenes(scenes);
    return app::launch(argc, argv, scenes);
}
