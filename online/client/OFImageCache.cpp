/*
 * Keeps one process-wide cache object whose life is set by explicit start and shutdown calls. Its
 * constructor subscribes to memory warnings, and its destructor ends that subscription, so the two
 * always pair up.
 */
#include "online/client/OFImageCache.h"

#include <memory>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"

namespace {

std::unique_ptr<OFImageCache>& instance() {
    static std::unique_ptr<OFImageCache> cache;
    return cache;
}

}  // namespace

void OFImageCache::initializeCache() {
    // On a repeated call the new cache is built first, then the old one is destroyed with its
    // images, so pointers from sharedInstance() go stale.
    instance() = std::make_unique<OFImageCache>();
}

void OFImageCache::shutdownCache() {
    instance().reset();
}

OFImageCache* OFImageCache::sharedInstance() {
    return instance().get();
}

OFImageCache::OFImageCache()
    : m_memoryWarningObserver(core::NotificationCenter::defaultCenter().addObserverForName(
          core::kApplicationDidReceiveMemoryWarningNotification, nullptr,
          [this](core::Notification*) { purge(); })) {}

OFImageCache::~OFImageCache() {
    // The observer captured a bare this, so it must be gone before the object is.
    core::NotificationCenter::defaultCenter().removeObserver(m_memoryWarningObserver.get());
}

void OFImageCache::store(core::Object* image, const std::string& identifier) {
    if (!image) return;
    m_cache.insert_or_assign(identifier, core::keepAlive(image));
}

core::Object* OFImageCache::fetch(const std::string& identifier) const {
    auto it = m_cache.find(identifier);
    // The pointer is borrowed: replacing or purging the entry may free the image.
    return it == m_cache.end() ? nullptr : it->second.get();
}

void OFImageCache::purgeUnreferenced() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // A count of 1 is the map's own reference.
        if (it->second->retainCount() == 1)
            it = m_cache.erase(it);
        else
            ++it;
    }
}
