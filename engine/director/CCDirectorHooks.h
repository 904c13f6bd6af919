#pragma once
// What the director reaches in modules built on top of it.
//
// Purges. end() purges five engine singletons and caches in a fixed order;
// purgeCachedData() purges two of them. Each owner plugs its purge into its
// slot, e.g. when it is first made:
//
//   CCPurgeRegistry::setHook(CCPurge::SpriteFrameCache, [] {
//   CCSpriteFrameCache::purgeSharedSpriteFrameCache(); });
//
// The scheduler, the action manager and the texture cache are plugged in from
// the start; the other slots are empty until their module sets them (an empty
// slot is skipped: nothing of that kind exists to be purged).
//
// Touches. The director hands the GL view's touches to the shared touch
// dispatcher and switches its delivery on and off through
// TouchDispatcherInterface; the dispatcher installs its provider
// (SharedProvider.h). Without one, the view keeps no touch delegate and the
// director's calls do nothing.
//
// Main thread only.
#include <functional>

#include "engine/director/SharedProvider.h"

class EAGLTouchDelegate;

// The slots, in the order end() purges them.
enum class CCPurge {
    BitmapFontCache,   // the bitmap-font configuration cache
    SpriteFrameCache,  // the shared sprite-frame cache
    Scheduler,         // the shared scheduler
    ActionManager,     // the shared action manager
    TextureCache,      // the shared texture cache
};

class CCPurgeRegistry {
public:
    using Hook = std::function<void()>;
    static constexpr int kSlots = 5;

    // Replaces the slot's purge (null empties it); returns the previous one.
    static Hook setHook(CCPurge slot, Hook hook);
    // Runs the slot's purge, if any.
    static void purge(CCPurge slot);
    // Every slot, in the order above (the director's end()).
    static void purgeAll();
    // The bitmap-font cache, then the texture cache (the director's
    // purgeCachedData(), on a memory warning).
    static void purgeCachedData();
};

// What the director asks of the shared touch dispatcher.
class TouchDispatcherInterface : public SharedProvider<TouchDispatcherInterface> {
public:
    // The receiver of the GL view's touches.
    virtual EAGLTouchDelegate* touchDelegate() = 0;
    // Switches the delivery of touches to the delegates on or off.
    virtual void setDispatchEvents(bool dispatch) = 0;
    virtual void removeAllDelegates() = 0;

protected:
    ~TouchDispatcherInterface() = default;
};
