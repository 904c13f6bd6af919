// The game-discovery pages (GameCatalogue): GET "game_discovery_categories"
// (the index) and "game_discovery_categories/<name>.xml". A page with a
// banner answers two sections, "banner_frame_content" and the entries; any
// other page a flat list. A name the catalogue does not have answers one
// entry of each kind (a banner of 2.5 s linking to "racing", a news item, a
// category and a game). The news items' pages are web pages (WebPages.cpp).
// The catalogue's pictures ("icons/<name>", "banners/<name>") are drawn
// for their names (CataloguePictures.h), unsigned.
#include <string>

#include "tools/testserver/CataloguePictures.h"
#include "tools/testserver/Endpoints.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

using endpoints::pathSegment;
using endpoints::resources;
using Entry = GameCatalogue::Entry;

// A game's friends are the caller's followed players who play it, and the
// caller's score is his own there.
std::string entryXml(Model& m, const Entry& e, int caller) {
    switch (e.kind) {
        case Entry::Kind::Category:
            return "<game_discovery_category>" + xmlElement("id", e.id) + xmlElement("name", e.name) +
                   xmlElement("subtext", e.text) + xmlElement("secondary_text", e.secondaryText) +
                   xmlElement("icon_url", e.picture) + xmlElement("target_discovery_action_name", e.target) +
                   xmlElement("target_discovery_page_title", e.targetTitle) + "</game_discovery_category>";
        case Entry::Kind::NewsItem:
            return "<game_discovery_news_item>" + xmlElement("id", e.id) + xmlElement("title", e.name) +
                   xmlElement("subtitle", e.text) + xmlElement("icon_url", e.picture) +
                   "</game_discovery_news_item>";
        case Entry::Kind::ImageLink:
            return "<game_discovery_image_hyperlink>" + xmlElement("id", e.id) +
                   xmlElement("seconds_to_display", std::to_string(e.secondsToDisplay)) +
                   xmlElement("image_url", e.picture) +
                   xmlElement("target_application_ipurchase_id", e.purchaseId) +
                   xmlElement("target_discovery_action_name", e.target) +
                   xmlElement("target_discovery_page_title", e.targetTitle) +
                   xmlElement("app_banner_placement", "discovery") + "</game_discovery_image_hyperlink>";
        case Entry::Kind::Game:
            return "<played_game>" + xmlElement("id", e.id) + xmlElement("name", e.name) +
                   xmlElement("client_application_id", e.id) + xmlElement("icon_url", e.picture) +
                   xmlElement("friends_with_app", std::to_string(m.social().friendsPlaying(caller, e.id))) +
                   "<user_game_stats><user_game_stat>" + xmlElement("user_id", std::to_string(caller)) +
                   xmlElement("user_has_game", e.owned ? "1" : "0") +
                   xmlElement("user_gamerscore",
                              std::to_string(m.social().gamerscoreIn(caller, e.id).value_or(0))) +
                   "</user_game_stat></user_game_stats></played_game>";
    }
    return {};
}

std::string entriesXml(Model& m, const std::vector<Entry>& entries, int caller) {
    std::string out;
    for (const Entry& e : entries) out += entryXml(m, e, caller);
    return out;
}

std::string section(const char* identifier, const std::string& rows) {
    return "<resource_section>" + (identifier ? xmlElement("identifier", identifier) : std::string()) +
           "<resources>" + rows + "</resources></resource_section>";
}

Reply discoveryPage(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string name = pathSegment(r, 1);
    const int caller = endpoints::callerOf(m, v);
    const std::optional<GameCatalogue::Page> page = m.games().page(name);
    if (!page) {
        const std::string* orientation = r.param("orientation");
        Entry banner = GameCatalogue::imageLink("1", 2.5, "racing", "", "");
        banner.picture = "banner-" + (orientation ? *orientation : std::string()) + ".png";
        return resources(entryXml(m, banner, caller) +
                         entryXml(m, GameCatalogue::newsItem("2", "New roads", ""), caller) +
                         entryXml(m, GameCatalogue::category("3", "Racing", "", "", "racing", ""), caller) +
                         entryXml(m, GameCatalogue::game("1", "Varnotrek", false), caller));
    }
    if (page->banner.empty()) return resources(entriesXml(m, page->entries, caller));
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections>" +
                      section("banner_frame_content", entriesXml(m, page->banner, caller)) +
                      section(nullptr, entriesXml(m, page->entries, caller)) + "</resource_sections>");
}

Reply catalogueIcon(Model&, const Request& r, const oauth::Verdict&) {
    return Reply::raw(catalogueIconPng(pathSegment(r, 1)), "image/png");
}

Reply catalogueBanner(Model&, const Request& r, const oauth::Verdict&) {
    return Reply::raw(catalogueBannerPng(pathSegment(r, 1)), "image/png");
}

const Endpoint kDiscovery[] = {
    {"api", "GET", "game_discovery_categories", AuthClass::Token, discoveryPage},
    {"api", "GET", "game_discovery_categories/:name", AuthClass::Token, discoveryPage},
    {"api", "GET", "icons/:name", AuthClass::None, catalogueIcon},
    {"api", "GET", "banners/:name", AuthClass::None, catalogueBanner},
};

}  // namespace

std::span<const Endpoint> discoveryEndpoints() {
    return kDiscovery;
}

}  // namespace testserver
