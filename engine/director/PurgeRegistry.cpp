/*
 * Holds a table of purge callbacks that starts out empty; setHook() swaps entries and the purge
 * functions run them, skipping empty slots.
 */
#include "engine/director/PurgeRegistry.h"

#include <array>
#include <utility>

namespace engine {

namespace {

using Hooks = std::array<PurgeRegistry::Hook, PurgeRegistry::kSlots>;

Hooks& hooks() {
    static Hooks slots;
    return slots;
}

}  // namespace

PurgeRegistry::Hook PurgeRegistry::setHook(Purge slot, Hook hook) {
    // The enum value is the index, so a new Purge value needs kSlots raised and a place in
    // purgeAll()'s list.
    return std::exchange(hooks()[static_cast<int>(slot)], std::move(hook));
}

void PurgeRegistry::purge(Purge slot) {
    // A copy: the purge may replace its own slot.
    Hook hook = hooks()[static_cast<int>(slot)];
    if (hook) hook();
}

void PurgeRegistry::purgeAll() {
    for (Purge slot : {Purge::BitmapFontCache, Purge::SpriteFrameCache, Purge::Scheduler,
                       Purge::ActionManager, Purge::TextureCache})
        purge(slot);
}

void PurgeRegistry::purgeCachedData() {
    purge(Purge::BitmapFontCache);
    purge(Purge::TextureCache);
}

}  // namespace engine
