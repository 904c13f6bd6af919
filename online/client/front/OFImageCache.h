#pragma once
// The client's cache of images by identifier (a URL or a bundle name),
// between initializeCache() and shutdownCache() (the front object's start
// and end). Images are any reference-counted objects (the dashboard's UI
// images); the cache holds one reference to each.
//
// store() replaces an earlier image of the identifier; fetch() answers it or
// null. purge() empties the cache; purgeUnreferenced() drops the images only
// the cache still holds. The application's memory warning
// (core::kApplicationDidReceiveMemoryWarningNotification) purges it all.
//
// The cache is bounded in entries and in bytes (each image's cost, given to
// store(); 0 for an unknown cost): storing past either bound drops the least
// recently stored or fetched images first. An image costing more than the
// byte bound on its own is not kept.
//
// Pictures downloaded for the cache are made from their bytes off the main
// thread (decodeOffMainThread): on the cache's one worker, one at a time in
// the order asked, so a large picture never holds up a frame.
//
// Main thread (the worker runs only the decodes it is handed).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Ref.h"

class OFImageCache {
public:
    static void initializeCache();
    static void shutdownCache();
    // Null outside initializeCache() .. shutdownCache().
    static OFImageCache* sharedInstance();

    static constexpr size_t kDefaultMaxEntries = 256;
    static constexpr size_t kDefaultMaxBytes = 32u << 20;

    void store(core::Object* image, const std::string& identifier, size_t cost = 0);
    // Marks the image as recently used.
    core::Object* fetch(const std::string& identifier);
    void purge();
    void purgeUnreferenced();
    size_t count() const { return m_cache.size(); }
    size_t totalCost() const { return m_totalCost; }
    // New bounds; drops images past them at once.
    void setLimits(size_t maxEntries, size_t maxBytes);

    // Runs `decode` on the cache's worker and hands what it made (null for
    // bytes that are no picture) to `arrived` on the main run loop. `decode`
    // touches nothing of the main thread's (it holds its own copy of the
    // bytes). A cache destroyed (shut down) before the result comes back
    // drops it: `arrived` never runs then.
    void decodeOffMainThread(std::function<core::Ref<core::Object>()> decode,
                             std::function<void(core::Ref<core::Object>)> arrived);

    OFImageCache();
    ~OFImageCache();
    OFImageCache(const OFImageCache&) = delete;
    OFImageCache& operator=(const OFImageCache&) = delete;

private:
    struct Entry {
        core::Ref<core::Object> image;
        size_t cost = 0;
        uint64_t lastUse = 0;
    };
    void erase(std::map<std::string, Entry, std::less<>>::iterator it);
    void trim();

    std::map<std::string, Entry, std::less<>> m_cache;
    core::Ref<core::OperationQueue> m_decoder;                                 // made at the first decode
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);  // results check it
    size_t m_maxEntries = kDefaultMaxEntries;
    size_t m_maxBytes = kDefaultMaxBytes;
    size_t m_totalCost = 0;
    uint64_t m_useClock = 0;
    core::Ref<core::Object> m_memoryWarningObserver;
};
