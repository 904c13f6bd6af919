// The game's executable: starts the platform and runs the game.
#include <cstdio>
#include <exception>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"

int main(int, char**) {
    try {
        core::AutoreleasePool pool;
        core::log("Varnotrek: platform started; no scene yet");
        return 0;
    } catch (const std::exception& e) {
        core::log("Varnotrek: uncaught exception: %s", e.what());
        return 1;
    }
}
