// The endpoints behind the Games tab and the fan club, over HTTPS with the
// client's URL loading: the discovery index with its banner section, a new
// five-game pick on every request of "ruzez_five", a page the catalogue
// does not have, the news items' web pages and the catalogue's pictures, a player's games and
// favourites, and the review that records the favourite flag.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/testserver/tests/server/SignedInFixture.h"

namespace testserver {
namespace {

using selftest::elementTextsOf;

using TestServerGames = selftest::SignedInFixture;

// The checks compare whole vectors, so they fix the order and the repeats of the elements as well
// as their presence.
TEST_F(TestServerGames, TheIndexPutsItsBannerInASectionOfItsOwn) {
    const std::string index = get("game_discovery_categories", {{"page", "1"}, {"orientation", "portrait"}});
    EXPECT_EQ(elementTextsOf(index, "identifier"), (std::vector<std::string>{"banner_frame_content"}));
    // The first search finds a section that opens with the banner's identifier and holds a picture
    // link; the second finds the first section of whatever kind. Were another section placed ahead
    // of the banner's, the second position would be the smaller one and the check would fail.
    EXPECT_EQ(index.find("<resource_section><identifier>banner_frame_content</identifier><resources>"
                         "<game_discovery_image_hyperlink>"),
              index.find("<resource_section>"))
        << "the banner's section comes first and holds the banner:\n"
        << index;
    EXPECT_EQ(elementTextsOf(index, "target_discovery_action_name"),
              (std::vector<std::string>{"racing", "ruzez_five", "racing", "puzzle",
                                        "what_are_my_friends_playing_find_friends"}));
    EXPECT_EQ(elementTextsOf(index, "title"), (std::vector<std::string>{"Coast road open", "Winter tyres"}));

    const std::string racing = get("game_discovery_categories/racing.xml", {{"page", "1"}});
    EXPECT_EQ(racing.find("resource_section"), std::string::npos) << "a page without a banner is a flat list";
    // Each category counts the games its page lists (one stat each).
    const std::vector<std::string> counts = elementTextsOf(index, "secondary_text");
    // The loop below reads entries 1 and 2, so a shorter list has to end the test here instead of
    // being read past its end.
    ASSERT_GE(counts.size(), 3u);
    struct Case {
        // A position in counts, not an identifier of the category.
        size_t category;
        const char* page;
    };
    for (const Case& c : {Case{1, "racing"}, Case{2, "puzzle"}}) {
        const std::string listed = get(std::string("game_discovery_categories/") + c.page + ".xml");
        // A page carries user_has_game once per game, so the number of those elements is the
        // number of games. The racing page has four (checked below), so counts[1] must read "4
        // games".
        EXPECT_EQ(counts[c.category],
                  std::to_string(elementTextsOf(listed, "user_has_game").size()) + " games")
            << c.page;
    }
    EXPECT_EQ(elementTextsOf(racing, "user_has_game"), (std::vector<std::string>{"1", "0", "0", "0"}))
        << "the caller owns only Varnotrek";

    // A page name the catalogue lacks is still answered, with a single image whose file name
    // follows the orientation asked for.
    const std::string unknown = get("game_discovery_categories/sampler.xml", {{"orientation", "landscape"}});
    EXPECT_EQ(elementTextsOf(unknown, "image_url"), (std::vector<std::string>{"banner-landscape.png"}));
}

TEST_F(TestServerGames, EachRequestOfTheFivePicksPicksFiveOthers) {
    // Each call sends a request of its own, so the number of calls is also the number of picks the
    // server makes.
    const auto picks = [&] {
        return elementTextsOf(get("game_discovery_categories/ruzez_five.xml"), "name");
    };
    // The declarators run from left to right, so these are two requests in a known order. The
    // lists are compared with their order below.
    const std::vector<std::string> first = picks(), second = picks();
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(second.size(), 5u);
    EXPECT_NE(first, second);
    // Read before the third call of picks(), while exactly two requests have been made.
    EXPECT_EQ(model().games().shuffles(), 2);

    // A page with one entry cannot be mistaken for a pick of five: if the server still picked for
    // itself, the last check would get other names or more of them.
    GameCatalogue::Page fixed;
    fixed.entries = {GameCatalogue::game("7", "Night Convoy", false)};
    model().games().setPage("ruzez_five", fixed);
    EXPECT_EQ(picks(), (std::vector<std::string>{"Night Convoy"})) << "a page set by a test stays as set";
}

// The width and height in a PNG's header, from the bytes after "IHDR".
std::pair<uint32_t, uint32_t> pngSize(const std::string& png) {
    // Reads four bytes, the highest first: 00 00 01 40 gives 1 * 256 + 64 = 320. The loop stops at
    // the end of the string, so a body cut short gives a wrong size and a failed check, not a read
    // outside it.
    const auto at = [&](size_t offset) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4 && offset + i < png.size(); ++i)
            value = value << 8 | uint8_t(png[offset + i]);
        return value;
    };
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type,
    // which puts the width at 16 and the height at 20.
    return {at(16), at(20)};
}

TEST_F(TestServerGames, NewsItemsAreWebPagesAndPicturesArePngsOfTheirSizesDrawnForTheirNames) {
    const selftest::Outcome news = send("GET", "game_discovery_news_items/301.iphone");
    EXPECT_EQ(news.status, 200);
    EXPECT_NE(news.body.find("Coast road open"), std::string::npos) << news.body;
    struct Case {
        const char* path;
        uint32_t width, height;
    };
    std::vector<std::string> bodies;
    for (const Case& c : {Case{"icons/game-4.png", 40, 40}, Case{"icons/category-2.png", 40, 40},
                          Case{"banners/featured-401.png", 320, 42}}) {
        const selftest::Outcome picture = send("GET", c.path);
        EXPECT_EQ(picture.status, 200) << c.path;
        // The eight signature bytes are checked before the size, since the offsets in pngSize mean
        // something only in a PNG.
        EXPECT_EQ(picture.body.substr(0, 8), "\x89PNG\r\n\x1a\n") << c.path;
        EXPECT_EQ(pngSize(picture.body), std::make_pair(c.width, c.height)) << c.path;
        // The picture is requested a second time and compared byte for byte, so drawing it may not
        // depend on the time or on a counter.
        EXPECT_EQ(send("GET", c.path).body, picture.body) << c.path << ": the same name, the same picture";
        bodies.push_back(picture.body);
    }
    // These two are both 40 by 40, so a difference in size cannot be what tells them apart.
    EXPECT_NE(bodies[0], bodies[1]) << "two games' icons differ";
}

// The steps build on each other: the friend counts are read before and after Bo is followed, and
// the second review relies on the text the first one left.
TEST_F(TestServerGames, FavouritesFollowTheReviewsPosted) {
    const auto favourites = [&](const std::string& who) {
        return elementTextsOf(get("profiles/" + who + "/list_games", {{"only_favorites", "1"}}), "name");
    };
    EXPECT_EQ(favourites("me"), (std::vector<std::string>{"Varnotrek"})) << "the seed";
    EXPECT_EQ(elementTextsOf(get("profiles/me/list_games"), "friends_with_app"),
              (std::vector<std::string>{"0", "0"}))
        << "a player without friends";
    // Following Bo alone would not be enough; he also has to play game 1. That raises the first
    // game's count from 0 to 1 and leaves the second at 0.
    const int bo = model().addUser("Bo");
    model().social().follow(tester_, bo);
    model().social().setPlays(bo, "1", 10);
    EXPECT_EQ(elementTextsOf(get("profiles/me/list_games"), "friends_with_app"),
              (std::vector<std::string>{"1", "0"}))
        << "the followed players who play each game";
    EXPECT_EQ(elementTextsOf(get("game_discovery_categories/racing.xml"), "friends_with_app"),
              (std::vector<std::string>{"1", "0", "0", "0"}))
        << "the discovery pages count the same friends";

    // Game 2 is "Other Road", which the caller already has in his list but not among his
    // favourites. The post sends text and flag together.
    selftest::Outcome posted = send(
        "POST", "client_applications/2/users/review.xml",
        {{"client_application_user[review]", "Good ferries"}, {"client_application_user[favorite]", "1"}});
    ASSERT_EQ(posted.status, 200) << posted.body;
    EXPECT_EQ(favourites("me"), (std::vector<std::string>{"Varnotrek", "Other Road"}));
    const std::string kept = get("client_applications/2/users/me.xml");
    EXPECT_EQ(elementTextsOf(kept, "favorite"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(elementTextsOf(kept, "review"), (std::vector<std::string>{"Good ferries"}));

    // Only the flag is sent this time. A missing review field must leave the stored text alone,
    // which the last read of "Good ferries" shows.
    posted =
        send("POST", "client_applications/2/users/review.xml", {{"client_application_user[favorite]", "0"}});
    ASSERT_EQ(posted.status, 200);
    EXPECT_EQ(favourites("me"), (std::vector<std::string>{"Varnotrek"}));
    EXPECT_EQ(elementTextsOf(get("client_applications/2/users/me.xml"), "review"),
              (std::vector<std::string>{"Good ferries"}))
        << "unmarking keeps the review";

    // The roles are turned round: the list is Ann's and the caller is the one compared. Four user
    // ids are two games with two stats each.
    const std::string compared =
        get("profiles/" + std::to_string(ann_) + "/list_games", {{"compared_to_user_id", "me"}});
    EXPECT_EQ(elementTextsOf(compared, "user_id").size(), 4u) << "Ann's stat and the caller's, per game";
}

}  // namespace
}  // namespace testserver
