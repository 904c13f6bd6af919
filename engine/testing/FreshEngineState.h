#pragma once
// Every test of a binary that includes this header ends with the engine's
// shared objects purged: the bitmap-font and sprite-frame caches, the shared
// scheduler, the shared action manager and the texture cache (the order of
// CCDirector::end()). The next test makes fresh ones on first use, as it
// would in a process of its own, so a suite passes whether ctest runs each
// test alone or the binary runs whole.
//
// Registered once per binary (an inline variable), as a GoogleTest listener
// that runs after the test's fixture is gone. Main thread only.
#include <gtest/gtest.h>

#include "engine/actions/CCActionManager.h"
#include "engine/labels/CCBitmapFontAtlas.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"

namespace enginetest {

class FreshEngineState : public ::testing::EmptyTestEventListener {
public:
    static void purgeShared() {
        CCBitmapFontAtlas::purgeCachedData();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCScheduler::purgeSharedScheduler();
        CCActionManager::purgeSharedManager();
        CCTextureCache::purgeSharedTextureCache();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { purgeShared(); }
};

inline const bool kFreshEngineStateInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineState);
    return true;
}();

}  // namespace enginetest
