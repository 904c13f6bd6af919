// Signed requests, the token flow and the loader's outcomes against the
// local HTTPS test server, whose own code verifies every signature.
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/PropertyList.h"
#include "platform/core/ReadFile.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace kernelnet {
namespace {

using P = OAuthURLRequestParameter;
using testserver::get;
using testserver::post;
using testserver::Reply;

// Returns the text between the first `open` and the next `close` after it. For "<a>x</a>" with
// "<a>" and "</a>", `open` is at 0, `a` becomes 3, `close` is at 4, and substr(3, 1) gives "x".
// Without `open` the result is empty. Without `close`, npos minus `a` is a huge count that substr
// clamps, so the rest of the text comes back.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    size_t a = text.find(open);
    if (a == std::string::npos) return {};
    a += open.size();
    return text.substr(a, text.find(close, a) - a);
}

// The three requests build on each other: the bootstrap reply supplies the access token that signs
// the GET and the upload. The early checks are therefore ASSERTs, since nothing after them means
// much without a token.
TEST_F(KernelNet, SignedGetFormPostAndMultipartPostVerifyServerSide) {
    // The bootstrap: a form POST signed with the consumer key alone.
    auto boot = Recorder::make();
    auto loader = perform("bootstrap.xml",
                          {P::text("udid", "DEVICE 1"), P::text("[user_stats]total_game_sessions", "3")},
                          "POST", *boot);
    ASSERT_EQ(boot->successes, 1) << loader->statusCode() << " " << loader->data();
    auto entry = srv().log().only(post("bootstrap.xml"));
    EXPECT_TRUE(entry.oauth.ok) << entry.oauth.explain();
    EXPECT_EQ(entry.paramValue("udid"), "DEVICE 1");
    EXPECT_EQ(entry.paramValue("info_client_zaruzudiv_version"), "12102010");
    api().setAccessToken(between(loader->data(), "<access_token>", "</access_token>"),
                         between(loader->data(), "<access_token_secret>", "</access_token_secret>"));
    ASSERT_TRUE(api().isAuthenticated());

    // A GET signed with the access token.
    auto poll = Recorder::make();
    // The value mixes characters that must be percent-encoded (space and &) with ~, which OAuth
    // leaves as it is. If the client encoded the query differently from the string it signs, the
    // server's check would fail.
    perform("users/@me/activities.xml", {P::text("last_seen_x_id", "0 & ~")}, "GET", *poll);
    EXPECT_EQ(poll->successes, 1);
    entry = srv().log().only(get("users/@me/activities.xml"));
    EXPECT_TRUE(entry.oauth.ok) << entry.oauth.explain();
    EXPECT_EQ(entry.paramValue("last_seen_x_id"), "0 & ~");
    EXPECT_EQ(entry.paramValue("oauth_token"), *api().getAccessToken());

    // A multipart POST with a 1,000-byte blob, signed through its length.
    srv().on(post("blobs.xml")).reply(Reply::xml("<resources/>"));
    std::string blob(1000, '\0');
    // 7 shares no factor with 256, so the first 256 bytes take each possible value once, among
    // them NUL, CR and LF; i = 37 gives 259, stored as 3. A part cut at a zero or a line break
    // would show up in the byte comparison below.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
    auto upload = Recorder::make();
    perform("blobs.xml", {P::text("name", "save"), P::binaryParameter("blob", blob, "blob")}, "POST",
            *upload);
    EXPECT_EQ(upload->successes, 1);
    entry = srv().log().only(post("blobs.xml"));
    EXPECT_TRUE(entry.oauth.ok) << entry.oauth.explain();
    ASSERT_NE(entry.part("blob"), nullptr);
    EXPECT_EQ(entry.part("blob")->bytes, blob);
    EXPECT_NE(entry.param("blob_signature"), nullptr);
}

TEST_F(KernelNet, TheTokenMovesFromNoneToRequestToAccessAndSurvivesARestart) {
    // Both counters exist before the first load, so each count covers the whole flow, and a count
    // of 1 also rules out a repeated notification.
    NotificationCount requestTokens(OAuthNotificationRequestTokenReceived),
        accessTokens(OAuthNotificationAccessTokenReceived);
    auto loader = api().createLoaderForRequestToken();
    auto r = Recorder::make();
    loader->setOnSuccess(r->onSuccess());
    loader->setOnFailure(r->onFailure());
    // With false the call only starts the load and returns whether it could; the outcome arrives
    // through the callbacks while waitFor waits.
    ASSERT_TRUE(loader->loadSynchronously(false));
    ASSERT_TRUE(waitFor(*r));
    ASSERT_EQ(r->successes, 1) << loader->data();
    EXPECT_EQ(requestTokens.count, 1);
    // Kept as a copy, because the client drops its request token once the access token arrives, as
    // checked further down.
    const std::optional<std::string> requestToken = api().getRequestToken();
    ASSERT_TRUE(requestToken);
    EXPECT_FALSE(api().isAuthenticated());

    // The user authorises it (the browser's step), then the access token.
    ASSERT_TRUE(srv().model().authorize(*requestToken, 1));
    loader = api().createLoaderForAccessToken();
    // A fresh recorder per load: the old one already holds a success, so its count would reach 2
    // and hide which load succeeded.
    r = Recorder::make();
    loader->setOnSuccess(r->onSuccess());
    loader->setOnFailure(r->onFailure());
    loader->loadSynchronously(false);
    ASSERT_TRUE(waitFor(*r));
    ASSERT_EQ(r->successes, 1) << loader->data();
    EXPECT_EQ(accessTokens.count, 1);
    EXPECT_FALSE(api().getRequestToken());
    const std::optional<std::string> accessToken = api().getAccessToken();
    ASSERT_TRUE(accessToken);
    // Covers both steps at once: the wildcard matches the request-token and the access-token
    // calls.
    for (const auto& e : srv().log().all(get("oauth/*"))) EXPECT_TRUE(e.oauth.ok) << e.oauth.explain();

    // The store is the owner's alone, and holds no request token any more.
    struct stat info {};
    ASSERT_EQ(stat(tokenStorePath().c_str(), &info), 0);
    // The mask drops the file-type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string stored = *core::readFile(tokenStorePath());
    EXPECT_EQ(stored.find("oauth_token_request"), std::string::npos);

    // A restart reads the access token back and signs with it.
    m_api = nullptr;
    // The old client is let go first. With this assignment alone, launch() would build the new
    // client while m_api still held the old one, and the two would overlap on one token store.
    m_api = launch();
    EXPECT_TRUE(api().isAuthenticated());
    EXPECT_EQ(api().getAccessToken(), accessToken);
    auto poll = Recorder::make();
    perform("users/@me/activities.xml", {}, "GET", *poll);
    EXPECT_EQ(poll->successes, 1);

    // Another product key wipes every stored token.
    m_api = nullptr;
    m_api = launch("AnotherProductKey0000");
    EXPECT_FALSE(api().isAuthenticated());
    m_api = nullptr;
    // Going back to the first product key does not bring the tokens back: they were removed, not
    // just hidden from the other key.
    m_api = launch();
    EXPECT_FALSE(api().isAuthenticated());
}

// Fixture whose server hands out access tokens that last 3600 seconds, which is what makes the
// client keep an expiry and start a refresh timer. It also gives the client's user defaults a
// folder of their own, so an expiry kept by one test cannot reach another.
class KernelNetExpiring : public KernelNet {
protected:
    testserver::Options options() override {
        testserver::Options o = KernelNet::options();
        o.accessTokenLifetime = std::chrono::seconds(3600);
        return o;
    }
    // The expiry the client keeps in its user defaults, this test's own.
    void SetUp() override {
        KernelNet::SetUp();
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        // Must follow setenv: the standard defaults are dropped here so that their next use goes
        // to the new config folder instead of keeping values from the old one.
        core::UserDefaults::resetStandard();
    }
    void TearDown() override {
        core::UserDefaults::resetStandard();
        unsetenv("XDG_CONFIG_HOME");
        KernelNet::TearDown();
    }
    // Seconds from now to the kept expiry.
    static double keptExpiryFromNow() {
        // The default holds seconds since 2001, so the reference date is added to reach Unix time
        // before the current time is taken off. An expiry an hour ahead gives about 3600, one that
        // is due gives about 0. std::time is the real clock, so advancing a ManualClock does not
        // move this result.
        const double since2001 = core::UserDefaults::standard().doubleForKey(OAuthAPI::kExpiryDateDefault);
        return since2001 + core::kPropertyListReferenceDate - static_cast<double>(std::time(nullptr));
    }
};

TEST_F(KernelNetExpiring, AnExpiryStartsOneRefreshTimerThatRefreshesTheToken) {
    // Installed before any token is fetched, so the refresh timer is created on this clock and an
    // hour can pass without waiting.
    core::ManualClock clock;
    NotificationCount refreshed(OAuthNotificationAccessTokenRefreshed);
    auto loader = api().createLoaderForRequestToken();
    auto r = Recorder::make();
    loader->setOnSuccess(r->onSuccess());
    loader->loadSynchronously(false);
    ASSERT_TRUE(waitFor(*r));
    ASSERT_TRUE(srv().model().authorize(*api().getRequestToken(), 1));
    // A request token alone starts no timer; only the access token brings a lifetime.
    EXPECT_EQ(api().refreshTimer(), nullptr);
    loader = api().createLoaderForAccessToken();
    r = Recorder::make();
    loader->setOnSuccess(r->onSuccess());
    loader->loadSynchronously(false);
    ASSERT_TRUE(waitFor(*r));
    ASSERT_TRUE(api().isAuthenticated()) << loader->data();
    core::Timer* timer = api().refreshTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->repeats());
    // The tolerance of 5 allows for real seconds passing between the grant and this check.
    EXPECT_NEAR(keptExpiryFromNow(), 3600, 5) << "in the user defaults, counted from 2001";
    const std::string first = *api().getAccessToken();

    // A later access token does not start a second timer; given without a
    // lifetime, it expires now.
    api().setAccessToken(first, *api().credentials()->accessTokenSecret());
    EXPECT_EQ(api().refreshTimer(), timer);
    EXPECT_NEAR(keptExpiryFromNow(), 0, 5);

    // The timer still counts from the first token: although the kept expiry now says "now", 3599
    // seconds bring no refresh and the log holds just the original exchange. The one second added
    // afterwards completes 3600 and sets the refresh off.
    clock.advance(3599);
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());  // due timers run; none starts a refresh
    EXPECT_EQ(srv().log().count(get("oauth/access_token")), 1u);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return refreshed.count == 1; }));
    // The exchange and the refresh share one path, so the newest log entry is the refresh.
    auto refresh = srv().log().all(get("oauth/access_token")).back();
    EXPECT_TRUE(refresh.oauth.ok) << refresh.oauth.explain();
    EXPECT_NE(refresh.param("oauth_session_handle"), nullptr);
    EXPECT_NE(*api().getAccessToken(), first);
    EXPECT_EQ(api().refreshTimer(), timer);
}

TEST_F(KernelNet, StatusesChooseTheCallbackAndTheErrorNotification) {
    // `notifications` is the number of error notifications expected for the reply. It is separate
    // from the callback: a 403 calls the failure callback but posts none, while an OAuth problem
    // posts two for a single failure.
    struct Case {
        testserver::Reply reply;
        bool success;
        int notifications;
    } cases[] = {
        {Reply::status(403), false, 0},
        {Reply::status(404), false, 1},
        {Reply::status(500), false, 1},
        {Reply::text(""), true, 0},
        {Reply::redirect(302, "https://api.zz.test/elsewhere.xml"), false, 1},  // not followed
        {Reply::oauthProblem("token_rejected"), false, 2},                      // the problem and the 401
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own path, status0.xml, status1.xml and so on, so a reply set up for
        // one case cannot answer another.
        const std::string path = "status" + std::to_string(n++) + ".xml";
        srv().on(get(path)).reply(c.reply);
        // Declared inside the loop so that the count starts at zero for each case.
        NotificationCount errors(OAuthNotificationErrorHasOccurred);
        auto r = Recorder::make();
        auto loader = perform(path, {}, "GET", *r);
        EXPECT_EQ(r->successes, c.success ? 1 : 0) << path;
        EXPECT_EQ(r->failures, c.success ? 0 : 1) << path;
        EXPECT_EQ(r->lastAddress, loader.get()) << "the loader itself is the result";
        EXPECT_EQ(errors.count, c.notifications) << path << " " << c.reply.statusCode;
        if (c.success) {
            EXPECT_TRUE(loader->data().empty());
        }
    }
}

// A failed request reaches a call-back bridge as one normalised failure:
// the status and a line saying it, or the connection's error.
TEST_F(KernelNet, ACallbackBridgeHearsTheStatusOrTheConnectionError) {
    srv().on(get("gone.xml")).reply(Reply::status(404));
    std::vector<OFFailure> failures;
    auto bridge =
        OFCallbackBridge<core::Object>::make([](core::Object*) { ADD_FAILURE() << "not a success"; },
                                             [&](const OFFailure& failure) { failures.push_back(failure); });
    api().performMethod("gone.xml", serverUrl(), {}, "GET", bridge->onSuccess(), bridge->onFailure());
    ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures[0].statusCode, 404);
    EXPECT_EQ(failures[0].message, "HTTP 404");
    EXPECT_FALSE(failures[0].connectionError);

    srv().on(get("cut.xml")).fault(testserver::Fault::resetBeforeStatus());
    // A bridge may be given no success handler. Its failures go into the same vector as before,
    // hence the wait for a size of 2 and the checks on index 1.
    auto cut = OFCallbackBridge<core::Object>::make(
        nullptr, [&](const OFFailure& failure) { failures.push_back(failure); });
    api().performMethod("cut.xml", serverUrl(), {}, "GET", cut->onSuccess(), cut->onFailure());
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 2; }));
    // The connection is reset before a status line arrives, so there is no HTTP status to report
    // and the connection's error supplies the message.
    EXPECT_EQ(failures[1].statusCode, 0);
    ASSERT_TRUE(failures[1].connectionError);
    EXPECT_EQ(failures[1].message, failures[1].connectionError->message);
    EXPECT_FALSE(failures[1].message.empty());
}

// A signed reply has a cap that fits XML (one byte more fails it) and a
// total time: a reply that trickles in, each byte restarting the idle
// time-out, still fails once the request's time-out has passed since it
// started (the run loop's clock).
TEST_F(KernelNet, ASignedReplyIsCappedAndBoundedInTotalTime) {
    // The two tags take 3 + 4 = 7 characters, so the body is exactly `size` bytes long: 2000 means
    // 1993 spaces. `size` must be at least 7, or the unsigned subtraction wraps round and the
    // string cannot be built.
    auto padded = [](size_t size) { return "<r>" + std::string(size - 7, ' ') + "</r>"; };
    srv().on(get("fits.xml")).reply(Reply::xml(padded(kOAuthReplyMaxBytes)));
    srv().on(get("over.xml")).reply(Reply::xml(padded(kOAuthReplyMaxBytes + 1)));
    auto fits = Recorder::make();
    perform("fits.xml", {}, "GET", *fits);
    EXPECT_EQ(fits->successes, 1);
    auto over = Recorder::make();
    perform("over.xml", {}, "GET", *over);
    ASSERT_EQ(over->failures, 1);
    ASSERT_TRUE(over->lastError);
    EXPECT_EQ(over->lastError->code, net::kUrlErrorBodyTooLarge);

    // From here time moves only through advance(), so the time-outs depend on the steps below and
    // not on how fast the test runs.
    core::ManualClock clock(1000);
    // One byte every 5 ms makes 2000 bytes last about 10 real seconds, long enough for the reply
    // to be still arriving through all the steps below.
    srv()
        .on(get("drip.xml"))
        .reply(Reply::xml(padded(2000)))
        .fault(testserver::Fault::trickle(1, std::chrono::milliseconds(5)));
    auto drip = Recorder::make();
    auto loader =
        api().performMethod("drip.xml", serverUrl(), {}, "GET", drip->onSuccess(), drip->onFailure());
    // Waits until the body has grown past its size at the call. It also returns once the request
    // has ended, so an early failure shows up in the checks instead of using up the wait.
    auto nextBytes = [&] {
        const size_t before = loader->data().size();
        return waitUntil([&] { return drip->done() || loader->data().size() > before; });
    };
    // Four quarters make the whole time-out: the loop spends three, and the request must still be
    // alive then. The last advance reaches the full time, although bytes came in between all the
    // steps.
    const double step = kOAuthRequestTimeout / 4;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(nextBytes());
        clock.advance(step);  // less than the idle time-out since the last byte
    }
    ASSERT_TRUE(nextBytes());
    EXPECT_FALSE(drip->done()) << "bytes still arriving";
    clock.advance(step);
    ASSERT_TRUE(waitFor(*drip));
    ASSERT_EQ(drip->failures, 1);
    ASSERT_TRUE(drip->lastError);
    EXPECT_EQ(drip->lastError->code, net::kUrlErrorTimedOut);
}

TEST_F(KernelNet, ACancelledLoaderCallsNothing) {
    testserver::Gate gate = srv().on(get("slow.xml")).hang();
    auto r = Recorder::make();
    auto loader = api().performMethod("slow.xml", serverUrl(), {}, "GET", r->onSuccess(), r->onFailure());
    // Once the request is in the server's log it is truly under way, so the cancel hits a load
    // that is waiting for its reply and not one still to be sent.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("slow.xml")) == 1; }));
    loader->cancel();
    EXPECT_EQ(net::UrlConnection::loadingOnThisThread(), 0u) << "the connection went with the cancel";
    gate.release();
    // With the gate open the server may answer. Running the loop until it is idle gives a late
    // reply its chance to reach a callback before the recorder is checked.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_FALSE(r->done());
    EXPECT_FALSE(loader->isLoading());
}

TEST_F(KernelNet, ALoadThatCannotStartFailsInsteadOfWaitingForever) {
    struct Case {
        OAuthCredentialConcreteStore::Credentials credentials;
        int scheme;
        const char* why;
    } cases[] = {
        {{{kOAuthCredentialConsumerSecret, "s"}}, 1, "no consumer key"},
        {{{kOAuthCredentialConsumerKey, "k"}},
         2,
         ""},  // RSA-SHA1 refused: stays HMAC-SHA1, server refuses the key
    };
    // The expected lines are registered before any of the calls that log them.
    core::testing::LogExpectations log;
    log.expect("not sent: Unable to load without valid credentials");
    log.expect("not sent: Unable to load, credentials contain no consumer key");
    log.expect("RSA-SHA1 signatures are not supported");
    log.expect("no method was given");
    // A loader without credentials.
    auto bare = OAuthAPIRequestLoader::loaderWithURL(serverUrl() + "x.xml");
    auto r = Recorder::make();
    bare->setOnFailure(r->onFailure());
    // False means the load never started. The failure callback has already run by the time the
    // call returns, so the count is checked without waiting.
    EXPECT_FALSE(bare->loadSynchronously(false));
    EXPECT_EQ(r->failures, 1);
    EXPECT_EQ(bare->errorMessage(), "Unable to load without valid credentials");

    auto store = OAuthCredentialConcreteStore::storeWithCredentials(cases[0].credentials);
    auto keyless = OAuthAPIRequestLoader::loaderWithURL(serverUrl() + "x.xml");
    // The loader is handed a raw pointer; `store` stays in scope until the end of the test and so
    // covers the whole load.
    keyless->setCredentials(store.get());
    r = Recorder::make();
    keyless->setOnFailure(r->onFailure());
    EXPECT_FALSE(keyless->loadSynchronously(false));
    EXPECT_EQ(r->failures, 1);
    EXPECT_NE(keyless->errorMessage().find(cases[0].why), std::string::npos);

    // RSA-SHA1 is refused and the client keeps signing with HMAC-SHA1.
    EXPECT_FALSE(api().setSignatureScheme(2));
    EXPECT_EQ(api().credentials()->signatureMethod(), "HMAC-SHA1");

    // No method on a bare URL: no loader, the failure callback runs.
    r = Recorder::make();
    // The caller learns of the refusal twice: by the null loader and by the failure callback,
    // which runs before the call returns.
    EXPECT_EQ(
        api().performMethod(std::nullopt, "https://api.zz.test:1", {}, "GET", r->onSuccess(), r->onFailure()),
        nullptr);
    EXPECT_EQ(r->failures, 1);
}

TEST_F(KernelNet, ASynchronousLoadAnswersTheBodyWithoutCallbacks) {
    srv().on(get("data.xml")).reply(Reply::raw("caf\xE9", "text/plain; charset=ISO-8859-1"));
    NotificationCount errors(OAuthNotificationErrorHasOccurred);
    // Both delegates are empty: with a synchronous load the caller reads the outcome from the
    // loader itself.
    auto loader = api().createLoaderForMethod("data.xml", serverUrl(), {}, "GET", OFDelegate(), OFDelegate());
    // With true the call blocks until the reply is in, so status and body can be read on the next
    // lines.
    ASSERT_TRUE(loader->loadSynchronously(true));
    EXPECT_EQ(loader->statusCode(), 200);
    EXPECT_EQ(loader->data(), "caf\xE9");
    // In ISO-8859-1 the byte E9 is é, which UTF-8 writes as C3 A9. data() keeps the bytes as
    // received; responseString() alone converts them.
    EXPECT_EQ(loader->responseString(), "caf\xC3\xA9");  // decoded from the named character set
    // A body put in place of the received one is read as the reply.
    loader->forceSetData("na\xEFve");
    EXPECT_EQ(loader->data(), "na\xEFve");
    // The character set of the real reply still applies to the replaced body: EF is ï, converted
    // to C3 AF.
    EXPECT_EQ(loader->responseString(), "na\xC3\xAFve");
    // This sends a request of its own, so it answers the server's bytes, undecoded, and not the
    // body forced into the other loader.
    std::optional<std::string> data = api().dataForURL(serverUrl(), "data.xml", {});
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, "caf\xE9");
    EXPECT_EQ(errors.count, 0);
}

}  // namespace
}  // namespace kernelnet
