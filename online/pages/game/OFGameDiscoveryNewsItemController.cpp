/*
 * Makes the web page for one news item and turns the item it holds into the path to load; the path
 * is worked out afresh on each getAction() call, so the item must be set before that.
 */
#include "online/pages/game/OFGameDiscoveryNewsItemController.h"

#include "online/client/net/OFPathSegment.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"

void OFGameDiscoveryNewsItemController::registerClasses(ui::ClassRegistry& registry) {
    // The factory lambda sits inside a member because the constructor is protected.
    registry.add<OFGameDiscoveryNewsItemController, ui::ViewController>(
        "OFGameDiscoveryNewsItemController",
        [] { return core::Ref<OFGameDiscoveryNewsItemController>(new OFGameDiscoveryNewsItemController); });
}

core::Ref<OFGameDiscoveryNewsItemController> OFGameDiscoveryNewsItemController::controller(
    OFGameDiscoveryNewsItem* item) {
    core::Ref<OFGameDiscoveryNewsItemController> page = OFPages::load<OFGameDiscoveryNewsItemController>();
    if (page) page->setNewsItem(item);
    return page;
}

std::string OFGameDiscoveryNewsItemController::getAction() {
    // A page with no item, or an item without an id, falls back to an empty id; id "42" gives
    // "game_discovery_news_items/42.iphone".
    const std::string id = m_newsItem ? m_newsItem->resourceId().value_or("") : std::string();
    // The id is the server's; one escaped path segment, so it cannot leave
    // the folder.
    return "game_discovery_news_items/" + OFPathSegment(id) + ".iphone";
}
