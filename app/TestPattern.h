#pragma once
// A check scene beside the game's own: colour bars with a
// turning square, so a screenshot shows that frames are drawn and moving.
#include "app/SceneRegistry.h"
#include "engine/nodes/CCScene.h"
#include "platform/core/Ref.h"

core::Ref<CCScene> makeTestPatternScene();

namespace app {
// Registers "test-pattern".
void registerTestPatternScenes(SceneRegistry& registry);
}  // namespace app
