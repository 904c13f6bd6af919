#pragma once
// The dashboard's shop window of other games (game discovery): named pages
// of categories ("game_discovery_category"), image banners
// ("game_discovery_image_hyperlink"), news items
// ("game_discovery_news_item") and played games, fetched one page at a
// time for the screen's shape ("ipad", "landscape" or "portrait").
//
// Main thread; see OFContextService for ownership.
#include <functional>
#include <string>
#include <vector>

#include "online/services/social/OFContextService.h"
#include "online/services/social/OFProfileRecords.h"

class OFGameDiscoveryCategory : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "game_discovery_category"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string iconUrl, name, subtext, secondaryText, targetDiscoveryActionName, targetDiscoveryPageTitle;

protected:
    OFGameDiscoveryCategory() = default;
};

class OFGameDiscoveryImageHyperlink : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "game_discovery_image_hyperlink"; }
    const OFResourceDataMap& getDataMap() const override;
    // Leads to a game / to another discovery page.
    bool isIPurchaseLink() const { return !targetApplicationIPurchaseId.empty(); }
    bool isCategoryLink() const { return !targetDiscoveryActionName.empty(); }

    float secondsToDisplay = 0;
    std::string imageUrl, targetApplicationIPurchaseId, targetDiscoveryPageTitle, targetDiscoveryActionName,
        appBannerPlacement;

protected:
    OFGameDiscoveryImageHyperlink() = default;
};

class OFGameDiscoveryNewsItem : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "game_discovery_news_item"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string iconUrl, title, subtitle;

protected:
    OFGameDiscoveryNewsItem() = default;
};

class OFGameDiscoveryService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFGameDiscoveryService";
    static core::Ref<OFGameDiscoveryService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFGameDiscoveryService>(new OFGameDiscoveryService), parts);
    }

    // pageName "": the unnamed page ("game_discovery_categories", no ".xml").
    core::Ref<OFRequestHandle> getDiscoveryPageNamed(const std::string& pageName, int page,
                                                     const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getGameDiscoveryCategories(const OFDelegate& success,
                                                          const OFDelegate& failure);
    core::Ref<OFRequestHandle> getNowPlayingFeaturedPlacement(const OFDelegate& success,
                                                              const OFDelegate& failure);
    // The played games of the page "developers_picks" (others skipped).
    core::Ref<OFRequestHandle> getFeaturedGames(
        std::function<void(const std::vector<core::Ref<OFPlayedGame>>&)> got, std::function<void()> failed);

protected:
    OFGameDiscoveryService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};
