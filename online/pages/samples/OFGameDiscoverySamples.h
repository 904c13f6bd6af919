#pragma once
// Sample records of the games pages, made in memory for the scenes, the
// tests and the benchmark: the discovery index as the server sends it (the
// banner's section, then categories and news items), a player's played
// games compared with a friend, the featured pictures of the now-playing
// banner, and a discovery page of n categories and n games. Main thread.
#include <cstdint>
#include <string>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/services/social/OFGameDiscoveryService.h"

namespace OFGameDiscoverySamples {

// A new record of class T (an OF_RECORD_CLASS record).
template <class T>
core::Ref<T> record() {
    const core::Ref<core::Object> made = T::kClass.create();
    return core::keepAlive(static_cast<T*>(made.get()));
}

// The icon address of the sample game `id` ("icons/game-ID.png"; the
// scenes draw it from the bundle's samples/ folder): Varnotrek is "1".
std::string gameIconUrl(const std::string& id);
// The news item "Coast road open" (id 301), the index's first.
core::Ref<OFGameDiscoveryNewsItem> coastRoadNews();
// "banner_frame_content" with one banner to "racing", then a section of
// four categories and two news items.
core::Ref<OFPaginatedSeries> discoveryIndex();
// Five games with the local player's (`localUserId`) stat in each and, with
// a `comparedUserId`, that player's before it.
core::Ref<OFPaginatedSeries> playedGames(const std::string& localUserId,
                                         const std::string& comparedUserId = "");
// Three featured pictures of 4, 3 and 5 seconds.
core::Ref<OFPaginatedSeries> featuredLinks();
// `categories` categories then `games` games (the benchmark's page).
core::Ref<OFPaginatedSeries> discoveryPage(uint32_t categories, uint32_t games);

}  // namespace OFGameDiscoverySamples
