/*
 * Builds the games pages' records in memory, with no state kept between calls. Helpers each fill
 * one record, deriving picture paths from ids, and seriesOf() collects them; the exported
 * functions arrange the results into a sectioned index, a comparison of played games, a row of
 * timed banners and a page of any size. Records are made by record() from the header, and the icon
 * rule in gameIconUrl() also serves the chat samples.
 */
#include "online/pages/samples/OFGameDiscoverySamples.h"

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/services/social/OFProfileRecords.h"
#include "platform/core/Format.h"

namespace OFGameDiscoverySamples {

namespace {

// `name` doubles as the title of the page the category opens. The id also picks the icon: "202"
// gives icons/category-202.png.
core::Ref<OFGameDiscoveryCategory> category(const char* id, const char* name, const char* subtext,
                                            const char* secondary, const char* target) {
    core::Ref<OFGameDiscoveryCategory> c = record<OFGameDiscoveryCategory>();
    c->setResourceId(id);
    c->iconUrl = core::format("icons/category-%s.png", id);
    c->name = name;
    c->subtext = subtext;
    c->secondaryText = secondary;
    c->targetDiscoveryActionName = target;
    c->targetDiscoveryPageTitle = name;
    return c;
}

core::Ref<OFGameDiscoveryNewsItem> newsItem(const char* id, const char* title, const char* subtitle) {
    core::Ref<OFGameDiscoveryNewsItem> n = record<OFGameDiscoveryNewsItem>();
    n->setResourceId(id);
    n->iconUrl = core::format("icons/news-%s.png", id);
    n->title = title;
    n->subtitle = subtitle;
    return n;
}

core::Ref<OFGameDiscoveryImageHyperlink> imageLink(const char* id, float seconds, const char* target) {
    core::Ref<OFGameDiscoveryImageHyperlink> l = record<OFGameDiscoveryImageHyperlink>();
    l->setResourceId(id);
    l->secondsToDisplay = seconds;
    l->imageUrl = core::format("banners/featured-%s.png", id);
    l->targetDiscoveryActionName = target;
    return l;
}

core::Ref<OFUserGameStat> stat(const std::string& userId, uint32_t score, bool hasGame, bool favourite) {
    core::Ref<OFUserGameStat> s = record<OFUserGameStat>();
    s->userId = userId;
    s->userGamerScore = score;
    s->userHasGame = hasGame;
    s->userFavoritedGame = favourite;
    return s;
}

// One id fills both the record's own id and the application id. The icon is left unset;
// playedGames() adds it, discoveryPage() does not.
core::Ref<OFPlayedGame> game(const std::string& id, const char* name, uint32_t friends) {
    core::Ref<OFPlayedGame> g = record<OFPlayedGame>();
    g->setResourceId(id);
    g->name = name;
    g->clientApplicationId = id;
    g->friendsWithApp = friends;
    return g;
}

// Takes raw pointers, mostly from temporaries that live only until the end of the calling
// statement. Build the list inside the call; stored in a variable first, it would be left pointing
// at released records.
core::Ref<OFPaginatedSeries> seriesOf(std::initializer_list<core::Object*> records) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (core::Object* r : records) series->addObject(r);
    return series;
}

}  // namespace

std::string gameIconUrl(const std::string& id) {
    return "icons/game-" + id + ".png";
}

core::Ref<OFGameDiscoveryNewsItem> coastRoadNews() {
    return newsItem("301", "Coast road open", "New stages this week");
}

// Returns a series of two untitled sections, each wrapping a series of its own, rather than a flat
// list. Only the banner section gets an identifier, so that is what tells the two apart.
core::Ref<OFPaginatedSeries> discoveryIndex() {
    core::Ref<OFTableSectionDescription> banner = OFTableSectionDescription::sectionWithTitle(
        std::nullopt, seriesOf({imageLink("100", 5, "racing").get()}).get());
    banner->identifier = "banner_frame_content";
    core::Ref<OFPaginatedSeries> list = seriesOf(
        {category("201", "Ruzez Five", "Five picks for you", "Shake for five more", "ruzez_five").get(),
         category("202", "Racing", "Roads, rallies and drifts", "12 games", "racing").get(),
         category("203", "Puzzle", "Bridges and junctions", "6 games", "puzzle").get(),
         category("204", "What are my friends playing?", "Find your friends", "Import from your networks",
                  "what_are_my_friends_playing_find_friends")
             .get(),
         coastRoadNews().get(), newsItem("302", "Winter tyres", "Snowline gets studded tyres").get()});
    core::Ref<OFTableSectionDescription> entries =
        OFTableSectionDescription::sectionWithTitle(std::nullopt, list.get());
    return seriesOf({banner.get(), entries.get()});
}

// The order of the stats depends on the arguments: with a compared player theirs is at index 0 and
// the local one at 1, otherwise the local one is at 0. Look a stat up by userId rather than by
// position.
core::Ref<OFPaginatedSeries> playedGames(const std::string& localUserId, const std::string& comparedUserId) {
    struct Row {
        const char* id;
        const char* name;
        uint32_t friends, theirs, mine;
        bool mineHas, theirFavourite, myFavourite;
    };
    // Covers the cases a comparison has to show: the local player ahead (1400 to 1250), behind
    // (300 to 900), level (640 each), and two games they don't have, where their score is 0. The
    // compared player has every game, so there is no flag for it.
    const Row rows[] = {
        {"1", "Varnotrek", 3, 1250, 1400, true, true, true},
        {"2", "Other Road", 1, 900, 300, true, false, false},
        {"4", "Harbour Rally", 2, 640, 640, true, false, true},
        {"6", "Canal Drift", 4, 410, 0, false, true, false},
        {"12", "Bridge Builder", 0, 75, 0, false, false, false},
    };
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (const Row& r : rows) {
        core::Ref<OFPlayedGame> g = game(r.id, r.name, r.friends);
        g->iconUrl = gameIconUrl(r.id);
        if (!comparedUserId.empty())
            g->userGameStats.push_back(stat(comparedUserId, r.theirs, true, r.theirFavourite));
        g->userGameStats.push_back(stat(localUserId, r.mine, r.mineHas, r.myFavourite));
        series->addObject(g.get());
    }
    return series;
}

core::Ref<OFPaginatedSeries> featuredLinks() {
    // The middle picture alone has a target action; the outer two pass an empty one.
    return seriesOf(
        {imageLink("401", 4, "").get(), imageLink("402", 3, "racing").get(), imageLink("403", 5, "").get()});
}

// Category ids start at 500 and game ids at 700, so beyond 200 categories the two ranges overlap.
// Zero for either count simply leaves that kind out.
core::Ref<OFPaginatedSeries> discoveryPage(uint32_t categories, uint32_t games) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (uint32_t i = 0; i < categories; ++i) {
        const std::string id = std::to_string(500 + i);
        series->addObject(category(id.c_str(), "Category", "A line about it", "More text", "racing").get());
    }
    for (uint32_t i = 0; i < games; ++i)
        series->addObject(game(std::to_string(700 + i), "Game", i % 4).get());
    return series;
}

}  // namespace OFGameDiscoverySamples
