// The crawler's rules of safety: it runs against the local test server
// only, and answers a sheet with its cancel button, never its destructive
// one.
#include <gtest/gtest.h>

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

}  // namespace
