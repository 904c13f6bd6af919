#pragma once
// The purges the director runs. end() purges five engine singletons and
// caches in a fixed order; purgeCachedData() (a memory warning) purges two of
// them. Each slot holds its owner's purge; engine::installEngineServices()
// (EngineServices.h) fills every slot. An empty slot is skipped.
//
// Main thread only.
#include <functional>

namespace engine {

// The slots, in the order end() purges them.
enum class Purge {
    BitmapFontCache,   // the bitmap-font configuration cache
    SpriteFrameCache,  // the shared sprite-frame cache
    Scheduler,         // the shared scheduler
    ActionManager,     // the shared action manager
    TextureCache,      // the shared texture cache
};

class PurgeRegistry {
public:
    using Hook = std::function<void()>;
    static constexpr int kSlots = 5;

    // Replaces the slot's purge (null empties it); returns the previous one.
    static Hook setHook(Purge slot, Hook hook);
    // Runs the slot's purge, if any.
    static void purge(Purge slot);
    // Every slot, in the order above (the director's end()).
    static void purgeAll();
    // The bitmap-font cache, then the texture cache (the director's
    // purgeCachedData(), on a memory warning).
    static void purgeCachedData();
};

}  // namespace engine
