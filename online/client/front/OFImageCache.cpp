/*
 * Holds reference-counted images in a map by identifier, next to a running byte total and a use
 * counter that stamps entries. A store or fetch gives its entry the next stamp, so the lowest
 * stamp marks the image unused for longest, which trim() drops first. Single entries leave through
 * erase(), which keeps the total equal to the sum of the costs held. Decoding is separate: its
 * results go to the caller's function, which must call store() itself if the image is to be kept.
 */
#include "online/client/front/OFImageCache.h"

#include <iterator>
#include <memory>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"

namespace {

// Null until initializeCache() fills it; the static is built at the first call.
std::unique_ptr<OFImageCache>& instance() {
    static std::unique_ptr<OFImageCache> cache;
    return cache;
}

}  // namespace

void OFImageCache::initializeCache() {
    instance() = std::make_unique<OFImageCache>();
}

void OFImageCache::shutdownCache() {
    instance().reset();
}

OFImageCache* OFImageCache::sharedInstance() {
    return instance().get();
}

// The observer captures a bare `this`, so the destructor has to remove it.
OFImageCache::OFImageCache()
    : m_memoryWarningObserver(core::NotificationCenter::defaultCenter().addObserverForName(
          core::kApplicationDidReceiveMemoryWarningNotification, nullptr,
          [this](core::Notification*) { purge(); })) {}

OFImageCache::~OFImageCache() {
    core::NotificationCenter::defaultCenter().removeObserver(m_memoryWarningObserver.get());
}

void OFImageCache::decodeOffMainThread(std::function<core::Ref<core::Object>()> decode,
                                       std::function<void(core::Ref<core::Object>)> arrived) {
    if (!m_decoder) m_decoder = core::OperationQueue::queueWithWorkers(1);
    // The two functions share this cell: the worker fills it, then the completion empties it.
    auto made = std::make_shared<core::Ref<core::Object>>();
    m_decoder->addOperation([decode = std::move(decode), made] { *made = decode(); },
                            [alive = std::weak_ptr<const bool>(m_alive), arrived = std::move(arrived), made] {
                                if (alive.lock()) arrived(std::move(*made));
                            });
}

void OFImageCache::store(core::Object* image, const std::string& identifier, size_t cost) {
    if (!image) return;
    // Taking the old entry out first subtracts its cost; it goes even if the new image is refused
    // below.
    if (auto it = m_cache.find(identifier); it != m_cache.end()) erase(it);
    // Refused before insertion: as the newest entry, an oversized image would make trim() evict
    // all the others before itself.
    if (cost > m_maxBytes || m_maxEntries == 0) return;
    m_cache.emplace(identifier, Entry{core::keepAlive(image), cost, ++m_useClock});
    m_totalCost += cost;
    trim();
}

// The pointer is borrowed: a caller that keeps it past a later store or purge needs its own
// reference.
core::Object* OFImageCache::fetch(const std::string& identifier) {
    auto it = m_cache.find(identifier);
    if (it == m_cache.end()) return nullptr;
    it->second.lastUse = ++m_useClock;
    return it->second.image.get();
}

void OFImageCache::purge() {
    m_cache.clear();
    m_totalCost = 0;
}

void OFImageCache::purgeUnreferenced() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // Taken before erase(), which invalidates only the erased entry's iterator.
        auto next = std::next(it);
        if (it->second.image->retainCount() == 1) erase(it);
        it = next;
    }
}

void OFImageCache::setLimits(size_t maxEntries, size_t maxBytes) {
    m_maxEntries = maxEntries;
    m_maxBytes = maxBytes;
    trim();
}

void OFImageCache::erase(std::map<std::string, Entry, std::less<>>::iterator it) {
    m_totalCost -= it->second.cost;
    m_cache.erase(it);
}

// Scans the whole map for each eviction. With a bound of 2 entries and stamps 4, 2 and 7, the
// entry stamped 2 goes and the loop ends.
void OFImageCache::trim() {
    while (!m_cache.empty() && (m_cache.size() > m_maxEntries || m_totalCost > m_maxBytes)) {
        auto oldest = m_cache.begin();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        erase(oldest);
    }
}
