/*
 * Connects the engine's singletons to the hooks that other modules call, once per process. Only
 * functions are stored, so no singleton is created here; each is reached when its provider or
 * purge is later called.
 */
#include "engine/director/EngineServices.h"

#include "engine/actions/ActionManagerInterface.h"
#include "engine/actions/CCActionManager.h"
#include "engine/director/PurgeRegistry.h"
#include "engine/director/TouchDispatcherInterface.h"
#include "engine/labels/CCBitmapFontAtlas.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace engine {

void installEngineServices() {
    static bool installed = false;
    if (installed) return;
    // Never cleared, so a hook that is emptied or replaced later is not put back by another call.
    installed = true;

    ActionManagerInterface::setProvider(&CCActionManager::sharedInterface);
    // Wrapped in a lambda so that the result converts to the interface pointer a Provider returns.
    TouchDispatcherInterface::setProvider(
        []() -> TouchDispatcherInterface* { return CCTouchDispatcher::sharedDispatcher(); });

    // In the order end() runs them (PurgeRegistry.h).
    PurgeRegistry::setHook(Purge::BitmapFontCache, [] { CCBitmapFontAtlas::purgeCachedData(); });
    PurgeRegistry::setHook(Purge::SpriteFrameCache,
                           [] { CCSpriteFrameCache::purgeSharedSpriteFrameCache(); });
    PurgeRegistry::setHook(Purge::Scheduler, [] { CCScheduler::purgeSharedScheduler(); });
    PurgeRegistry::setHook(Purge::ActionManager, [] { CCActionManager::purgeSharedManager(); });
    PurgeRegistry::setHook(Purge::TextureCache, [] { CCTextureCache::purgeSharedTextureCache(); });
}

}  // namespace engine
