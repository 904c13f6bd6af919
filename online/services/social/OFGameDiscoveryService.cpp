/*
 * Fetches the pages on which other games are presented and turns their answers into records. Every
 * request here goes out through getDiscoveryPageNamed; the other getters lay a fixed page name and
 * page 1 over it. Answers are read with the resource names that populateKnownResources registers
 * and the field maps the record classes return. Two of those getters pass the caller's delegates
 * straight on, while getFeaturedGames filters the records first and reports through plain
 * functions.
 */
#include "online/services/social/OFGameDiscoveryService.h"

#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFRecordFields.h"

// Each record class of the header needs its line here for the static kClass it declares, whose
// address populateKnownResources registers.
OF_RECORD_CLASS(OFGameDiscoveryCategory);
OF_RECORD_CLASS(OFGameDiscoveryImageHyperlink);
OF_RECORD_CLASS(OFGameDiscoveryNewsItem);

const OFResourceDataMap& OFGameDiscoveryCategory::getDataMap() const {
    using R = OFGameDiscoveryCategory;
    // The lambda runs on the first call only and the static holds its result, so the reference
    // returned below stays valid and all records of the class share one map. A new field needs
    // both a member in the header and a row here; a member without a row is not filled from an
    // answer.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "icon_url", &R::iconUrl);
        offields::text(*m, "name", &R::name);
        offields::text(*m, "subtext", &R::subtext);
        offields::text(*m, "secondary_text", &R::secondaryText);
        offields::text(*m, "target_discovery_action_name", &R::targetDiscoveryActionName);
        offields::text(*m, "target_discovery_page_title", &R::targetDiscoveryPageTitle);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFGameDiscoveryImageHyperlink::getDataMap() const {
    using R = OFGameDiscoveryImageHyperlink;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // A float member, hence decimal rather than the number used for integer fields.
        offields::decimal(*m, "seconds_to_display", &R::secondsToDisplay);
        offields::text(*m, "image_url", &R::imageUrl);
        offields::text(*m, "target_application_ipurchase_id", &R::targetApplicationIPurchaseId);
        offields::text(*m, "target_discovery_page_title", &R::targetDiscoveryPageTitle);
        offields::text(*m, "target_discovery_action_name", &R::targetDiscoveryActionName);
        offields::text(*m, "app_banner_placement", &R::appBannerPlacement);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFGameDiscoveryNewsItem::getDataMap() const {
    using R = OFGameDiscoveryNewsItem;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "icon_url", &R::iconUrl);
        offields::text(*m, "title", &R::title);
        offields::text(*m, "subtitle", &R::subtitle);
        return m;
    }();
    return *map;
}

// Each name must equal the getResourceName of its class. The played game belongs to the profile
// records but is listed too, because getFeaturedGames picks that type out of its page.
void OFGameDiscoveryService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("game_discovery_image_hyperlink", &OFGameDiscoveryImageHyperlink::kClass);
    map.addResource("game_discovery_news_item", &OFGameDiscoveryNewsItem::kClass);
    map.addResource("game_discovery_category", &OFGameDiscoveryCategory::kClass);
    map.addResource("played_game", &OFPlayedGame::kClass);
}

core::Ref<OFRequestHandle> OFGameDiscoveryService::getDiscoveryPageNamed(const std::string& pageName,
                                                                         int page, const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page);
    // The large-screen test comes first, so a large screen held in landscape still sends "ipad";
    // the other two values tell smaller screens apart.
    p.text("orientation", context().isLargeScreen()       ? "ipad"
                          : context().isInLandscapeMode() ? "landscape"
                                                          : "portrait");
    // With a name such as "developers_picks", the name goes between the prefix and ".xml".
    // OFPathSegment wraps the name alone, so the slash of the prefix remains a separator.
    const std::string path = pageName.empty()
                                 ? "game_discovery_categories"
                                 : "game_discovery_categories/" + OFPathSegment(pageName) + ".xml";
    return send("GET", path, &p, success, failure, 0);
}

core::Ref<OFRequestHandle> OFGameDiscoveryService::getGameDiscoveryCategories(const OFDelegate& success,
                                                                              const OFDelegate& failure) {
    // Asks for page 1 only; a caller who needs a later page passes the empty name to
    // getDiscoveryPageNamed himself.
    return getDiscoveryPageNamed("", 1, success, failure);
}

core::Ref<OFRequestHandle> OFGameDiscoveryService::getNowPlayingFeaturedPlacement(const OFDelegate& success,
                                                                                  const OFDelegate& failure) {
    return getDiscoveryPageNamed("now_playing_featured_placement", 1, success, failure);
}

core::Ref<OFRequestHandle> OFGameDiscoveryService::getFeaturedGames(
    std::function<void(const std::vector<core::Ref<OFPlayedGame>>&)> got, std::function<void()> failed) {
    // An empty page is a list with no games, not a failure.
    return withFunctions(
        [this](const OFDelegate& success, const OFDelegate& failure) {
            return getDiscoveryPageNamed("developers_picks", 1, success, failure);
        },
        [got = std::move(got)](const Records& records) {
            // A record of another type fails the cast and is left out, and the games keep the
            // order of the answer: a banner, a game and a news item give a list of one game.
            std::vector<core::Ref<OFPlayedGame>> games;
            for (const core::Ref<core::Object>& record : records)
                if (auto* game = dynamic_cast<OFPlayedGame*>(record.get())) games.emplace_back(game);
            // The caller may pass an empty function; calling it unchecked would throw
            // std::bad_function_call.
            if (got) got(games);
        },
        std::move(failed));
}
