#pragma once
// Says in the log what the player is looking at, for scripts that play the
// window (they cannot see it): each of the game's screens as it comes up
// ("Varnotrek: showing high-scores", by its registry name, GameScenes.h) and
// each alert as it comes to the front ("Varnotrek: alert \"GAME PAUSED\"").
// A transition between two screens, or a demo scene, logs nothing.
//
// Main thread: check() after each pass of the main loop.
#include <string>

#include "engine/director/CCDirector.h"
#include "platform/core/Ref.h"
#include "platform/ui/ModalSheet.h"

namespace app {

class ScreenLog {
public:
    void check(CCDirector* director);

private:
    core::Weak<CCScene> scene_;
    core::Weak<ui::ModalSheet> sheet_;
};

}  // namespace app
