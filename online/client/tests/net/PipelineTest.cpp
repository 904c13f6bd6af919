// The request pipeline against the local HTTPS test server: a service call
// from the provider through the action request to decoded records, the
// front object's reaction to each failing status, refusals, cancelling and
// the login flow.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/client/net/OFActionRequest.h"
#include "online/client/net/OFErrorText.h"
#include "online/client/net/OFService.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/client/testing/RecordingFront.h"
#include "online/client/testing/TestRecords.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "platform/net/testing/NoRoute.h"

namespace {

using clienttesting::RecordingFront;
using clienttesting::Score;
using kernelnet::Recorder;
using testserver::get;
using testserver::Reply;

// Knows a single record type, so any other element in a reply is one the decoder has no class for.
class ScoreService : public OFService {
public:
    static core::Ref<ScoreService> make() { return core::Ref<ScoreService>(new ScoreService); }

protected:
    void populateKnownResources(OFResourceNameMap& map) override {
        map.addResource("high_score", &Score::kClass);
    }
};

class Pipeline : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        // The provider comes before the service, whose init() takes it. Both are given the front
        // by reference, and the token store uses the fixture's own path.
        provider =
            OFProvider::providerWithProductKey(OFSettings::productKey(), OFSettings::productSecret(), front,
                                               std::make_shared<OFFileSecretStore>(tokenStorePath()));
        service = ScoreService::make();
        service->init(*provider, front);
    }
    void TearDown() override {
        // A request still held by a login or credential flow is abandoned first, because
        // abandoning cancels it through the provider. After that the provider can shut down and
        // the references be dropped, before the server fixture goes.
        if (front.kept) front.kept->abandonInLightOfASeriousError();
        front.kept = nullptr;
        provider->shutdown();
        service = nullptr;
        provider = nullptr;
        KernelNet::TearDown();
    }

    // A GET through the service, not needing a session; waits for its outcome.
    core::Ref<OFRequestHandle> call(Recorder& r, int requestType = 0, bool requiringAuthentication = false,
                                    OFNotificationData* notice = nullptr) {
        // With requiringAuthentication set and the front reachable, the login flow would hold the
        // request and the wait below would run out, so such callers first make the front
        // unreachable.
        auto handle = service->performAction("scores.xml", nullptr, "GET", r.onSuccess(), r.onFailure(),
                                             requestType, notice, requiringAuthentication);
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and this
        // function has to return the handle.
        EXPECT_TRUE(handle);
        EXPECT_TRUE(waitFor(r)) << "no outcome";
        return handle;
    }

    // Declared before the provider and the service, which refer to it: members are destroyed in
    // reverse order, so it outlives both.
    RecordingFront front;
    core::Ref<OFProvider> provider;
    core::Ref<ScoreService> service;
};

// The pagination header stands between the two records on purpose: it must neither count as a
// record nor shift the second one's index. Page 1 of 2 then makes isLastPageLoaded() false.
TEST_F(Pipeline, TwoRecordsWithHeaderStatusAndExactlyOneBanner) {
    srv()
        .on(get("scores.xml"))
        .reply(Reply::xml("<resources><high_score><id>1</id><score>10</score></high_score>"
                          "<pagination_header><current_page>1</current_page><total_pages>2</total_pages>"
                          "</pagination_header><high_score><id>2</id></high_score></resources>"))
        .decorate(testserver::Decor::serverNotification({"Welcome back", ""}));
    auto r = Recorder::make();
    call(*r);
    ASSERT_EQ(r->successes, 1) << r->failures;
    auto* series = dynamic_cast<OFPaginatedSeries*>(r->last.get());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2u);
    // Casting to a reference throws on a record of the wrong type, so the test fails there instead
    // of reading through a null pointer.
    EXPECT_EQ(dynamic_cast<Score&>(*series->objectAtIndex(0)).score, "10");
    EXPECT_EQ(dynamic_cast<Score&>(*series->objectAtIndex(1)).resourceId(), "2");
    ASSERT_NE(series->header(), nullptr);
    EXPECT_FALSE(series->header()->isLastPageLoaded());
    EXPECT_EQ(series->httpResponseStatusCode(), 200);
    EXPECT_EQ(front.banners, std::vector<std::string>{"Welcome back"});
    EXPECT_EQ(front.defaultNotices, 1);
    EXPECT_TRUE(front.calls.empty());
    EXPECT_TRUE(provider->pendingRequests().empty());
    // The request carries a valid signature although no session is held.
    EXPECT_TRUE(srv().log().only(get("scores.xml")).oauth.ok);
}

// In a sectioned reply the series holds section descriptions, and the scores sit one level down in
// each section's page. The section without records still counts, hence 2.
TEST_F(Pipeline, SectionedRepliesGiveSections) {
    srv()
        .on(get("scores.xml"))
        .reply(Reply::xml(
            "<resource_sections><resource_section><name>Top</name><resources>"
            "<high_score><id>1</id></high_score></resources></resource_section>"
            "<resource_section><name>Friends</name><resources/></resource_section></resource_sections>"));
    auto r = Recorder::make();
    call(*r);
    ASSERT_EQ(r->successes, 1);
    auto* series = dynamic_cast<OFPaginatedSeries*>(r->last.get());
    ASSERT_TRUE(series && series->count() == 2u);
    auto* top = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->title, "Top");
    EXPECT_EQ(top->page->count(), 1u);
}

TEST_F(Pipeline, EachFailingStatusGivesItsReactionThenTheFailureCallback) {
    // One row per status: calls is the exact list the front must have received, so an empty list
    // means that the front was not called at all.
    struct Case {
        int status;
        bool requiresSession;
        bool errorScreensAllowed;
        int requestType;
        std::vector<std::string> calls;
    };
    const std::string again = std::string("error:") + OFActionRequest::kTryAgainMessage;
    // Something the server does not have is not there when asked again.
    const std::string notThere = std::string("error:") + OFActionRequest::kNotThereMessage;
    // The table shows three influences besides the status. A 401 shows an error only if the
    // request needed a session, a ban on error screens does not hold back the upgrade prompt, and
    // request type 3 silences reactions that type 0 shows.
    const Case cases[] = {
        {426, false, true, 0, {"upgrade"}},
        {426, false, false, 0, {"upgrade"}},  // unhandled, but no connection error to show
        {430, false, true, 0, {"extended:creds"}},
        {450, false, true, 0, {"maintenance"}},
        {401, true, true, 0, {"error:An unknown error has occurred. Please try again."}},
        {401, false, true, 0, {}},
        {403, false, true, 0, {}},
        {406, false, true, 0, {}},
        {422, false, true, 0, {}},  // the caller (a form) lists what to correct
        {404, false, true, 0, {notThere}},
        {410, false, true, 0, {notThere}},
        {400, false, true, 0, {again}},
        {500, false, true, 0, {again}},
        {426, false, true, 3, {}},  // type 3 shows nothing
        {500, false, true, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " type " + std::to_string(c.requestType));
        front.calls.clear();
        front.errorScreensAllowed = c.errorScreensAllowed;
        front.reachable = false;  // a session-needing request goes out at once
        // Every status is sent with the same body, and it surfaces for 430 alone, as
        // "extended:creds". The rule serves one request, so it is used up before the next row adds
        // its own.
        srv().on(get("scores.xml")).times(1).reply(Reply::status(c.status, "creds"));
        if (c.status == 401) srv().expectAuthFailures();
        auto r = Recorder::make();
        call(*r, c.requestType, c.requiresSession);
        EXPECT_EQ(front.calls, c.calls);
        // The failure callback runs once whatever the front did, including the rows where it
        // showed nothing.
        EXPECT_EQ(r->failures, 1);
        EXPECT_EQ(r->successes, 0);
        // A 430 leaves the request held for a retry. It is given up here so that the next row
        // starts with nothing held.
        if (front.kept) front.kept->abandonInLightOfASeriousError();
        front.kept = nullptr;
    }
}

// A connection that fails while no route leads to the server is the machine
// off the network: with the dashboard's hub open the error offers the
// offline button; the same failure with a route is the server's, a plain
// error.
TEST_F(Pipeline, AFailureWithoutANetworkOffersTheOfflineButton) {
    // The error code follows the network alone, while the offline button needs both a missing
    // network and an open hub. The second and third rows each take away one of the two.
    const struct {
        bool networkGone;
        bool hubOpen;
        const char* shown;
        int code;
    } cases[] = {
        {true, true, "offline:", net::kUrlErrorNotConnectedToInternet},
        {true, false, "error:", net::kUrlErrorNotConnectedToInternet},
        {false, true, "error:", net::kUrlErrorNetworkConnectionLost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.networkGone ? "no network" : "network") + (c.hubOpen ? ", hub open" : ""));
        front.calls.clear();
        front.hubOpen = c.hubOpen;
        core::testing::expectLog("Request failed: ");  // the transport's own text
        testserver::Delivery cut;
        // The server closes the connection before sending a status line, so the client sees a
        // transport failure and not an HTTP error.
        cut.cut = testserver::Delivery::Cut::BeforeStatus;
        srv().on(get("scores.xml")).times(1).fault(cut);
        // The network is gone for as long as this object lives. It is created just before the call
        // and reset right after it, so neither the next case nor the teardown runs without a
        // route.
        std::optional<net::testing::NoNetwork> gone;
        if (c.networkGone) gone.emplace();
        auto r = Recorder::make();
        call(*r);
        gone.reset();
        EXPECT_EQ(r->failures, 1);
        ASSERT_EQ(front.calls.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests the prefix that tells
        // the two kinds of error screen apart.
        EXPECT_EQ(front.calls[0].rfind(c.shown, 0), 0u) << front.calls[0];
        EXPECT_NE(front.calls[0].find("[" + std::to_string(c.code) + "]"), std::string::npos)
            << front.calls[0];
        // Reading through the optional relies on both codes in the table being ones that
        // transportFailure() has words for.
        EXPECT_NE(front.calls[0].find(*OFErrorText::transportFailure({net::kUrlErrorDomain, c.code, ""})),
                  std::string::npos)
            << "in words: " << front.calls[0];
    }
}

TEST_F(Pipeline, NothingReachesTheServerBeforeApprovalOrWhileDisabled) {
    // The two passes test one obstacle each: first not approved but enabled, then approved but
    // disabled.
    for (bool disabled : {false, true}) {
        front.approved = disabled;
        front.disabled = disabled;
        auto r = Recorder::make();
        // A refusal is a null handle and nothing more: the failure callback does not run either,
        // so a caller learns of it from the return value alone.
        EXPECT_FALSE(service->getAction("scores.xml", nullptr, r->onSuccess(), r->onFailure(), 0, nullptr));
        ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
        EXPECT_FALSE(r->done());
        EXPECT_TRUE(provider->pendingRequests().empty());
    }
    EXPECT_EQ(srv().log().count(get("scores.xml")), 0u);
}

TEST_F(Pipeline, CancellingSuppressesBothCallbacks) {
    // The delay leaves the request open long enough to be cancelled while it is pending.
    srv().on(get("scores.xml")).delay(std::chrono::milliseconds(400)).reply(Reply::xml("<resources/>"));
    auto r = Recorder::make();
    auto handle = service->performAction("scores.xml", nullptr, "GET", r->onSuccess(), r->onFailure(), 0,
                                         nullptr, false);
    ASSERT_TRUE(handle);
    ASSERT_EQ(provider->pendingRequests().size(), 1u);
    provider->cancelRequest(handle->request().get());
    EXPECT_TRUE(provider->pendingRequests().empty());
    // Here the wait is meant to run out. One second is well past the 400 ms delay, so an answer
    // that still got through would have been noticed.
    EXPECT_FALSE(waitFor(*r, 1.0));
    // The recorder is an object the provider has never seen as a request.
    provider->cancelRequest(r.get());  // not pending: nothing happens
}

TEST_F(Pipeline, ARequestCancelledThroughItsHandleEndsThere) {
    srv().on(get("scores.xml")).delay(std::chrono::milliseconds(200)).reply(Reply::xml("<resources/>"));
    // Before it went out (its dispatch still queued), and while it loads.
    for (const bool sentFirst : {false, true}) {
        SCOPED_TRACE(sentFirst ? "while loading" : "before it went out");
        // The log keeps the requests of the earlier pass, so each pass counts from its own
        // starting point.
        const size_t sent = srv().log().count(get("scores.xml"));
        auto r = Recorder::make();
        auto handle = service->performAction("scores.xml", nullptr, "GET", r->onSuccess(), r->onFailure(), 0,
                                             nullptr, false);
        ASSERT_TRUE(handle);
        if (sentFirst) {
            ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("scores.xml")) > sent; }));
        }
        // In the first pass the run loop has not turned since performAction(), so the dispatch is
        // still queued and the server sees nothing. In the second the request has already arrived,
        // which cancelling cannot undo, so the count rises by one.
        handle->cancel();
        EXPECT_TRUE(provider->pendingRequests().empty());
        ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
        EXPECT_FALSE(r->done());
        EXPECT_EQ(srv().log().count(get("scores.xml")), sent + (sentFirst ? 1 : 0));
    }
}

// A request held by the login flow (it needs a session, none is held and
// the server is reachable) is pending; the flow abandoning it cancels it
// through the provider: it leaves the pending list, nothing is sent and no
// call-back runs.
TEST_F(Pipeline, ARequestTheLoginFlowAbandonsIsCancelled) {
    front.reachable = true;
    auto r = Recorder::make();
    ASSERT_TRUE(service->performAction("scores.xml", nullptr, "GET", r->onSuccess(), r->onFailure(), 0,
                                       nullptr, true));
    ASSERT_TRUE(waitUntil([&] { return front.kept != nullptr; })) << "held by the login flow";
    EXPECT_EQ(front.calls, std::vector<std::string>{"login"});
    ASSERT_EQ(provider->pendingRequests().size(), 1u);
    // A weak reference, so the test itself does not prolong the loader's life. If the loader
    // survived, the callbacks it holds, and whatever they refer to, would survive with it.
    const core::Weak<OAuthAPIRequestLoader> loader(provider->pendingRequests().front().get());
    front.kept->abandonInLightOfASeriousError();
    front.kept = nullptr;
    EXPECT_TRUE(provider->pendingRequests().empty());
    EXPECT_TRUE(loader.expired()) << "nothing keeps the abandoned loader and its delegates";
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(srv().log().count(get("scores.xml")), 0u);
    EXPECT_EQ(r->successes + r->failures, 0);
}

// A request answered 430, its extended-credential flow holding it for the
// retry (front.kept); the retry is answered after `delay`.
class PipelineRetry : public Pipeline {
protected:
    // Sets up two rules for one address: the 430 serves the first request and is then used up, so
    // a retry falls through to the delayed success. On return the recorder already holds one
    // failure, which callers must allow for in their counts.
    void failFirstWith430(Recorder& r, std::chrono::milliseconds delay) {
        front.reachable = false;
        srv().on(get("scores.xml")).delay(delay).reply(Reply::xml("<resources/>"));
        srv().on(get("scores.xml")).times(1).reply(Reply::status(430, "creds"));  // the newest rule first
        call(r);
        ASSERT_EQ(r.failures, 1);
        ASSERT_TRUE(front.kept);
        EXPECT_TRUE(provider->pendingRequests().empty());
    }
};

// The retry is pending again while it loads, then the caller hears success.
TEST_F(PipelineRetry, TheRetryIsPendingUntilAnswered) {
    auto r = Recorder::make();
    failFirstWith430(*r, std::chrono::milliseconds(200));
    front.kept->dispatch();
    // The request left the pending list when the 430 came, and dispatch() has to put it back, or a
    // shutdown or cancel could not find the retry.
    EXPECT_EQ(provider->pendingRequests().size(), 1u);
    // Waits for the success itself, as the recorder already holds an outcome from the 430.
    ASSERT_TRUE(waitUntil([&] { return r->successes == 1; }));
    EXPECT_TRUE(provider->pendingRequests().empty());
}

// The client's shutdown cancels a retry in flight (no call-back reaches a
// front that is gone), and a flow dispatching after the shutdown sends
// nothing.
TEST_F(PipelineRetry, TheShutdownCancelsTheRetryInFlightOrUnsent) {
    // The order matters for the cleanup: the first pass replaces the provider it shut down, while
    // the second leaves its own to TearDown(), which shuts it down again. shutdown() therefore has
    // to bear being called twice.
    for (const bool inFlight : {true, false}) {
        SCOPED_TRACE(inFlight ? "in flight at the shutdown" : "dispatched after the shutdown");
        auto r = Recorder::make();
        failFirstWith430(*r, std::chrono::milliseconds(300));
        // Taken after the 430 was answered, so that what is added from here on is the retry alone.
        const size_t sent = srv().log().count(get("scores.xml"));
        if (inFlight) {
            front.kept->dispatch();
            ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("scores.xml")) > sent; }));
            provider->shutdown();
        } else {
            provider->shutdown();
            // The flow still holds the request after the provider has shut down. Dispatching it
            // now must not bring it back to life.
            front.kept->dispatch();
        }
        EXPECT_TRUE(provider->pendingRequests().empty());
        ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
        EXPECT_EQ(r->successes, 0);
        // Still the one failure from the 430: cancelling the retry is not reported as a second
        // one.
        EXPECT_EQ(r->failures, 1);
        EXPECT_EQ(srv().log().count(get("scores.xml")), sent + (inFlight ? 1 : 0));
        front.kept = nullptr;
        if (inFlight) {  // a client of its own for the next case
            provider = OFProvider::providerWithProductKey(
                OFSettings::productKey(), OFSettings::productSecret(), front,
                std::make_shared<OFFileSecretStore>(tokenStorePath()));
            // The service is pointed at the new provider as well, otherwise its next call would go
            // to the one already shut down.
            service->init(*provider, front);
        }
    }
}

TEST_F(Pipeline, UnauthenticatedAndReachableStartsTheLoginFlowAndSendsNothing) {
    auto r = Recorder::make();
    // getAction() takes no authentication argument and behaves like a call that needs a session.
    // The handle is valid although nothing was sent, because the request waits in the login flow,
    // from where TearDown() abandons it.
    auto handle = service->getAction("scores.xml", nullptr, r->onSuccess(), r->onFailure(), 0, nullptr);
    ASSERT_TRUE(handle);
    EXPECT_EQ(front.calls, std::vector<std::string>{"login"});
    ASSERT_TRUE(front.kept);
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_FALSE(r->done());
    EXPECT_EQ(srv().log().count(get("scores.xml")), 0u);
}

TEST_F(Pipeline, BannerTypesLoadThroughTheBannerAndLogoutTellsTheCollaborators) {
    srv().on(get("scores.xml")).reply(Reply::xml("<resources/>"));
    auto r = Recorder::make();
    // Request type 1 shows its notice while loading. The temporary notice lives until the end of
    // this full expression, and call() waits for the outcome inside it, so the notice lasts as
    // long as the request needs it.
    call(*r, 1, false, OFNotificationData::dataWithText("Submitting", 1).get());
    EXPECT_EQ(r->successes, 1);
    EXPECT_EQ(front.calls, std::vector<std::string>{"banner:Submitting"});
    // Tokens are set directly to obtain a session without going through the login flow.
    provider->setAccessToken("t", "s");
    ASSERT_TRUE(provider->isAuthenticated());
    // Cleared so that the list below holds just what the logout causes. The comparison also fixes
    // the order: social, presence, addons.
    front.calls.clear();
    provider->destroyLocalCredentials();
    EXPECT_FALSE(provider->isAuthenticated());
    EXPECT_EQ(front.calls, (std::vector<std::string>{"social", "presence", "addons"}));
}

TEST_F(Pipeline, BrokenTwoHundredRepliesFailAndOddOnesSucceedPartially) {
    core::testing::LogExpectations log;
    // The replies that are not well-formed write this to the log, so it is announced before the
    // first of them is served.
    log.expect("refused: reply is not well-formed XML");
    struct Case {
        const char* what;
        Reply reply;
        bool succeeds;
        size_t records;
    };
    // The line runs between broken XML and unexpected XML. A cut-off or mismatched document fails
    // the request despite its status 200. An unknown root or an empty body succeeds with no
    // records, and an unknown field or element is skipped while the record around it is kept.
    const Case cases[] = {
        {"cut short", Reply::raw("<resources><high_score><id>1</id>", "application/xml"), false, 0},
        {"not well-formed", Reply::raw("<resources><a></b></resources>", "application/xml"), false, 0},
        {"wrong root", Reply::xml("<other><high_score/></other>"), true, 0},
        {"unknown fields", Reply::xml("<resources><high_score><zz>1</zz></high_score><x/></resources>"), true,
         1},
        {"empty body", Reply::raw("", "application/xml"), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        srv().on(get("scores.xml")).times(1).reply(c.reply);
        auto r = Recorder::make();
        call(*r);
        EXPECT_EQ(r->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(r->failures, c.succeeds ? 0 : 1);
        // The cast gives null when the failure side was handed no series, so the count and the
        // status are checked just for replies that were read.
        if (auto* series = dynamic_cast<OFPaginatedSeries*>(r->last.get())) {
            EXPECT_EQ(series->count(), c.records);
            EXPECT_EQ(series->httpResponseStatusCode(), 200);
        }
        // A reply that cannot be read reaches the caller's failure callback alone; the front shows
        // no error screen for it, unlike for a failing status.
        EXPECT_TRUE(front.calls.empty());
    }
}

}  // namespace
