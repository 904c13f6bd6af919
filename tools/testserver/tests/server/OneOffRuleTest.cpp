// testserver-run's one-off answers (--hang, --refuse): the text parsed or
// refused, and a request sequence through the client's URL loading: the
// first AFTER pass to the endpoint (none here: 404), the next gets the
// answer with its body, the rest pass again, and another path is untouched.
#include <gtest/gtest.h>

#include "tools/testserver/OneOffRule.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::loadUrl;
using selftest::Wiring;

// Follows a rule from text to effect. The first test needs no server: it hands parseOneOffRule a
// target and an answer name and reads the parsed fields, then feeds it pairs that must give a
// result testing false. The second installs a parsed rule on a running TestServer and watches it
// through loadUrl, where the order of the requests is what is being tested.
TEST(TestServerOneOffRule, ParsesTheTargetAndTheAnswerOrRefusesThem) {
    const auto rule = parseOneOffRule("POST:users/:id/following.xml@2", "extended-credentials");
    // Stops the test here on a refused target, because the lines below dereference the result.
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->method, "POST");
    EXPECT_EQ(rule->path, "users/:id/following.xml");
    EXPECT_EQ(rule->after, 2);
    EXPECT_EQ(rule->answer, OneOffRule::Answer::ExtendedCredentials);
    struct Case {
        const char* target;
        const char* answer;
        const char* why;
    } refused[] = {
        {"GET:tickers.xml@1", "reboot", "unknown answer"},
        {"GET:tickers.xml@1", "", "no answer"},
        {"tickers.xml@1", "error", "no method"},
        {"FETCH:tickers.xml@1", "error", "unknown method"},
        {"GET:@1", "error", "no path"},
        {"GET:tickers.xml", "error", "no AFTER"},
        {"GET:tickers.xml@", "error", "empty AFTER"},
        {"GET:tickers.xml@-1", "error", "negative AFTER"},
        {"GET:tickers.xml@1x", "error", "AFTER not a number"},
        {"GET@1:tickers.xml", "error", "AFTER before the path"},
    };
    for (const Case& c : refused) EXPECT_FALSE(parseOneOffRule(c.target, c.answer)) << c.why;
}

TEST(TestServerOneOffRule, OnlyTheRequestAfterTheFirstOnesGetsTheAnswer) {
    TestServer srv;
    Wiring wiring(srv);
    struct Case {
        const char* answer;
        int status;
        const char* bodyHas;
    } cases[] = {
        {"maintenance", 450, kMaintenanceNotice},
        {"error", 500, ""},
        {"extended-credentials", 430, "<TwitterCredential>extended_credentials</TwitterCredential>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // All three rules are installed on one server, so each case asks for a path of its own,
        // such as refused/error, and cannot meet the rule of an earlier case.
        const std::string path = std::string("refused/") + c.answer;
        const auto rule = parseOneOffRule("GET:" + path + "@1", c.answer);
        ASSERT_TRUE(rule);
        rule->install(srv);
        EXPECT_EQ(loadUrl(srv.url("api", path)).status, 404) << "the first passes";
        // Sent between the passed request and the answered one on purpose: after @1 the answer is
        // due next, so a rule that ignored the path would spend it here and this would not be a
        // 404.
        EXPECT_EQ(loadUrl(srv.url("api", "refused/other")).status, 404) << "another path is untouched";
        const selftest::Outcome answered = loadUrl(srv.url("api", path));
        EXPECT_EQ(answered.status, c.status);
        EXPECT_NE(answered.body.find(c.bodyHas), std::string::npos) << answered.body;
        // Two more requests show that the answer is used up, not repeated or given every second
        // time.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(loadUrl(srv.url("api", path)).status, 404) << "the rest pass";
    }
}

}  // namespace
}  // namespace testserver
