// The crawler's rules: it runs against the local test server only, answers
// a sheet with its cancel button, never its destructive one, refuses every
// request that removes, and lets a row's tap change nothing only under a
// named rule.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CrawlRules.h"

namespace {

TEST(CrawlRules, OnlyTheLocalTestServerIsCrawled) {
    const std::vector<net::HostMapping> map = {
        {"api.zz.test", 44897, "127.0.0.1"},
        {"oauth.zz.test", 44897, "::1"},
        {"far.zz.test", 44897, "192.0.2.7"},
        {"api.example.com", 443, "127.0.0.1"},
    };
    const struct {
        const char* url;
        bool crawled;
    } cases[] = {
        {"https://api.zz.test:44897/", true},    // the test server's name, mapped here
        {"https://API.ZZ.test:44897/", true},    // names ignore case
        {"https://oauth.zz.test:44897/", true},  // mapped to the IPv6 loopback
        {"http://127.0.0.1:8080/", true},        // this machine by address
        {"https://[::1]:8080/", true},
        {"http://localhost:8080/", true},
        {"https://far.zz.test:44897/", false},  // a test name mapped elsewhere
        {"https://unmapped.zz.test/", false},   // a test name the map does not send here
        {"https://api.example.com/", false},    // a real domain, even mapped here
        {"https://api.zz.test.example.com/", false},
        {"", false},             // no server named
        {"api.zz.test", false},  // not an address
        {"ftp://127.0.0.1/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::isLocalTestServer(c.url, map), c.crawled) << c.url;
}

TEST(CrawlRules, ASheetIsAnsweredWithItsCancelButtonNeverItsDestructiveOne) {
    const struct {
        const char* sheet;
        int32_t count, cancel, destructive, answer;
    } cases[] = {
        {"a warning: Continue (destructive), Go Back (cancel)", 2, 1, 0, 1},
        {"an alert with OK as its cancel button", 1, 0, -1, 0},
        {"an alert with OK and no cancel button", 1, -1, -1, 0},
        {"a choice without cancel: Log Out (destructive), Stay", 2, -1, 0, 1},
        {"only a destructive button", 1, -1, 0, -1},
        {"no buttons", 0, -1, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::sheetAnswer(c.count, c.cancel, c.destructive), c.answer) << c.sheet;
}

TEST(CrawlRules, EveryRequestThatRemovesIsNamedWhateverSendsIt) {
    const struct {
        const char *method, *url, *body;
        bool removes;
    } cases[] = {
        {"GET", "https://api.zz.test/users_credentials/remove.xml?credential_type=twitter", "", true},
        {"GET", "https://api.zz.test/users/remove_from_device.xml?user_id=7&udid=x", "", true},
        {"POST", "https://api.zz.test/discussions/7/delete.xml", "", true},
        {"POST", "https://api.zz.test/discussions/7/unsubscribe.xml", "", true},
        {"PUT", "https://api.zz.test/invites/3/ignore", "", true},
        {"POST", "https://api.zz.test/chat_room_instances/4/leave.xml", "", true},
        {"POST", "https://api.zz.test/users/7/unlink", "", true},
        {"POST", "https://api.zz.test/records/7/destroy.xml", "", true},
        {"DELETE", "https://api.zz.test/users/@me/following/9.xml", "", true},
        {"delete", "https://api.zz.test/users/@me/following/9.xml", "", true},
        {"POST", "https://api.zz.test/users/@me/following/9.xml", "a=1&_method=delete", true},
        {"POST", "https://api.zz.test/users/@me/following/9.xml?_method=DELETE", "", true},
        // What only reads, joins or adds, and look-alike words.
        {"GET", "https://api.zz.test/chat_room_instances/join?chat_room_instance_id=201", "", false},
        {"POST", "https://api.zz.test/users_credentials.xml", "credential_type=twitter", false},
        {"GET", "https://api.zz.test/removed_items.xml", "", false},
        {"GET", "https://api.zz.test/leaves/4.xml", "", false},
        {"GET", "https://api.zz.test/search.xml?q=remove", "", false},
        {"POST", "https://api.zz.test/discussions.xml", "text=please delete this", false},
        {"GET", "https://remove.zz.test/users.xml", "", false},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> removal = app::removalIn(c.method, c.url, c.body);
        EXPECT_EQ(removal.has_value(), c.removes)
            << c.method << " " << c.url << " " << c.body << ": " << removal.value_or("");
    }
}

// The rows a tap may rightly leave as they were, each by its rule; any
// other row that does nothing is a finding (no rule).
TEST(CrawlRules, ARowThatDoesNothingIsAllowedOnlyByANamedRule) {
    const struct {
        const char* what;
        app::QuietRow row;
        const char* rule;  // null: a finding
    } cases[] = {
        {"a setting's row",
         {"Online presence", "UserSetting", "OFUserSettingController", true},
         "switch row"},
        {"a list's end",
         {"No More To Load", "TableSequenceControllerLoadMore", "OFForumThreadListController", false},
         "list end"},
        {"an achievement",
         {"100 km", "AchievementList", "OFAchievementListController", false},
         "achievement"},
        {"the games' header",
         {"Ruzez Games", "DefaultLeading", "OFPlayedGameController", false},
         "section header"},
        {"a player's row", {"Tester", "User", "OFFriendsController", false}, nullptr},
        {"a load-more row that still loads",
         {"Load 25 More", "TableSequenceControllerLoadMore", "X", false},
         nullptr},
        {"a thread's row", {"Welcome", "ForumThread", "OFForumThreadListController", false}, nullptr},
    };
    for (const auto& c : cases) {
        const app::QuietRowRule* rule = app::quietRowRule(c.row);
        if (!c.rule)
            EXPECT_EQ(rule, nullptr) << c.what << ": allowed as a " << (rule ? rule->name : "");
        else
            EXPECT_TRUE(rule && std::string(rule->name) == c.rule)
                << c.what << ": " << (rule ? rule->name : "none");
    }
    std::vector<std::string> names;
    for (const app::QuietRowRule& rule : app::quietRowRules()) names.push_back(rule.name);
    EXPECT_EQ(names, (std::vector<std::string>{"switch row", "list end", "achievement", "section header"}))
        << "each rule is listed in CrawlRules.h and tested here";
}

}  // namespace
