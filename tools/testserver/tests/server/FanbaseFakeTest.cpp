// The fake social network through the client's URL loading, with bodies and
// signatures built here (OpenSSL's MD5) rather than by the connector: the
// REST checks (signature, standard parameters, live session), scripted
// error_response answers, multipart with and without the closing marker,
// the session proxy, the dialog pages and their modes, the test cookie, the
// string upload's JSON and the locale map.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <strings.h>

#include <algorithm>

#include "platform/net/CookieStore.h"
#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::between;
using selftest::load;

// Used both in the Content-Type header and in the multipart bodies built below. The two must
// agree, because the header is what tells the receiver where one part ends and the next begins.
constexpr const char* kBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";

// Returns the digest as lowercase hex, two characters a byte, so the 16 bytes of an MD5 become 32
// characters.
std::string md5Of(const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    char hex[3];
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        // The zero padding keeps the length fixed: a byte of 10 gives "0a", not "a". The buffer
        // holds the two digits and the terminator.
        std::snprintf(hex, sizeof hex, "%02x", d[i]);
        out += hex;
    }
    return out;
}

// Each test gets the server from Fixture and the client wiring on top of it. The tests drive the
// fake over HTTP and then look into srv().model().fanbase() to see what it recorded.
class FanbaseFake : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The wiring is built from srv(), so the base SetUp has to run first; TearDown undoes the
        // two in the opposite order.
        wiring_ = std::make_unique<selftest::Wiring>(srv());
        // The cookie store is shared by the whole process, so cookies left by an earlier test
        // would otherwise go out with this one's requests.
        net::CookieStore::shared().removeAll();
    }
    void TearDown() override {
        wiring_.reset();
        Fixture::TearDown();
    }

    // A REST call signed with `secret`, standard parameters added.
    selftest::Outcome rest(Params params, const std::string& secret, bool closing = true,
                           const std::string& face = "sn-api") {
        // params is a copy, so a caller can pass the same list again and again without the
        // standard parameters or an old signature piling up in it.
        params.emplace_back("api_key", FanbaseState::kAppKey);
        params.emplace_back("v", "1.0");
        params.emplace_back("format", "XML");
        // The signature covers the parameters in name order without regard to case, so the order
        // in which a test lists them doesn't matter.
        std::sort(params.begin(), params.end(), [](const auto& a, const auto& b) {
            return strcasecmp(a.first.c_str(), b.first.c_str()) < 0;
        });
        // Pairs are joined with no separator and the secret goes last: v=1.0 after method=m gives
        // "method=mv=1.0" followed by the secret. sig is appended only after the text is complete,
        // so it never signs itself.
        std::string text;
        for (const auto& [n, v] : params) text += n + "=" + v;
        params.emplace_back("sig", md5Of(text + secret));
        // The body opens with one delimiter and each part then ends with the next one, so after
        // the loop it ends in "--", the boundary and a line break.
        std::string body = std::string("--") + kBoundary + "\r\n";
        for (const auto& [n, v] : params)
            body += "Content-Disposition: form-data; name=\"" + n + "\"\r\n\r\n" + v + "\r\n--" + kBoundary +
                    "\r\n";
        // Swaps the final line break for "--" and a line break, which turns the last delimiter
        // into the closing marker. With closing false the body just stops after an ordinary
        // delimiter.
        if (closing) body.replace(body.size() - 2, 2, "--\r\n");
        net::UrlRequest r;
        r.url = srv().url(face, "restserver.php");
        r.method = "POST";
        r.body = body;
        r.setValue(std::string("multipart/form-data; boundary=") + kBoundary, "Content-Type");
        r.setValue("FanbaseConnect", "User-Agent");
        return load(r);
    }

    // Trades a fresh token for a session over the REST call itself. This call is signed with the
    // application secret because no session secret exists yet; later calls sign with the s.secret
    // returned here.
    FanbaseState::Session session() {
        const std::string token = srv().model().fanbase().tokenForDefaultMember();
        auto out = rest(
            {{"method", "fanbase.auth.getSession"}, {"auth_token", token}, {"generate_session_secret", "1"}},
            FanbaseState::kAppSecret);
        EXPECT_EQ(out.status, 200) << out.body;
        FanbaseState::Session s;
        s.key = between(out.body, "<session_key>", "</session_key>");
        s.secret = between(out.body, "<secret>", "</secret>");
        s.uid = std::stoull(between(out.body, "<uid>", "</uid>"));
        return s;
    }

    std::unique_ptr<selftest::Wiring> wiring_;
};

TEST_F(FanbaseFake, SignedCallsAreAnsweredAndBadOnesRefusedByCode) {
    const FanbaseState::Session s = session();
    EXPECT_EQ(s.uid, FanbaseState::kUid);
    // The order matters: the variants below change entries by position, [1] being session_key and
    // [2] call_id.
    Params call{{"method", "fanbase.users.getLoggedInUser"},
                {"session_key", s.key},
                {"call_id", "1700000000"},
                {"ss", "1"}};
    auto ok = rest(call, s.secret, false);  // no closing marker: read all the same
    EXPECT_NE(ok.body.find("<users_getLoggedInUser_response>1<"), std::string::npos) << ok.body;
    // Only the signing secret differs here, so the 104 comes from the signature and not from the
    // parameters.
    EXPECT_NE(rest(call, "wrong").body.find("<error_code>104</error_code>"), std::string::npos);
    Params stale = call;
    // Signed correctly with the real secret, yet the key names no live session, which gives 102
    // rather than 104.
    stale[1].second = "sk-unknown";
    EXPECT_NE(rest(stale, s.secret).body.find("<error_code>102</error_code>"), std::string::npos);
    Params noCallId = call;
    // A call_id that is not a number is refused with 100 even though the session and signature are
    // good.
    noCallId[2].second = "soon";
    EXPECT_NE(rest(noCallId, s.secret).body.find("<error_code>100</error_code>"), std::string::npos);

    // The call that follows is valid in every respect, so the error it gets can only be the
    // scripted one.
    srv().model().fanbase().scriptError("fanbase.users.getLoggedInUser", 102, "Session expired");
    auto scripted = rest(call, s.secret);
    EXPECT_NE(scripted.body.find("<error_msg>Session expired</error_msg>"), std::string::npos)
        << scripted.body;
    EXPECT_NE(rest(call, s.secret).body.find("_response>1<"), std::string::npos);  // once only

    // The record holds refused calls too, in order: 0 getSession, 1 the call without a closing
    // marker, 2 the wrong secret, 3 the unknown key, 4 the bad call_id, 5 the scripted error, 6
    // the final success. Adding a call above shifts these indexes.
    const auto calls = srv().model().fanbase().calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_TRUE(calls[0].userAgentOk);
    EXPECT_TRUE(calls[0].closingDelimiter);
    EXPECT_FALSE(calls[1].closingDelimiter);
    EXPECT_EQ(calls[2].errorCode, 104);
    EXPECT_EQ(calls[5].errorCode, 102);
}

TEST_F(FanbaseFake, StringUploadReadsJsonAndRefusesALoneBracket) {
    const FanbaseState::Session s = session();
    // The raw string sends the JSON escapes as they stand, so the server has to decode them: \"
    // becomes a quote and the doubled backslash a single one, as the checks on uploaded() expect.
    Params upload{{"method", "fanbase.intl.uploadNativeStrings"},
                  {"session_key", s.key},
                  {"call_id", "1"},
                  {"ss", "1"},
                  {"native_strings", R"([{"text" : "Say \"hi\"", "description" : "a\\b"}])"}};
    auto ok = rest(upload, s.secret);
    EXPECT_NE(ok.body.find(">1</intl_uploadNativeStrings_response>"), std::string::npos) << ok.body;
    ASSERT_EQ(srv().model().fanbase().uploaded().size(), 1u);
    EXPECT_EQ(srv().model().fanbase().uploaded()[0].text, "Say \"hi\"");
    EXPECT_EQ(srv().model().fanbase().uploaded()[0].description, "a\\b");
    // Position 4 is native_strings. An array that is opened and never closed must give an error
    // code, not an empty upload.
    upload[4].second = "[";
    EXPECT_NE(rest(upload, s.secret).body.find("<error_code>100</error_code>"), std::string::npos);
}

TEST_F(FanbaseFake, TheSessionProxyTurnsATokenIntoASessionOnce) {
    const std::string token = srv().model().fanbase().tokenForDefaultMember();
    auto out = selftest::loadUrl(
        srv().url("api", "fbauth/get_session?auth_token=" + token + "&generate_session_secret=1"));
    EXPECT_EQ(between(out.body, "<uid>", "</uid>"), std::to_string(FanbaseState::kUid)) << out.body;
    EXPECT_FALSE(between(out.body, "<secret>", "</secret>").empty());
    // The same token again: the first request spent it, so the answer is an error_response instead
    // of a second session.
    auto again = selftest::loadUrl(srv().url("api", "fbauth/get_session?auth_token=" + token));
    EXPECT_NE(again.body.find("<error_response>"), std::string::npos);
}

TEST_F(FanbaseFake, TheLoginPageRedirectsOrShowsARealFormEmptyOrFilled) {
    const std::string query = std::string("login.php?fbauth=1&connect_display=touch&api_key=") +
                              FanbaseState::kAppKey + "&next=fbauth%3A%2F%2Fsuccess";
    // Put in the store by hand so that the login requests carry it; the last check of this test
    // depends on it.
    net::CookieStore::shared().setCookie({"sn-www.zz.test", true, "/", false, false, 0, "test_cookie", "1"});
    net::UrlRequest r;
    r.url = srv().url("sn-www", query);
    net::UrlRequest noFollow = r;
    // Loads a request but stops at the redirect, so the 302 and its Location can be examined. The
    // target is an fbauth: address meant for the application, not a page to fetch.
    auto redirect = [&](const net::UrlRequest& req) {
        selftest::Outcome out;
        bool done = false;
        // A local struct cannot capture, so it reaches the lambda's locals through pointers, which
        // must be set before the connection is made.
        struct Refuse : net::UrlConnectionDelegate {
            selftest::Outcome* out;
            bool* done;
            bool connectionShouldFollowRedirect(net::UrlConnection*, const net::UrlRequest&,
                                                const net::UrlResponse&) override {
                return false;
            }
            void connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& resp) override {
                out->response = resp;
                out->status = resp.statusCode;
            }
            void connectionDidReceiveData(net::UrlConnection*, std::string_view d) override {
                out->body += d;
            }
            void connectionDidFinishLoading(net::UrlConnection*) override { *done = true; }
            // A failure also ends the wait. The error itself is dropped, and the caller notices
            // because no 302 was stored.
            void connectionDidFailWithError(net::UrlConnection*, const core::Error&) override {
                *done = true;
            }
        } delegate;
        delegate.out = &out;
        delegate.done = &done;
        auto c = net::UrlConnection::connectionWithRequest(req, &delegate);
        core::RunLoop::main()->runUntil([&] { return done; }, 20);
        // On a timeout the connection is still live while delegate, out and done are about to go
        // out of scope, so it has to be cancelled before returning.
        if (!done) c->cancel();
        return out;
    };
    auto first = redirect(noFollow);
    EXPECT_EQ(first.status, 302);
    const std::string* location = first.response.valueForHTTPHeaderField("Location");
    ASSERT_TRUE(location);
    EXPECT_TRUE(location->starts_with("fbauth://success?auth_token=tok")) << *location;

    // From here the same URL answers 200 with a form instead of redirecting at once; the mode
    // holds until it is set again.
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Form);
    auto page = load(r);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<input type=\"password\" id=\"pass\" name=\"pass\">"), std::string::npos);
    net::UrlRequest submit;
    submit.url = srv().url("sn-www", "login.php");
    submit.method = "POST";
    submit.setValue("application/x-www-form-urlencoded", "Content-Type");
    submit.body = "next=fbauth%3A%2F%2Fsuccess&email=tester%40zz.test&pass=wrong";
    EXPECT_NE(load(submit).body.find("Incorrect e-mail or password."), std::string::npos);
    // The same form with the right password now redirects, hence redirect() here where the refused
    // attempt used load().
    submit.body =
        "next=fbauth%3A%2F%2Fsuccess&email=tester%40zz.test&pass=" + std::string(FanbaseState::kPassword);
    auto accepted = redirect(submit);
    EXPECT_EQ(accepted.status, 302);
    ASSERT_TRUE(accepted.response.valueForHTTPHeaderField("Location"));
    EXPECT_TRUE(
        accepted.response.valueForHTTPHeaderField("Location")->starts_with("fbauth://success?auth_token="));

    // The filled form (testserver-run's) carries the member's e-mail and
    // password in its fields; the plain one leaves them empty.
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::FilledForm);
    page = load(r);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("name=\"email\" value=\"" + std::string(FanbaseState::kEmail) + "\">"),
              std::string::npos)
        << page.body;
    EXPECT_NE(page.body.find("name=\"pass\" value=\"" + std::string(FanbaseState::kPassword) + "\">"),
              std::string::npos);

    // The decoy puts xauth_token ahead of the real parameter. A client that merely searches for
    // "auth_token=" would match inside that name and take "decoy" as its token.
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Decoy);
    auto decoy = redirect(noFollow);
    ASSERT_TRUE(decoy.response.valueForHTTPHeaderField("Location"));
    EXPECT_NE(decoy.response.valueForHTTPHeaderField("Location")->find("?xauth_token=decoy&auth_token=tok"),
              std::string::npos);

    const auto loads = srv().model().fanbase().pageLoads();
    // all_of is true for an empty list, so the size is checked first. The test sends login.php six
    // requests, four GETs and two POSTs.
    ASSERT_GE(loads.size(), 5u);
    EXPECT_TRUE(std::all_of(loads.begin(), loads.end(), [](const auto& l) { return l.testCookie; }));
}

TEST_F(FanbaseFake, PermissionIsGrantedAndTheFeedPostRecorded) {
    const FanbaseState::Session s = session();
    srv().model().fanbase().setPageMode("permission", FanbaseState::PageMode::Form);
    auto form = selftest::loadUrl(
        srv().url("sn-www",
                  "connect/prompt_permission.php?display=touch&api_key=k&"
                  "session_key=" +
                      s.key + "&ext_perm=publish_stream&next=https%3A%2F%2Fsn-www.zz.test%3A" +
                      std::to_string(srv().port()) + "%2Flogin.php&cancel=fbauth%3Acancel"));
    EXPECT_NE(form.body.find(">Allow</button>"), std::string::npos) << form.body;
    net::UrlRequest grant;
    grant.url = srv().url("sn-www", "connect/prompt_permission.php");
    grant.method = "POST";
    grant.setValue("application/x-www-form-urlencoded", "Content-Type");
    // grant=1 stands for pressing Allow. The reply is not examined; what counts is the permission
    // recorded for the session's uid.
    grant.body = "session_key=" + s.key +
                 "&ext_perm=publish_stream&next=fbauth%3Asuccess&cancel=fbauth%3Acancel&grant=1";
    load(grant);
    // Compares the whole set, so an extra permission would fail as well as a missing one.
    EXPECT_EQ(srv().model().fanbase().granted(s.uid), std::set<std::string>{"publish_stream"});

    net::UrlRequest feed;
    feed.url = srv().url("sn-www", "connect/prompt_feed.php?display=touch");
    feed.method = "POST";
    feed.setValue(std::string("multipart/form-data; boundary=") + kBoundary, "Content-Type");
    // Here the delimiter goes before each part, and the closing marker is added after the loop.
    for (const auto& [n, v] :
         {std::pair<std::string, std::string>{"session_key", s.key}, {"attachment", "{\"name\":\"42 Kms\"}"}})
        feed.body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + n +
                     "\"\r\n\r\n" + v + "\r\n";
    feed.body += std::string("--") + kBoundary + "--\r\n";
    load(feed);
    const auto posts = srv().model().fanbase().feedPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].fields.at("attachment"), "{\"name\":\"42 Kms\"}");
    // display=touch was sent in the URL and the rest in the body; the record keeps the two apart.
    EXPECT_EQ(posts[0].query, "display=touch");
}

TEST_F(FanbaseFake, TheLocaleMapIsAPropertyList) {
    auto map = selftest::loadUrl(srv().url("sn-www", "translations/AppleToFbLocales.plist"));
    EXPECT_EQ(map.status, 200);
    // One entry stands for the map. The match is on exact text, so whitespace between these tags
    // would break it.
    EXPECT_NE(map.body.find("<key>fr</key><dict><key>fbtLocale</key><string>fr_FR</string>"),
              std::string::npos);
}

}  // namespace
}  // namespace testserver
