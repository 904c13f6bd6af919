/*
 * Keeps one table of purge callbacks, indexed by the CCPurge value, and runs them singly, as a
 * pair for cached data, or all in the enum's order. The table is built on first use with three
 * slots filled; the bitmap-font and sprite-frame slots stay empty until setHook() fills them.
 */
#include "engine/director/CCDirectorHooks.h"

#include <array>
#include <utility>

#include "engine/actions/CCActionManager.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/textures/CCTextureCache.h"

namespace {

using Hooks = std::array<CCPurgeRegistry::Hook, CCPurgeRegistry::kSlots>;

// A function-local static, so a setHook() call made during another file's static initialisation
// still finds the table built.
Hooks& hooks() {
    static Hooks slots = [] {
        Hooks h;
        h[static_cast<int>(CCPurge::Scheduler)] = [] { CCScheduler::purgeSharedScheduler(); };
        h[static_cast<int>(CCPurge::ActionManager)] = [] { CCActionManager::purgeSharedManager(); };
        h[static_cast<int>(CCPurge::TextureCache)] = [] { CCTextureCache::purgeSharedTextureCache(); };
        return h;
    }();
    return slots;
}

}  // namespace

CCPurgeRegistry::Hook CCPurgeRegistry::setHook(CCPurge slot, Hook hook) {
    return std::exchange(hooks()[static_cast<int>(slot)], std::move(hook));
}

void CCPurgeRegistry::purge(CCPurge slot) {
    // A copy: the purge may replace its own slot.
    Hook hook = hooks()[static_cast<int>(slot)];
    if (hook) hook();
}

void CCPurgeRegistry::purgeAll() {
    for (CCPurge slot : {CCPurge::BitmapFontCache, CCPurge::SpriteFrameCache, CCPurge::Scheduler,
                         CCPurge::ActionManager, CCPurge::TextureCache})
        purge(slot);
}

void CCPurgeRegistry::purgeCachedData() {
    purge(CCPurge::BitmapFontCache);
    purge(CCPurge::TextureCache);
}
