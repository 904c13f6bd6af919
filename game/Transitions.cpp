/*
 * Wraps a target scene in the engine transition that was picked, and makes the random picks.
 */
#include "game/Transitions.h"

#include <cstdlib>

#include "engine/transitions/CCTransition.h"

namespace game {

core::Ref<CCScene> transitionTo(SceneTransition transition, CCScene* scene) {
    switch (transition) {
        case SceneTransition::SplitRows:
            return CCSplitRowsTransition::transitionWithDuration(kTransitionSeconds, scene);
        case SceneTransition::SplitColumns:
            return CCSplitColsTransition::transitionWithDuration(kTransitionSeconds, scene);
        case SceneTransition::ShrinkGrow:
            // Falls to the return after the switch, so every path yields a scene.
            break;
    }
    return CCShrinkGrowTransition::transitionWithDuration(kTransitionSeconds, scene);
}

SceneTransition drawInstructionsTransition() {
    // rand() is never negative, so the remainder is 0, 1 or 2: a draw of 7 leaves 1, split
    // columns.
    switch (std::rand() % 3) {
        case 0:
            return SceneTransition::SplitRows;
        case 1:
            return SceneTransition::SplitColumns;
        default:
            return SceneTransition::ShrinkGrow;
    }
}

SceneTransition drawMenuReturnTransition() {
    return std::rand() % 2 == 1 ? SceneTransition::SplitColumns : SceneTransition::ShrinkGrow;
}

}  // namespace game
