#pragma once
// The games area's state for the game-discovery and played-games endpoints
// (endpoints/Games.cpp): the named discovery pages, each an optional banner
// section ("banner_frame_content") and a list of entries (categories, news
// items, image links, games); the pool the page "ruzez_five" picks five
// games from, a new pick on every request; and each player's favourite
// flag and review per game (the news items' pages are web pages,
// WebPages.cpp).
//
// Seeded with a realistic catalogue: the index (a banner, the categories
// "Ruzez Five", "Racing", "Puzzle", the friend finder and two news items),
// "racing", "puzzle", "developers_picks", "now_playing_featured_placement"
// (three pictures of 4, 3 and 5 s) and "ruzez_five". Tests replace a page
// with setPage.
//
// Threads: any; every public member takes the catalogue's own lock.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testserver {

class GameCatalogue {
public:
    struct Entry {
        enum class Kind { Category, NewsItem, ImageLink, Game } kind = Kind::Game;
        std::string id;
        std::string name;             // category name, news title, game name
        std::string text;             // category subtext, news subtitle
        std::string secondaryText;    // category only
        std::string target;           // target_discovery_action_name
        std::string targetTitle;      // target_discovery_page_title
        std::string purchaseId;       // image link: target_application_ipurchase_id
        std::string picture;          // icon_url (image_url for a link)
        double secondsToDisplay = 0;  // image link
        bool owned = false;           // game: the caller has it (its friends are counted as served)
    };
    struct Page {
        std::vector<Entry> banner;  // the "banner_frame_content" section; none when empty
        std::vector<Entry> entries;
    };
    struct Review {
        bool favorite = false;
        std::string text;
    };

    // The sample games the catalogue knows (the pool of "ruzez_five"; "1"
    // is the running game): each with its genre and a line about it for
    // its description page (WebPages.cpp).
    struct SampleGame {
        const char* id;
        const char* name;
        const char* genre;
        const char* blurb;
        bool owned;  // the caller has it
    };
    static const std::vector<SampleGame>& sampleGames();

    static constexpr const char* kShufflePage = "ruzez_five";
    static constexpr int kPicks = 5;

    GameCatalogue();

    // Entries of each kind (the seed's makers; tests build pages with them).
    static Entry category(std::string id, std::string name, std::string text, std::string secondaryText,
                          std::string target, std::string targetTitle);
    static Entry game(std::string id, std::string name, bool owned);
    static Entry newsItem(std::string id, std::string title, std::string subtitle);
    static Entry imageLink(std::string id, double secondsToDisplay, std::string target,
                           std::string targetTitle, std::string purchaseId);

    // The game's suggestions forum: the messaging board's "Suggestions"
    // topic, named by the profile page record and the bootstrap.
    static constexpr const char* kSuggestionsTopicId = "4";
    // The game's profile page record ("game_profile_page_info"), as the
    // bootstrap nests it for the running game and apps/<id>.xml answers it:
    // leaderboards, challenges, in-game items (so its fan club offers
    // invitations), a featured application (its fan club's "More Games",
    // the "developers_picks" page) and, when offered, achievements.
    static std::string profilePageInfo(const std::string& appId, bool offersAchievements);
    // A game's name by application id: a sample game's, any other
    // "Game <id>".
    static std::string nameOf(const std::string& appId);

    void setPage(const std::string& name, Page page);
    // The page; "ruzez_five" is five games of the pool, a new pick each
    // call. nullopt for a page the catalogue does not have.
    std::optional<Page> page(const std::string& name);
    // How many times "ruzez_five" was picked.
    int shuffles();

    // The player's favourite flag and review of the game (application id);
    // a game never marked answers the seed: game "1" a favourite reviewed
    // "Fast and fun", any other not a favourite, no review.
    Review review(int userId, const std::string& appId);
    void setReview(int userId, const std::string& appId, Review review);

private:
    std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::vector<Entry> pool_;
    int shuffles_ = 0;
    std::map<std::pair<int, std::string>, Review> reviews_;
};

}  // namespace testserver
