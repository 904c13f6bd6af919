/*
 * Serves the discovery pages, sample games and per-user reviews from memory. The constructor turns
 * the sample games into a pool and builds the initial pages out of small Entry builders. page()
 * then returns a copy of a stored page, or makes up the shuffle page from the pool and advances a
 * counter, so that one request changes state. setPage() and setReview() override the built-in
 * answers. One mutex guards pages, reviews and the counter once the object is built.
 */
#include "tools/testserver/GameCatalogue.h"

#include "tools/testserver/Message.h"

namespace testserver {

using Kind = GameCatalogue::Entry::Kind;

// Only the id and has_achievements follow the arguments; the other elements are the same for any
// game.
std::string GameCatalogue::profilePageInfo(const std::string& appId, bool offersAchievements) {
    return "<game_profile_page_info>" + xmlElement("id", appId) + xmlElement("name", "Varnotrek") +
           xmlElement("short_name", "Trek") + xmlElement("has_leaderboards", "true") +
           xmlElement("has_challenges", "1") +
           xmlElement("has_achievements", offersAchievements ? "1" : "0") + xmlElement("has_ipurchase", "1") +
           xmlElement("has_featured_application", "1") + xmlElement("is_owned_by_local_player", "true") +
           xmlElement("suggestions_topic_id", kSuggestionsTopicId) + "</game_profile_page_info>";
}

const std::vector<GameCatalogue::SampleGame>& GameCatalogue::sampleGames() {
    // Built once, on the first call, and C++ makes that initialisation thread-safe. The list order
    // matters: the constructor copies it into pool_, and the shuffle page walks it in that order.
    static const std::vector<SampleGame> games = {
        {"1", "Varnotrek", "Arcade", "Race up an endless road that narrows and turns as you go.", true},
        {"2", "Other Road", "Racing",
         "The back roads between the villages: gravel, hairpins and a tractor round every bend.", false},
        {"3", "Tunnel Sprint", "Racing",
         "Flat out through the mountain tunnels, where the lights go out one "
         "by one.",
         false},
        {"4", "Harbour Rally", "Racing", "Rally stages along the quays; jump the ferries before they leave.",
         false},
        {"5", "Snowline", "Racing", "Downhill in the dark on studded tyres, before the plough comes.", false},
        {"6", "Canal Drift", "Racing", "Drift the towpaths and the narrow bridges over the canals.", false},
        {"7", "Night Convoy", "Arcade", "Lead a convoy of lorries through the night without losing one.",
         false},
        {"8", "Ridge Runner", "Arcade",
         "Run the ridge road above the clouds while the wind pushes you to the "
         "edge.",
         false},
        {"9", "Dune Crossing", "Racing", "Cross the desert from oasis to oasis before the fuel runs out.",
         false},
        {"10", "Lantern Loop", "Puzzle",
         "Light every lantern on the loop by finding the one road that passes them all.", false},
        {"11", "Ferry Dash", "Arcade", "Reach the ferry before it sails, through the morning traffic.",
         false},
        {"12", "Bridge Builder", "Puzzle",
         "Build bridges the traffic can cross, with as few beams as you can.", false}};
    return games;
}

std::string GameCatalogue::nameOf(const std::string& appId) {
    for (const SampleGame& g : sampleGames())
        if (appId == g.id) return g.name;
    // An id outside the sample list still gets a usable name, so "99" becomes "Game 99".
    return "Game " + appId;
}

GameCatalogue::Entry GameCatalogue::category(std::string id, std::string name, std::string text,
                                             std::string secondary, std::string target, std::string title) {
    GameCatalogue::Entry e;
    e.kind = Kind::Category;
    // The picture path has to be built before `id` is moved from on the next line; afterwards the
    // string's content is unspecified. The other builders keep the same order.
    e.picture = "icons/category-" + id + ".png";
    e.id = std::move(id);
    e.name = std::move(name);
    e.text = std::move(text);
    e.secondaryText = std::move(secondary);
    e.target = std::move(target);
    e.targetTitle = std::move(title);
    return e;
}

GameCatalogue::Entry GameCatalogue::game(std::string id, std::string name, bool owned) {
    // `kind` keeps Entry's default here, while the other three builders set it.
    GameCatalogue::Entry e;
    e.picture = "icons/game-" + id + ".png";
    e.id = std::move(id);
    e.name = std::move(name);
    e.owned = owned;
    return e;
}

GameCatalogue::Entry GameCatalogue::newsItem(std::string id, std::string title, std::string subtitle) {
    GameCatalogue::Entry e;
    e.kind = Kind::NewsItem;
    e.picture = "icons/news-" + id + ".png";
    e.id = std::move(id);
    e.name = std::move(title);
    e.text = std::move(subtitle);
    return e;
}

// The banners built below carry either a target with its title or a purchase id, and pass empty
// strings for the other.
GameCatalogue::Entry GameCatalogue::imageLink(std::string id, double seconds, std::string target,
                                              std::string title, std::string purchaseId) {
    GameCatalogue::Entry e;
    e.kind = Kind::ImageLink;
    e.picture = "banners/featured-" + id + ".png";
    e.id = std::move(id);
    e.secondsToDisplay = seconds;
    e.target = std::move(target);
    e.targetTitle = std::move(title);
    e.purchaseId = std::move(purchaseId);
    return e;
}

// No lock is taken, since no other thread can reach the object yet. The racing and puzzle pages
// must be stored before the page whose categories count their entries.
GameCatalogue::GameCatalogue() {
    for (const SampleGame& g : sampleGames()) pool_.push_back(game(g.id, g.name, g.owned));
    pages_["racing"] = Page{.banner = {},
                            .entries = {game("1", "Varnotrek", true), game("2", "Other Road", false),
                                        game("4", "Harbour Rally", false), game("6", "Canal Drift", false)}};
    pages_["puzzle"] = Page{
        .banner = {}, .entries = {game("12", "Bridge Builder", false), game("10", "Lantern Loop", false)}};
    // A category says how many games its page lists.
    const auto gamesOn = [this](const std::string& page) {
        // operator[] adds an empty page when the name is missing, so a misspelt name would read "0
        // games" and also become a page that page() finds. Here racing holds four entries and
        // gives "4 games"; puzzle gives "2 games".
        const size_t n = pages_[page].entries.size();
        return std::to_string(n) + (n == 1 ? " game" : " games");
    };
    pages_[""] = Page{
        .banner = {imageLink("100", 5, "racing", "Racing", "")},
        .entries = {
            category("201", "Ruzez Five", "Five picks for you", "Shake for five more", kShufflePage,
                     "Ruzez Five"),
            category("202", "Racing", "Roads, rallies and drifts", gamesOn("racing"), "racing", "Racing"),
            category("203", "Puzzle", "Bridges and junctions", gamesOn("puzzle"), "puzzle", "Puzzle"),
            category("204", "What are my friends playing?", "Find your friends", "Import from your networks",
                     "what_are_my_friends_playing_find_friends", "Find Friends"),
            newsItem("301", "Coast road open", "New stages this week"),
            newsItem("302", "Winter tyres", "Snowline gets studded tyres")}};
    pages_["developers_picks"] =
        Page{.banner = {}, .entries = {game("2", "Other Road", false), game("3", "Tunnel Sprint", false)}};
    pages_["now_playing_featured_placement"] =
        Page{.banner = {},
             .entries = {imageLink("401", 4, "", "", "2"), imageLink("402", 3, "racing", "Racing", ""),
                         imageLink("403", 5, "", "", "4")}};
}

void GameCatalogue::setPage(const std::string& name, Page page) {
    std::lock_guard lock(mutex_);
    // Replaces the whole page, banner included. Storing one under kShufflePage switches the
    // shuffling off: page() then returns the stored page and the counter stands still.
    pages_[name] = std::move(page);
}

std::optional<GameCatalogue::Page> GameCatalogue::page(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (name == kShufflePage && !pages_.count(name)) {
        // Five consecutive games of the pool, starting further on each time.
        Page picks;
        // Each request starts where the last one ended. With five picks from the twelve games and
        // shuffles_ at 2, start is 10, so the indexes are 10, 11, 0, 1, 2: the modulo wraps round
        // to the front. It also needs pool_ to be non-empty, which the constructor ensures.
        const size_t start = static_cast<size_t>(shuffles_) * kPicks;
        for (size_t i = 0; i < kPicks; ++i) picks.entries.push_back(pool_[(start + i) % pool_.size()]);
        // Raised only after `start` is computed, so the first picks begin at the counter's initial
        // value. Requests for stored pages do not count.
        ++shuffles_;
        return picks;
    }
    // find() rather than operator[], so that asking for an unknown name answers nullopt without
    // creating a page.
    const auto found = pages_.find(name);
    if (found == pages_.end()) return std::nullopt;
    return found->second;
}

int GameCatalogue::shuffles() {
    std::lock_guard lock(mutex_);
    return shuffles_;
}

GameCatalogue::Review GameCatalogue::review(int userId, const std::string& appId) {
    std::lock_guard lock(mutex_);
    const auto found = reviews_.find({userId, appId});
    if (found != reviews_.end()) return found->second;
    // Used only until setReview() stores something for this user and game; a stored review wins
    // even when it is blank. The default is not saved, so reading leaves reviews_ unchanged.
    return appId == "1" ? Review{.favorite = true, .text = "Fast and fun"} : Review{};
}

void GameCatalogue::setReview(int userId, const std::string& appId, Review review) {
    std::lock_guard lock(mutex_);
    // The key is the pair of user and game, so a second review by the same user for that game
    // overwrites the first.
    reviews_[{userId, appId}] = std::move(review);
}

}  // namespace testserver
