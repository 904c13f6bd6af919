#pragma once
// The screens' changes of scene: one of three 1.0 s transitions, drawn with
// rand() where a screen leaves the choice to chance.
//
// Main thread.
#include "engine/nodes/CCScene.h"
#include "platform/core/Ref.h"

namespace game {

enum class SceneTransition { SplitRows, SplitColumns, ShrinkGrow };

inline constexpr float kTransitionSeconds = 1.0f;

// `scene` entering through `transition` over 1.0 s.
core::Ref<CCScene> transitionTo(SceneTransition transition, CCScene* scene);
// To the instructions: r = rand() mod 3 picks split rows (0), split columns
// (1) or shrink and grow (2).
SceneTransition drawInstructionsTransition();
// Back to the menu: r = rand() mod 2 picks split columns (1) or shrink and grow (0).
SceneTransition drawMenuReturnTransition();

}  // namespace game
