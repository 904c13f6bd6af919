#pragma once
// One news item of the game-discovery pages on the web view page ("News"):
// the service's page "game_discovery_news_items/<id>.iphone" for the item
// the opener sets. Made by name ("GameDiscoveryNewsItem") or by
// controller(); the caller pushes it. Main thread only; the page holds its
// record.
#include <string>

#include "online/pages/web/OFWebViewController.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFGameDiscoveryNewsItemController : public OFWebViewController {
public:
    static constexpr const char* kName = "GameDiscoveryNewsItem";
    static constexpr const char* kTitle = "News";

    // Registers "OFGameDiscoveryNewsItemController".
    static void registerClasses(ui::ClassRegistry& registry);
    // The page for `item` (null when the class is not registered).
    static core::Ref<OFGameDiscoveryNewsItemController> controller(OFGameDiscoveryNewsItem* item);

    OFGameDiscoveryNewsItem* newsItem() const { return m_newsItem.get(); }
    void setNewsItem(OFGameDiscoveryNewsItem* item) { m_newsItem = core::keepAlive(item); }

    std::string getAction() override;
    std::string getTitle() override { return kTitle; }

protected:
    OFGameDiscoveryNewsItemController() = default;

private:
    core::Ref<OFGameDiscoveryNewsItem> m_newsItem;
};
