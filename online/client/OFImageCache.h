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
// Main thread.
#include <map>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFImageCache {
public:
    static void initializeCache();
    static void shutdownCache();
    // Null outside initializeCache() .. shutdownCache().
    static OFImageCache* sharedInstance();

    void store(core::Object* image, const std::string& identifier);
    core::Object* fetch(const std::string& identifier) const;
    void purge() { m_cache.clear(); }
    void purgeUnreferenced();
    size_t count() const { return m_cache.size(); }

    OFImageCache();
    ~OFImageCache();
    OFImageCache(const OFImageCache&) = delete;
    OFImageCache& operator=(const OFImageCache&) = delete;

private:
    std::map<std::string, core::Ref<core::Object>, std::less<>> m_cache;
    core::Ref<core::Object> m_memoryWarningObserver;
};
