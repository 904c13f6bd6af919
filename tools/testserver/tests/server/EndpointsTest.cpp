// The bootstrap and OAuth endpoints through the fixture, over HTTPS with
// the client's URL loading: auth classes, the token flow none → request →
// access → refreshed, refusals the client's token interrogation reads
// (unsigned, reused nonce, skewed timestamp, expired token, unauthorised
// request token), the session cookie kept by the client's store and sent
// back, and the log's view of each request.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/CookieStore.h"
#include "tools/testserver/FormDecoding.h"
#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using namespace std::chrono_literals;
using selftest::between;
using selftest::Credentials;
using selftest::load;
using selftest::signedRequest;

// Exercises the test server with signed and unsigned client requests, and checks each reply
// against the server's log and model. A test usually starts with bootstrap, which trades a device
// id for an access token and leaves the reply body in lastBootstrap_; later requests are signed
// with those credentials and the model's time. State is seeded or read directly through
// srv().model(), and srv().log() shows what arrived. A test calls expectAuthFailures before it
// provokes an OAuth refusal. OAuth replies are form-encoded, and formValue takes the first field
// of a name from them, or an empty string when there is none.
std::string formValue(const std::string& body, const std::string& name) {
    for (const auto& [k, v] : parseQuery(body))
        if (k == name) return v;
    return {};
}

// Base for the endpoint tests. Each bootstrap call overwrites lastBootstrap_, so a value from an
// earlier reply must be copied out before the next call, and a change made in the model shows
// there only after another bootstrap.
class TestServerEndpoints : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        wiring_ = std::make_unique<selftest::Wiring>(srv());
        // The cookie store is shared by the whole process, so a session cookie kept from an
        // earlier test would otherwise go out with this test's requests.
        net::CookieStore::shared().removeAll();
    }
    void TearDown() override {
        // The wiring was built from srv(), so it is released before the base fixture is torn down.
        wiring_.reset();
        Fixture::TearDown();
    }
    // Reads the model's clock and not the machine's. After shiftClock a new request therefore
    // still carries a timestamp that is current for the server.
    int64_t now() { return srv().model().now(); }
    std::string api(const std::string& path) { return srv().url("api", path); }

    // Bootstraps a device and answers the credentials with its access token.
    Credentials bootstrap(const std::string& udid) {
        // Signed with default credentials, which hold the consumer's key and secret but no token,
        // because a device has no token until this reply.
        selftest::Outcome o = load(signedRequest("POST", api("bootstrap.xml"),
                                                 {{"udid", udid}, {"[user_stats]total_game_sessions", "3"}},
                                                 Credentials{}, now()));
        // This check and the size check below do not stop the test. After a refused bootstrap the
        // caller still gets credentials, and its later requests fail in turn.
        EXPECT_EQ(o.status, 200) << o.body;
        lastBootstrap_ = o.body;
        Credentials c;
        c.token = between(o.body, "<access_token>", "</access_token>");
        c.tokenSecret = between(o.body, "<access_token_secret>", "</access_token_secret>");
        EXPECT_EQ(c.tokenSecret.size(), 40u);
        return c;
    }

    std::unique_ptr<selftest::Wiring> wiring_;
    std::string lastBootstrap_;  // the last bootstrap's reply body
};

// A server whose bootstrap asks for presence (testserver-run's).
class TestServerEndpointsWithPresence : public TestServerEndpoints {
protected:
    Options options() override {
        // Takes the parent fixture's options and changes one field, so the two presence tests
        // differ in that option alone.
        Options o = TestServerEndpoints::options();
        o.presenceOnBootstrap = true;
        return o;
    }
};

TEST_F(TestServerEndpoints, TheBootstrapAsksForPresenceOnlyWhenTheOptionSaysSo) {
    bootstrap("DEVICE-P");
    // The short end marker "</" is enough for an element that holds plain text, because the value
    // runs up to the next closing tag.
    EXPECT_EQ(between(lastBootstrap_, "<initialize_presence_service>", "</"), "false");
}

TEST_F(TestServerEndpointsWithPresence, TheBootstrapAsksForPresenceOnlyWhenTheOptionSaysSo) {
    bootstrap("DEVICE-P");
    EXPECT_EQ(between(lastBootstrap_, "<initialize_presence_service>", "</"), "true");
    // Piping stays the client's to be offered separately.
    EXPECT_EQ(between(lastBootstrap_, "<pipe_http_over_presence_service>", "</"), "false");
}

TEST_F(TestServerEndpoints, BootstrapIssuesAnAccessTokenThatSignsLaterRequests) {
    Credentials c = bootstrap("DEVICE-1");
    LogEntry boot = srv().log().only(post("bootstrap.xml"));
    EXPECT_TRUE(boot.oauth.ok) << boot.oauth.explain();
    // The bracketed name is looked up as the client gave it, so the log holds parameters decoded.
    EXPECT_EQ(boot.paramValue("[user_stats]total_game_sessions"), "3");
    // The TLS server name is the host alone; the port that is part of the request's URL does not
    // appear in it.
    EXPECT_EQ(boot.request.sni, "api.zz.test");

    selftest::Outcome o =
        load(signedRequest("GET", api("users/@me/activities.xml"), {{"last_seen_x_id", "0"}}, c, now()));
    EXPECT_EQ(o.status, 200);
    EXPECT_NE(o.body.find("<resources>"), std::string::npos);
    // A form POST signed with the same token: its body parameters are part of what the signature
    // covers.
    o = load(signedRequest("POST", api("users/@me/set_location.xml"),
                           {{"lat", "1.500000"}, {"lng", "-2.000000"}}, c, now()));
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(srv().log().only(post("users/@me/set_location.xml")).paramValue("lng"), "-2.000000");

    // The same device gets the same user again; another device a new one.
    Credentials again = bootstrap("DEVICE-1");
    // Bootstrapping a known device again grants a new token and does not hand out the first one
    // again.
    EXPECT_NE(again.token, c.token);
    // Two bootstraps are in the log by now, so the lookup asks for all of them where the earlier
    // one used only.
    const auto boots = srv().log().all(post("bootstrap.xml"));
    ASSERT_EQ(boots.size(), 2u);
    bootstrap("DEVICE-2");
}

// The player's gamer score is the same in the bootstrap's record as in his
// user record, and a completed achievement adds its points to both, once.
TEST_F(TestServerEndpoints, AnUnlockAddsItsPointsToTheGamerScoreTheBootstrapTells) {
    // Defined in the model before any progress is posted; the id "9" is the one the unlock
    // requests below name.
    AchievementDefinition ten;
    ten.id = "9";
    ten.title = "Ten Kilometres";
    ten.gamerscore = 10;
    srv().model().achievementBoard().addAchievement(ten);
    Credentials c = bootstrap("DEVICE-S");
    const std::string me = between(lastBootstrap_, "<user><id>", "</id>");
    // Fetches the user record anew on each call, so it shows the score at that moment, while
    // lastBootstrap_ keeps the score from the time of the bootstrap.
    const auto userScore = [&] {
        const selftest::Outcome o = load(signedRequest("GET", api("users/" + me + "/"), {}, c, now()));
        return between(o.body, "<gamer_score>", "</");
    };
    EXPECT_EQ(between(lastBootstrap_, "<gamer_score>", "</"), "0");
    EXPECT_EQ(userScore(), "0");
    // Half done, completed, then completed again. With 10 points for the achievement the score
    // must end at 10; counting the repeated completion would give 20.
    for (const char* percent : {"50", "100", "100"}) {  // only the first completion counts
        const selftest::Outcome o =
            load(signedRequest("POST", api("users/@me/unlocked_achievements.xml"),
                               {{"achievement_list[][achievement_definition_id]", "9"},
                                {"achievement_list[][percent_complete]", percent}},
                               c, now()));
        EXPECT_EQ(o.status, 200) << o.body;
    }
    EXPECT_EQ(userScore(), "10");
    // Bootstraps the same device again only to refresh lastBootstrap_, whose copy still tells the
    // score 0.
    bootstrap("DEVICE-S");
    EXPECT_EQ(between(lastBootstrap_, "<gamer_score>", "</"), "10");
}

// A player logged in from the game plays it: his records name it as the
// game he last played, from the bootstrap's own record on, and his profile
// counts it; a game he plays later takes its place as the last played.
TEST_F(TestServerEndpoints, APlayerLoggedInFromTheGamePlaysItAndHisRecordsSaySo) {
    Credentials c = bootstrap("DEVICE-G");
    const std::string me = between(lastBootstrap_, "<user><id>", "</id>");
    EXPECT_EQ(between(lastBootstrap_, "<last_played_game_id>", "</"), "1") << lastBootstrap_;
    EXPECT_EQ(between(lastBootstrap_, "<last_played_game_name>", "</"), "Varnotrek");
    // Reads any path as the bootstrapped player, so it can also fetch another player's record, as
    // it does for Ann at the end.
    const auto body = [&](const std::string& path) {
        const selftest::Outcome o = load(signedRequest("GET", api(path), {}, c, now()));
        EXPECT_EQ(o.status, 200) << path << "\n" << o.body;
        return o.body;
    };
    EXPECT_EQ(between(body("users/" + me + "/"), "<last_played_game_name>", "</"), "Varnotrek");
    const std::string profile = body("profiles/" + me + "/");
    // Cuts the profile at its games section, so that the total_entries read next belongs to that
    // section and not to an earlier one. Without the section, find gives npos and substr throws
    // std::out_of_range, which fails the test.
    const std::string games = profile.substr(profile.find("<identifier>games</identifier>"));
    EXPECT_EQ(between(games, "<total_entries>", "</"), "1") << profile;

    // A player who never logged in plays from his first score on.
    const int ann = srv().model().addUser("Ann");
    // Ann's token comes straight from the model, because a bootstrap would log her in and so
    // already make the game her last played one.
    Credentials annKeys;
    annKeys.token = srv().model().grantAccessToken(ann);
    annKeys.tokenSecret = srv().model().tokenSecret(annKeys.token);
    EXPECT_FALSE(srv().model().social().lastPlayedBy(ann));
    // Stops the test when the score is refused, since the two checks that follow depend on it
    // having been recorded.
    ASSERT_EQ(load(signedRequest("POST", api("client_applications/@me/high_scores.xml"),
                                 {{"high_scores[][leaderboard_id]", "623114"}, {"high_scores[][score]", "2"}},
                                 annKeys, now()))
                  .status,
              200);
    EXPECT_EQ(srv().model().social().lastPlayedBy(ann), "1");
    EXPECT_EQ(srv().model().social().gamesOf(ann), std::vector<std::string>{"1"});

    // Ann now has game 2 after game 1, and the later one must win. Her record is read over the API
    // with the first player's credentials and tells the game by its name.
    srv().model().social().setPlays(ann, "2", 30);
    EXPECT_EQ(between(body("users/" + std::to_string(ann) + "/"), "<last_played_game_name>", "</"),
              "Other Road");
}

TEST_F(TestServerEndpoints, TheSessionCookieIsKeptByTheClientAndSentBack) {
    Credentials c = bootstrap("DEVICE-C");
    // Asks the client's store which cookies it would send to this URL. The path has not been
    // requested yet; the cookie came with the bootstrap's reply.
    auto cookies = net::CookieStore::shared().cookiesForUrl(api("users/@me/activities.xml"));
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "_of_session");
    EXPECT_TRUE(cookies[0].secure);
    EXPECT_TRUE(cookies[0].httpOnly);
    // Not for another host, not over plain http.
    EXPECT_TRUE(net::CookieStore::shared().cookiesForUrl(srv().url("blob", "x")).empty());
    // Cookies are not bound to a port, so the odd port plays no part. The host matches, and it is
    // the Secure attribute that keeps the cookie off plain http.
    EXPECT_TRUE(net::CookieStore::shared().cookiesForUrl("http://api.zz.test:1/").empty());

    load(signedRequest("GET", api("users/@me/activities.xml"), {}, c, now()));
    const LogEntry withCookie = srv().log().only(get("users/@me/activities.xml"));
    const std::string* sent = withCookie.request.header("Cookie");
    ASSERT_NE(sent, nullptr);
    // The whole header is compared: one name and value, without attributes such as Secure, and no
    // second cookie beside it.
    EXPECT_EQ(*sent, "_of_session=" + cookies[0].value);

    // Deleted (as at logout), it is no longer sent.
    net::CookieStore::shared().deleteCookies("_of_session");
    load(signedRequest("GET", api("users/@me/activities.xml"), {}, c, now()));
    // The path has been requested twice by now and the log is in order of arrival, so the last
    // entry is the request made after the deletion.
    const LogEntry withoutCookie = srv().log().all(get("users/@me/activities.xml")).back();
    EXPECT_EQ(withoutCookie.request.header("Cookie"), nullptr);
}

TEST_F(TestServerEndpoints, RefusalsNameTheirProblem) {
    // Comes before the first refused request, because most of the cases below are meant to fail
    // authentication.
    srv().expectAuthFailures();
    Credentials c = bootstrap("DEVICE-R");
    const std::string path = "users/@me/activities.xml";
    struct Case {
        const char* what;
        net::UrlRequest request;
        const char* problem;
    };
    Credentials wrongSecret = c;
    wrongSecret.tokenSecret = "x";
    // Only the key differs from the default credentials, so this request has no token either.
    // Expecting consumer_key_unknown thus also requires the consumer to be judged before the
    // missing token.
    Credentials unknownKey;
    unknownKey.consumerKey = "nobody";
    // Gets a URL and nothing else, so no OAuth parameter reaches the server. The trailing
    // underscore keeps the name apart from the C++ keyword.
    net::UrlRequest unsigned_;
    unsigned_.url = api(path);
    // One nonce shared by the last two cases; the other signed requests do not pass one.
    const std::string nonce = selftest::freshNonce();
    // The requests are all signed here and sent later in array order. The order matters for the
    // last two: the nonce must be accepted once before its second use can be refused. An empty
    // problem marks the one request that must succeed.
    Case cases[] = {
        {"unsigned", unsigned_, "parameter_absent"},
        {"a wrong token secret", signedRequest("GET", api(path), {}, wrongSecret, now()),
         "signature_invalid"},
        {"an unknown consumer", signedRequest("GET", api(path), {}, unknownKey, now()),
         "consumer_key_unknown"},
        {"no token where one is needed", signedRequest("GET", api(path), {}, Credentials{}, now()),
         "token_rejected"},
        {"a timestamp 700 s early", signedRequest("GET", api(path), {}, c, now() - 700), "timestamp_refused"},
        {"first use of a nonce", signedRequest("GET", api(path), {}, c, now(), nonce), ""},
        {"the nonce again", signedRequest("GET", api(path), {}, c, now(), nonce), "nonce_used"},
    };
    for (Case& k : cases) {
        selftest::Outcome o = load(k.request);
        // Tests the first character, so the empty string selects the branch for an accepted
        // request.
        if (*k.problem) {
            EXPECT_EQ(o.status, 401) << k.what;
            EXPECT_EQ(o.body, std::string("oauth_problem=") + k.problem) << k.what;
        } else {
            EXPECT_EQ(o.status, 200) << k.what;
        }
    }
    // The log holds the verdicts with both base strings for a failure.
    const auto entries = srv().log().all(get(path));
    // Refused requests are logged as well, one entry per case in sending order. The count is
    // asserted first because the entries are then read by index; entry 1 is the wrong token
    // secret.
    ASSERT_EQ(entries.size(), std::size(cases));
    EXPECT_EQ(entries[1].authProblem, "signature_invalid");
    // The expected text stops after the encoded colon, since the port that follows is not fixed in
    // the test.
    EXPECT_NE(entries[1].oauth.explain().find("base string: GET&https%3A%2F%2Fapi.zz.test%3A"),
              std::string::npos);
}

TEST_F(TestServerEndpoints, ThreeLeggedTokenFlowWithExpiryAndRefresh) {
    srv().expectAuthFailures();
    srv().model().shiftClock(0s);
    // Request token, consumer-signed.
    selftest::Outcome o = load(signedRequest("GET", api("oauth/request_token"), {}, Credentials{}, now()));
    ASSERT_EQ(o.status, 200) << o.body;
    // Keeps the default consumer key and secret; only the token and its secret are replaced by
    // those from the reply.
    Credentials request;
    request.token = formValue(o.body, "oauth_token");
    request.tokenSecret = formValue(o.body, "oauth_token_secret");
    // Without a token the remaining steps would say nothing about the flow, so the test ends here.
    ASSERT_FALSE(request.token.empty());

    // Not authorised yet: refused.
    o = load(signedRequest("GET", api("oauth/access_token"), {}, request, now()));
    // The request is signed correctly, so the refusal concerns the token's state: it is known but
    // nobody has approved it.
    EXPECT_EQ(o.body, "oauth_problem=token_rejected");

    // The browser step, then the access token with a session handle.
    EXPECT_EQ(
        load(signedRequest("GET", api("oauth/authorize"), {{"oauth_token", request.token}}, request, now()))
            .status,
        200);
    // The approval is made directly in the model. The same exchange that was refused above then
    // succeeds with the same request token.
    ASSERT_TRUE(srv().model().authorize(request.token, 1));
    o = load(signedRequest("GET", api("oauth/access_token"), {}, request, now()));
    ASSERT_EQ(o.status, 200) << o.body;
    Credentials access;
    access.token = formValue(o.body, "oauth_token");
    access.tokenSecret = formValue(o.body, "oauth_token_secret");
    // Kept apart from the token pair: the handle is no signing secret but is sent as a parameter
    // when the access token is refreshed.
    const std::string handle = formValue(o.body, "oauth_session_handle");
    EXPECT_FALSE(handle.empty());
    // The request token is used up.
    EXPECT_EQ(load(signedRequest("GET", api("oauth/access_token"), {}, request, now())).body,
              "oauth_problem=token_rejected");
    EXPECT_EQ(load(signedRequest("GET", api("users/@me/activities.xml"), {}, access, now())).status, 200);

    // The refresh with the session handle replaces the access token.
    o = load(
        signedRequest("GET", api("oauth/access_token"), {{"oauth_session_handle", handle}}, access, now()));
    ASSERT_EQ(o.status, 200) << o.body;
    // The refresh is signed with the access token that it replaces. Afterwards the old token is
    // refused, so a client must switch to the pair from this reply.
    EXPECT_NE(formValue(o.body, "oauth_token"), access.token);
    EXPECT_EQ(load(signedRequest("GET", api("users/@me/activities.xml"), {}, access, now())).body,
              "oauth_problem=token_rejected");
}

// The same fixture with short-lived access tokens, so that a small shift of the model's clock is
// enough to outlive one.
class TestServerExpiringTokens : public TestServerEndpoints {
protected:
    Options options() override {
        // Starts from default options and not from the parent's, so a setting made in the parent's
        // options() would not reach this fixture.
        Options o;
        o.accessTokenLifetime = 60s;
        return o;
    }
};

TEST_F(TestServerExpiringTokens, AnAccessTokenExpiresWithModelTime) {
    srv().expectAuthFailures();
    Credentials c = bootstrap("DEVICE-E");
    EXPECT_EQ(load(signedRequest("GET", api("users/@me/activities.xml"), {}, c, now())).status, 200);
    // One second more than the 60 s lifetime. The next request takes its timestamp from the
    // shifted clock, so it is current and the refusal is for the token's age, not for the
    // timestamp.
    srv().model().shiftClock(61s);
    EXPECT_EQ(load(signedRequest("GET", api("users/@me/activities.xml"), {}, c, now())).body,
              "oauth_problem=token_expired");
}

// Builds a signed multipart request by hand. The OAuth values travel as ordinary form parts and
// not in a header, and the server must collect them from the body to verify the signature.
TEST_F(TestServerEndpoints, MultipartPostWithABlobVerifiesServerSide) {
    Credentials c = bootstrap("DEVICE-M");
    const std::string blob(1000, '\x01');
    // The key joins the consumer's secret and the token's secret, so the same parts signed for
    // another token would not verify.
    const std::string key = oauth::signingKey(selftest::Credentials{}.consumerSecret, c.tokenSecret);
    // Holds the text parts only. They are what the base string covers; the blob is added to the
    // body later and stays outside it.
    Params text{{"key", "slot 1"},
                {"oauth_consumer_key", c.consumerKey},
                {"oauth_token", c.token},
                {"oauth_signature_method", "HMAC-SHA1"},
                {"oauth_timestamp", std::to_string(now())},
                {"oauth_nonce", selftest::freshNonce()},
                {"oauth_version", "1.0"},
                {"blob_signature", oauth::hmacSha1Base64(key, "1000")}};
    const std::string url = api("users/@me/set_location.xml");
    // The base string is computed before emplace_back adds the result, so the signature does not
    // cover itself. A text part added after this line would make the server compute a different
    // signature.
    text.emplace_back("oauth_signature", oauth::hmacSha1Base64(key, oauth::baseString("POST", url, text)));
    std::string body;
    // Writes one part for each parameter, the signature included. The delimiter is the boundary
    // from the Content-Type header with two dashes in front, and a blank line separates a part's
    // headers from its value.
    for (const auto& [name, value] : text)
        body += "--sadf8as9fha3fpaef8ah\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value + "\r\n";
    // The blob goes last, and the two dashes after the final boundary close the body.
    body +=
        "--sadf8as9fha3fpaef8ah\r\nContent-Disposition: form-data; name=\"blob\"; filename=\"blob.blob\"\r\n"
        "Content-Type: blob\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
        blob + "\r\n--sadf8as9fha3fpaef8ah--";
    net::UrlRequest r;
    r.method = "POST";
    r.url = url;
    r.body = body;
    // The value comes first and the header's name second. The boundary must equal the one written
    // into the body, or the parts cannot be told apart.
    r.setValue("multipart/form-data; boundary=sadf8as9fha3fpaef8ah", "Content-Type");
    EXPECT_EQ(load(r).status, 200);
    LogEntry e = srv().log().only(post("users/@me/set_location.xml"));
    EXPECT_TRUE(e.oauth.ok) << e.oauth.explain();
    // Asserted because the next line dereferences the pointer. The bytes are then compared with
    // the original, so a change to the binary content on the way would show.
    ASSERT_NE(e.part("blob"), nullptr);
    EXPECT_EQ(e.part("blob")->bytes, blob);
    EXPECT_EQ(e.paramValue("key"), "slot 1");
}

TEST_F(TestServerEndpoints, DecorationsChangeTheEndpointsReply) {
    Credentials c = bootstrap("DEVICE-D");
    // Programs a change for a single matching request. The endpoint still makes the reply, and the
    // decorations add a notification, a cookie and a charset to it.
    srv()
        .on(get("users/@me/activities.xml"))
        .times(1)
        .decorate(Decor::serverNotification({.text = "Hi <you>", .detail = "d"}))
        .decorate(Decor::setCookie("test_cookie", "1", "; secure"))
        .decorate(Decor::charset("iso-8859-1"));
    selftest::Outcome o = load(signedRequest("GET", api("users/@me/activities.xml"), {}, c, now()));
    EXPECT_EQ(o.status, 200);
    // The notification sits inside the root element, which is otherwise empty for this player. Its
    // text arrives escaped: "Hi <you>" is sent as "Hi &lt;you&gt;".
    EXPECT_NE(o.body.find("<resources><server_notification><text>Hi &lt;you&gt;</text><detail>d</detail>"
                          "</server_notification></resources>"),
              std::string::npos)
        << o.body;
    EXPECT_NO_THROW(Reply::xml(o.body));
    EXPECT_EQ(*o.response.valueForHTTPHeaderField("Content-Type"), "application/xml; charset=iso-8859-1");
    bool stored = false;
    // The path is arbitrary, since the store is only asked what it holds for this host. The
    // session cookie may be in the list as well, hence the search by name and value.
    for (const net::Cookie& k : net::CookieStore::shared().cookiesForUrl(api("x")))
        stored |= k.name == "test_cookie" && k.value == "1";
    EXPECT_TRUE(stored);
    // Once only: the next reply is the endpoint's own.
    o = load(signedRequest("GET", api("users/@me/activities.xml"), {}, c, now()));
    EXPECT_EQ(o.body.find("server_notification"), std::string::npos);
}

TEST_F(TestServerEndpoints, PutIsEmulatedAsPostWithAMethodParameter) {
    // The rule is stated for PUT although the client sends a POST; the _method parameter in the
    // query is what makes the two match.
    srv().on(put("users/1.xml")).reply(Reply::status(204));
    net::UrlRequest r;
    r.method = "POST";
    r.url = api("users/1.xml?_method=put");
    // The request carries no OAuth parameters, and the programmed reply answers it all the same.
    selftest::Outcome o = load(r);
    EXPECT_EQ(o.status, 204);
    // The log also finds the request as a PUT, while the recorded request keeps the method that
    // was really sent.
    EXPECT_EQ(srv().log().only(put("users/1.xml")).request.method, "POST");
}

TEST_F(TestServerEndpoints, ADevicesAccountsAreListedAndRemovedOneAtATime) {
    const int ann = srv().model().addUser("Ann");
    const int bob = srv().model().addUser("Bob");
    srv().model().deviceAccounts().add("DEVICE-U", ann);
    srv().model().deviceAccounts().add("DEVICE-U", bob);
    srv().model().deviceAccounts().add("DEVICE-U", ann);  // seen again: listed once

    // Sent without a token, because a device asks for its accounts before anyone has logged in.
    selftest::Outcome o =
        load(signedRequest("GET", api("users/for_device.xml"), {{"udid", "DEVICE-U"}}, Credentials{}, now()));
    EXPECT_EQ(o.status, 200);
    // Takes the first name in the reply, so this also fixes the order: Ann was added first and her
    // second sighting does not move her.
    EXPECT_EQ(between(o.body, "<name>", "</name>"), "Ann");
    EXPECT_NE(o.body.find("<name>Bob</name>"), std::string::npos) << o.body;

    struct Case {
        std::string userId, udid;
        int status;
    };
    // The order counts: the first removal takes Ann off the device, so the same request then finds
    // nothing and answers 404. Bob's removal names a device he is not on, so he stays listed.
    for (const Case& c :
         {Case{std::to_string(ann), "DEVICE-U", 200}, Case{std::to_string(ann), "DEVICE-U", 404},
          Case{std::to_string(bob), "OTHER", 404}}) {
        SCOPED_TRACE(c.userId + " " + c.udid);
        o = load(signedRequest("GET", api("users/remove_from_device.xml"),
                               {{"user_id", c.userId}, {"udid", c.udid}}, Credentials{}, now()));
        EXPECT_EQ(o.status, c.status);
    }
    EXPECT_EQ(srv().model().deviceAccounts().usersOf("DEVICE-U"), std::vector<int>{bob});
}

// The first run: a bootstrap of an unknown device makes a new account
// (reported new) and lists it for the device; one naming a user of the
// device logs that user in; an e-mail sign-in binds the device to its
// account; a new name another user has is refused with the server's reason.
TEST_F(TestServerEndpoints, FirstRunAccountsAreMadeChosenSignedIntoAndRenamed) {
    Credentials fresh = bootstrap("DEVICE-F");
    EXPECT_EQ(between(lastBootstrap_, "<logged_in_user_is_new_user>", "</"), "true");
    // atoi gives 0 when the id is missing from the reply, and the comparison with the device's
    // list that follows would then fail.
    const int made = std::atoi(between(lastBootstrap_, "<user><id>", "</id>").c_str());
    EXPECT_EQ(srv().model().deviceAccounts().usersOf("DEVICE-F"), std::vector<int>{made});
    bootstrap("DEVICE-F");
    EXPECT_EQ(between(lastBootstrap_, "<logged_in_user_is_new_user>", "</"), "false");

    const int bob = srv().model().addUser("Bob");
    srv().model().deviceAccounts().add("DEVICE-F", bob);
    // Sent directly and not through bootstrap, because it has to name a user. lastBootstrap_
    // therefore keeps the previous reply.
    selftest::Outcome o =
        load(signedRequest("POST", api("bootstrap.xml"),
                           {{"udid", "DEVICE-F"}, {"user_id", std::to_string(bob)}}, Credentials{}, now()));
    EXPECT_EQ(between(o.body, "<user><id>", "</id>"), std::to_string(bob));

    const int cy = srv().model().addUser("Cy");
    srv().model().account().addEmailLogin("cy@example.org", "s3cret pass", cy);
    struct Login {
        std::string password;
        int status;
    };
    // The wrong password is tried first, so the test also shows that a failed attempt does not
    // block the right one that follows.
    for (const Login& l : {Login{"wrong", 422}, Login{"s3cret pass", 200}}) {
        SCOPED_TRACE(l.password);
        o = load(signedRequest("POST", api("session.xml"),
                               {{"credential[email]", "cy@example.org"},
                                {"credential[password]", l.password},
                                {"udid", "DEVICE-E"},
                                {"credential_type", "http_basic"}},
                               Credentials{}, now()));
        EXPECT_EQ(o.status, l.status) << o.body;
    }
    // The device was never bootstrapped before. It logs Cy in and makes no new account because the
    // accepted sign-in bound the device to him.
    bootstrap("DEVICE-E");
    EXPECT_EQ(between(lastBootstrap_, "<name>", "</name>"), "Cy");

    struct Rename {
        std::string name;
        int status;
        const char* fieldError;  // the refusal's field error, as the client shows it
    };
    // The expected errors are raw XML, so the apostrophe in "can't" appears as &apos;. The
    // accepted name comes last, and its null fieldError skips the search for an error.
    for (const Rename& r : {Rename{"Bob", 422, "<error field=\"name\" reason=\"is already taken\"/>"},
                            Rename{"", 422, "<error field=\"name\" reason=\"can&apos;t be blank\"/>"},
                            Rename{"Dana", 200, nullptr}}) {
        SCOPED_TRACE(r.name);
        // "me" is the account made first: its token still works although the device has been
        // bootstrapped again since.
        o = load(signedRequest("POST", api("users/update_name.xml"), {{"user[name]", r.name}, {"id", "me"}},
                               fresh, now()));
        EXPECT_EQ(o.status, r.status) << o.body;
        if (r.fieldError) {
            EXPECT_NE(o.body.find(r.fieldError), std::string::npos) << o.body;
        }
    }
    // o still holds the reply of the last case, the accepted rename to Dana.
    EXPECT_NE(o.body.find("<name>Dana</name>"), std::string::npos);
    EXPECT_EQ(srv().model().userName(made), "Dana");

    // The game's name is part of the path: %C3%A9 is the UTF-8 form of é and %20 a space, so the
    // page must greet with "Café Run". No orientation is given, and the page comes out as
    // portrait.
    o = load(signedRequest("GET", api("web_views/simple_intro/Caf%C3%A9%20Run"), {}, Credentials{}, now()));
    EXPECT_EQ(o.status, 200);
    EXPECT_NE(o.body.find("<body class=\"portrait\"><h1>Café Run is online!"), std::string::npos) << o.body;
}

// The bootstrap nests the running game's profile (what it offers), and a
// new player's welcome runs once, for a made account only, before the
// player's next request can see it.
TEST_F(TestServerEndpoints, BootstrapCarriesTheGamesProfileAndWelcomesOnlyNewPlayers) {
    // Registered before the bootstrap, because the callback runs while the server makes the
    // account.
    srv().model().onNewPlayer(
        [this](int player) { srv().model().social().receiveInvite(1, player, "Come race with me"); });
    const Credentials first = bootstrap("DEVICE-W");
    const int made = std::atoi(between(lastBootstrap_, "<user><id>", "</id>").c_str());
    EXPECT_EQ(between(lastBootstrap_, "<game_profile_page_info><id>", "</id>"), "1") << lastBootstrap_;
    EXPECT_EQ(between(lastBootstrap_, "<has_challenges>", "</"), "1");
    bootstrap("DEVICE-W");
    // Still one invitation after two bootstraps of the device; a second welcome would have made it
    // two.
    EXPECT_EQ(srv().model().social().invitesOf(made).size(), 1u)
        << "a returning player is not welcomed again";
    const selftest::Outcome invites = load(signedRequest("GET", api("invites.xml"), {}, first, now()));
    EXPECT_NE(invites.body.find("<user_message>Come race with me</user_message>"), std::string::npos)
        << invites.body;
}

// The bootstrap counts what waits for the player, as the badges show it:
// the new player's first one already what the welcome left (a challenge, an
// invitation); the next ones less what he has viewed since.
TEST_F(TestServerEndpoints, BootstrapCountsTheUnviewedChallengesAndInvitations) {
    // Leaves one challenge and one invitation with each new player, so both counts start at 1 and
    // can then be changed separately.
    srv().model().onNewPlayer([this](int player) {
        SocialState::Challenge challenge;
        challenge.definitionId = 1;
        challenge.senderId = 1;
        srv().model().social().sendChallenge(challenge, {player});
        srv().model().social().receiveInvite(1, player, "Come race with me");
    });
    // Gives the challenge count first and the invitation count second, both from the last reply. A
    // bootstrap must come before each call, or the old numbers are read again.
    const auto counts = [this] {
        return std::vector<std::string>{between(lastBootstrap_, "<unviewed_challenges_count>", "</"),
                                        between(lastBootstrap_, "<invites_unread_count>", "</")};
    };
    const Credentials player = bootstrap("DEVICE-C");
    EXPECT_EQ(counts(), (std::vector<std::string>{"1", "1"})) << "the welcome's, in the first answer";

    const int made = std::atoi(between(lastBootstrap_, "<user><id>", "</id>").c_str());
    srv().model().social().receiveInvite(1, made, "And the mountain pass?");
    bootstrap("DEVICE-C");
    // The invitation added after the first login raises only the second count, from 1 to 2.
    EXPECT_EQ(counts(), (std::vector<std::string>{"1", "2"}));

    // Listing the invitations with mark_viewed clears both of them and leaves the challenge count
    // at 1.
    ASSERT_EQ(load(signedRequest("GET", api("invites.xml"), {{"mark_viewed", "true"}}, player, now())).status,
              200);
    bootstrap("DEVICE-C");
    EXPECT_EQ(counts(), (std::vector<std::string>{"1", "0"})) << "the invitations listed";
    // The challenges are marked in the model here and not through a request, which brings the
    // remaining count to 0.
    srv().model().social().markViewed(made);
    bootstrap("DEVICE-C");
    EXPECT_EQ(counts(), (std::vector<std::string>{"0", "0"})) << "the challenges listed";
}

// The bootstrap counts the player's pending friends: those who follow him
// and whom he does not follow back, as the friends list's Pending tab lists
// them.
TEST_F(TestServerEndpoints, BootstrapCountsThePendingFriends) {
    const Credentials player = bootstrap("DEVICE-P");
    const int me = std::atoi(between(lastBootstrap_, "<user><id>", "</id>").c_str());
    // Bootstraps on each call, because the count is only told there. The token in player comes
    // from the first bootstrap and stays usable for the list request at the end.
    const auto pending = [&] {
        bootstrap("DEVICE-P");
        return between(lastBootstrap_, "<pending_friends_count>", "</");
    };
    EXPECT_EQ(pending(), "0");
    const int ann = srv().model().addUser("Ann"), bob = srv().model().addUser("Bob");
    srv().model().social().follow(ann, me);
    srv().model().social().follow(bob, me);
    // Ann and Bob follow the player and he follows neither, so both are pending. Following Bob
    // back then leaves Ann alone.
    EXPECT_EQ(pending(), "2");
    srv().model().social().follow(me, bob);
    EXPECT_EQ(pending(), "1") << "Bob followed back";
    // Asks for the same set through the list: the followers, narrowed to those the player does not
    // follow.
    const selftest::Outcome listed = load(signedRequest(
        "GET", api("users.xml"), {{"scope", "followers"}, {"im-not-following", "1"}}, player, now()));
    ASSERT_EQ(listed.status, 200);
    EXPECT_NE(listed.body.find("<name>Ann</name>"), std::string::npos) << listed.body;
    EXPECT_EQ(listed.body.find("<name>Bob</name>"), std::string::npos)
        << "the tab lists what the count counts";
}

// The bootstrap reports the user's sign-ins: none for a new account, then
// the e-mail sign-in and each linked network once the account has them.
TEST_F(TestServerEndpoints, BootstrapReportsTheUsersCredentials) {
    const auto flags = [this] {
        std::vector<std::string> out;
        for (const char* type : {"http_basic", "fbauth", "twitter"}) {
            // The tag text keeps its closing bracket, so the same string serves for both ends: "<"
            // in front gives the opening tag and "</" the closing one. The flags come out in the
            // order of the types in the loop.
            const std::string tag = std::string("logged_in_user_has_") + type + "_credential>";
            out.push_back(between(lastBootstrap_, "<" + tag, "</" + tag));
        }
        return out;
    };
    bootstrap("DEVICE-K");
    EXPECT_EQ(flags(), (std::vector<std::string>{"false", "false", "false"}));
    const int id = std::atoi(between(lastBootstrap_, "<user><id>", "</id>").c_str());
    // Asserted, since the flags expected below rest on the e-mail login having been accepted.
    ASSERT_TRUE(srv().model().account().secureWithEmail("kay@example.org", "s3cret pass", id));
    srv().model().account().linkCredential(id, "twitter");
    bootstrap("DEVICE-K");
    EXPECT_EQ(flags(), (std::vector<std::string>{"true", "false", "true"}));
}

// The client takes location sharing from the bootstrap: it follows the
// player's "location" setting (seeded on).
TEST_F(TestServerEndpoints, BootstrapReportsLocationSharingAsTheSettingHasIt) {
    const auto sharing = [this] {
        return between(lastBootstrap_, "<logged_in_user_has_share_location_enabled>", "</");
    };
    bootstrap("DEVICE-L");
    EXPECT_EQ(sharing(), "true");
    const int id = std::atoi(between(lastBootstrap_, "<user><id>", "</id>").c_str());
    // Switches the player's setting off in the model; the reply already held does not change, so
    // another bootstrap must follow.
    ASSERT_TRUE(srv().model().account().setSetting(id, "location", true, false));
    bootstrap("DEVICE-L");
    EXPECT_EQ(sharing(), "false");
}

// Social identities: a linked Twitter identity or Fanbase session signs its
// owner in on another device (a wrong one is refused); a post to a linked
// network without its posting rights answers 430 naming the credential,
// and goes through once extended_credentials.xml granted them.
TEST_F(TestServerEndpoints, SocialIdentitiesLinkSignInAndGainPostingRights) {
    Credentials me = bootstrap("DEVICE-S");
    const int id = std::atoi(between(lastBootstrap_, "<user><id>", "</id>").c_str());
    // Fetches an existing session for the default member at the model's time. The optional is
    // asserted before its uid and key are used for the credentials below.
    const std::optional<FanbaseState::Session> fb = srv().model().fanbase().sessionForToken(
        srv().model().fanbase().tokenForDefaultMember(), srv().model().now());
    ASSERT_TRUE(fb);
    // The same parameters are used twice: sent with the player's token they link the identity, and
    // sent to session.xml without a token they sign its owner in.
    const Params twitter{
        {"credential_type", "twitter"}, {"credential[username]", "me_tw"}, {"credential[password]", "pw-1"}};
    const Params fanbase{{"credential_type", "fbauth"},
                         {"credential[fbuid]", std::to_string(fb->uid)},
                         {"credential[session_key]", fb->key}};
    for (const Params& link : {twitter, fanbase})
        EXPECT_EQ(load(signedRequest("POST", api("users_credentials.xml"), link, me, now())).status, 200);
    EXPECT_TRUE(srv().model().account().isCredentialLinked(id, "twitter"));
    EXPECT_TRUE(srv().model().account().isCredentialLinked(id, "fbauth"));

    struct SignIn {
        const char* what;
        Params params;
        int status;
    };
    // Each network is tried once with the linked credentials and once with one value changed, so
    // the refusals come from the password or the session key alone.
    const SignIn signIns[] = {
        {"twitter", twitter, 200},
        {"twitter, wrong password",
         {{"credential_type", "twitter"}, {"credential[username]", "me_tw"}, {"credential[password]", "no"}},
         422},
        {"fanbase", fanbase, 200},
        {"fanbase, unknown key",
         {{"credential_type", "fbauth"},
          {"credential[fbuid]", std::to_string(fb->uid)},
          {"credential[session_key]", "nope"}},
         422},
    };
    for (const SignIn& c : signIns) {
        SCOPED_TRACE(c.what);
        Params p = c.params;
        // Each case gets a device id of its own, so no sign-in can profit from a device that an
        // earlier case bound to the account.
        p.emplace_back("udid", std::string("DEVICE-") + c.what);
        const selftest::Outcome o = load(signedRequest("POST", api("session.xml"), p, Credentials{}, now()));
        EXPECT_EQ(o.status, c.status) << o.body;
        if (c.status == 200) {
            // The first id in the reply must be that of the player who linked the identity; a
            // sign-in that made a new account would give another.
            EXPECT_EQ(between(o.body, "<id>", "</id>"), std::to_string(id));
        }
    }

    // The name networks[] appears twice on purpose, one entry for each network, so the parameters
    // must keep duplicates.
    const Params postBoth{{"msg", "Lap record"}, {"networks[]", "Twitter"}, {"networks[]", "Fbauth"}};
    selftest::Outcome o = load(signedRequest("POST", api("notifications.xml"), postBoth, me, now()));
    EXPECT_EQ(o.status, 430);
    // Both networks are linked but neither may post yet, so the one refusal has to name both
    // credentials.
    EXPECT_NE(o.body.find("<TwitterCredential>"), std::string::npos) << o.body;
    EXPECT_NE(o.body.find("<FbauthCredential>"), std::string::npos) << o.body;
    EXPECT_EQ(
        load(signedRequest("POST", api("extended_credentials.xml"),
                           {{"credential_type", "twitter"}, {"credential[password]", "pw-1"}}, me, now()))
            .status,
        200);
    // Fanbase is granted by sending its linked credentials again with a flag added, while
    // twitter's grant above sends the password.
    Params grant = fanbase;
    grant.emplace_back("credential[has_extended_credentials]", "true");
    EXPECT_EQ(load(signedRequest("POST", api("extended_credentials.xml"), grant, me, now())).status, 200);
    o = load(signedRequest("POST", api("notifications.xml"), postBoth, me, now()));
    EXPECT_EQ(o.status, 200) << o.body;
    // One record in all: the refused attempt left none, and one message to two networks counts
    // once.
    ASSERT_EQ(srv().model().account().socialNotifications().size(), 1u);
    EXPECT_EQ(srv().model().account().socialNotifications()[0].second, "Lap record");
}

// The pages face: a page is answered to a GET signed with a live access
// token, whatever its parameters, and refused unsigned; the hosts the pages
// link to answer with a page naming the link.
TEST_F(TestServerEndpoints, WebPagesAnswerSignedGetsAndTheLinkHostsAnswerEveryGet) {
    const std::string help = "<html><head><title>Help</title></head><body><h1>Help</h1></body></html>";
    srv().putPage("help.iphone", help);
    Credentials c = bootstrap("DEVICE-W");

    selftest::Outcome o = load(signedRequest("GET", api("help.iphone"),
                                             {{"landscape", "0"}, {"orientation", "Portrait"}}, c, now()));
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body, help);
    ASSERT_NE(o.response.valueForHTTPHeaderField("Content-Type"), nullptr);
    EXPECT_EQ(*o.response.valueForHTTPHeaderField("Content-Type"), "text/html; charset=utf-8");
    // Looked up while the signed request is the only one for this page; the unsigned one follows
    // later.
    LogEntry page = srv().log().only(get("help.iphone"));
    EXPECT_TRUE(page.oauth.ok) << page.oauth.explain();
    EXPECT_EQ(page.paramValue("orientation"), "Portrait");

    srv().expectAuthFailures();
    // The query alone does not help: without a signature the reply is 401, and its body must not
    // contain the page's heading.
    o = selftest::loadUrl(api("help.iphone?landscape=0"));
    EXPECT_EQ(o.status, 401);
    EXPECT_EQ(o.body.find("<h1>"), std::string::npos);

    // Both hosts are asked without a signature, although refused requests are possible on the api
    // host at the same moment.
    for (const char* face : {"store", "affiliate"}) {
        o = selftest::loadUrl(srv().url(face, "apps/12?ref=help"));
        EXPECT_EQ(o.status, 200) << face;
        EXPECT_NE(o.body.find(std::string(face) + ".zz.test: /apps/12"), std::string::npos) << o.body;
    }
}

TEST_F(TestServerEndpoints, TheSampleWebPagesAnswerSignedAndTheWebNavigationSiteAnswersEveryGet) {
    Credentials c = bootstrap("DEVICE-P");
    // Pairs a path with a text its page must contain. The help page is listed twice because two of
    // its links are checked.
    const struct {
        const char* path;
        const char* holds;
    } pages[] = {{"help.iphone", "href=\"zaruzudiv:push?Leaderboard\""},
                 {"help.iphone", "href=\"zaruzudiv:push?FeaturedGames\""},
                 {"help/faq.iphone", "<h1>Questions and answers</h1>"},
                 {"client_applications/1/application_descriptions.iphone", "<h1>Varnotrek</h1>"},
                 {"featured_apps_by_dev.iphone", "zaruzudiv:ipurchase?2"}};
    for (const auto& p : pages) {
        selftest::Outcome o = load(signedRequest("GET", api(p.path), {{"landscape", "0"}}, c, now()));
        EXPECT_EQ(o.status, 200) << p.path;
        EXPECT_NE(o.body.find(p.holds), std::string::npos) << p.path << ": " << o.body;
    }
    // Every game the featured page offers, and every other game of the
    // catalogue, has its description page under its own name.
    const std::string featured =
        load(signedRequest("GET", api("featured_apps_by_dev.iphone"), {}, c, now())).body;
    // Goes through the whole catalogue. A game that is not on the featured page skips the link
    // check but must still have its description page.
    for (const GameCatalogue::SampleGame& game : GameCatalogue::sampleGames()) {
        SCOPED_TRACE(game.name);
        const std::string id = game.id;
        const selftest::Outcome o = load(signedRequest(
            "GET", api("client_applications/" + id + "/application_descriptions.iphone"), {}, c, now()));
        EXPECT_EQ(o.status, 200);
        EXPECT_NE(o.body.find("<h1>" + std::string(game.name) + "</h1>"), std::string::npos) << o.body;
        // The closing quote and bracket are part of the search, so that id 1 does not match a link
        // to an id such as 12.
        const size_t link = featured.find("zaruzudiv:ipurchase?" + id + "\">");
        if (link != std::string::npos) {
            // Skips the link's opening to reach its text: 20 characters up to the question mark,
            // the id, and 2 for the quote and bracket. For id "2" the name starts 23 characters
            // after the match.
            EXPECT_EQ(featured.compare(link + 22 + id.size(), std::string(game.name).size(), game.name), 0)
                << featured;
        }
    }
    // The web-navigation site's later pages are followed as plain links.
    selftest::Outcome site = selftest::loadUrl(api("webnav/scores.html"));
    EXPECT_EQ(site.status, 200);
    EXPECT_NE(site.body.find("<meta name=\"of:bar-button\" content=\"Edit\">"), std::string::npos);
    srv().expectAuthFailures();
    EXPECT_EQ(selftest::loadUrl(api("help.iphone")).status, 401) << "the service's own pages stay signed";
}

}  // namespace
}  // namespace testserver
