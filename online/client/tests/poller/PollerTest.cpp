// The poller against the local HTTPS test server on a stepped clock: its
// period, its last-seen ids, one queued poll after a slow reply, the
// discovery notifications and "OFPollingFailed".
#include <string>
#include <vector>

#include "online/client/net/OFPoller.h"
#include "online/client/testing/RecordingFront.h"
#include "online/client/testing/TestRecords.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using clienttesting::RecordingFront;
using kernelnet::NotificationCount;
using kernelnet::Recorder;
using testserver::get;
using testserver::Reply;

// Both the poller and the test server's rules and log use this path, so every count below is of
// requests the poller itself sent.
constexpr const char* kPath = "users/@me/activities.xml";

// A second polled record class: "chat_message".
class ChatMessage : public OFResource {
public:
    static core::Ref<core::Object> create() { return core::Ref<core::Object>(new ChatMessage); }
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "chat_message"; }
    const char* getResourceDiscoveredNotification() const override { return "chat_message_discovered"; }
    // The map can stay empty because these tests look only at ids, and the decoder reads a
    // record's id without going through the data map.
    const OFResourceDataMap& getDataMap() const override {
        static OFResourceDataMap map;
        return map;
    }
};
const OFResourceClass ChatMessage::kClass = {"ChatMessage", &ChatMessage::create};

// An object that can be created but does not derive from OFResource, so a class record built on it
// fails only the poller's type check.
class Plain : public core::Object {};
core::Ref<core::Object> makePlainObject() {
    return core::Ref<core::Object>(new Plain);
}
const OFResourceClass kNotARecord = {"NotARecord", &makePlainObject};

// Returns the text after the first `open` up to the next `close`, or an empty string if `open` is
// absent. For "<t>ab</t>", a moves from 0 to 3, `close` is found at 5, and the 2 characters "ab"
// come back. Without a `close`, the length is huge and substr stops at the end of the text.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    size_t a = text.find(open);
    if (a == std::string::npos) return {};
    a += open.size();
    return text.substr(a, text.find(close, a) - a);
}

// Fixture joining a real provider and poller to the test server, with time moved by hand. A test
// signs in, sets the server's replies, then steps the clock or calls pollNow, and judges the
// outcome by the server's log and the posted notifications.
class PollerNet : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        provider =
            OFProvider::providerWithProductKey(OFSettings::productKey(), OFSettings::productSecret(), front,
                                               std::make_shared<OFFileSecretStore>(tokenStorePath()));
        // The poller is handed plain pointers to the provider and the front, so the fixture holds
        // both for as long as it holds the poller.
        poller = OFPoller::pollerWithProvider(provider.get(), kPath, &front);
        ASSERT_TRUE(poller->registerResourceClass(&ChatMessage::kClass));
    }
    void TearDown() override {
        // The poller goes first, while the provider it was given is still there; the base fixture
        // is torn down last.
        poller = nullptr;
        provider->shutdown();
        provider = nullptr;
        KernelNet::TearDown();
    }

    // Signs in as the bootstrap would, so polls are signed with an access token.
    void signIn() {
        auto r = Recorder::make();
        auto loader =
            provider->getRequestForAction("bootstrap.xml", {}, "POST", r->onSuccess(), r->onFailure());
        loader->loadSynchronously(false);
        ASSERT_TRUE(waitFor(*r));
        ASSERT_EQ(r->successes, 1);
        // The tokens are cut from the reply body, which is readable here because `loader` is still
        // held and the recorder has already seen the request succeed.
        provider->setAccessToken(between(loader->data(), "<access_token>", "</access_token>"),
                                 between(loader->data(), "<access_token_secret>", "</access_token_secret>"));
        ASSERT_TRUE(provider->isAuthenticated());
    }

    // Counts requests the server has logged, which includes one whose reply is still being held
    // back.
    size_t polls() { return srv().log().count(get(kPath)); }
    // Needs at least one logged poll, since back() on an empty list is undefined; call it after
    // waitForPolls.
    testserver::LogEntry lastPoll() { return srv().log().all(get(kPath)).back(); }
    // Steps the clock and runs what is then due; a poll it sends is then on its way.
    void step(double seconds) {
        clock.advance(seconds);
        core::testing::runWhatIsDue();
    }
    // The log alone is not enough, because a request is counted before its reply has been handled.
    // Waiting for the flight to end as well means last-seen ids and notifications are up to date.
    // More than `n` polls also pass, so exact counts are checked separately.
    bool waitForPolls(size_t n) {
        return waitUntil([&] { return polls() >= n && !poller->isPollInFlight(); }, 10);
    }

    core::ManualClock clock;
    RecordingFront front;
    core::Ref<OFProvider> provider;
    core::Ref<OFPoller> poller;
};

TEST_F(PollerNet, CreatedIdleThenPollsEveryPeriodWithTheLastSeenIds) {
    signIn();
    step(120);
    EXPECT_FALSE(poller->isPollInFlight()) << "a new poller polls nothing";
    EXPECT_EQ(polls(), 0u);
    EXPECT_EQ(poller->getPollingFrequency(), 0);

    // With a second class registered, each poll carries one last-seen parameter per class, named
    // after its resource name.
    poller->registerResourceClass(&clienttesting::Score::kClass);
    // The newest matching rule answers: the one-off first answer is added last.
    srv().on(get(kPath)).reply(Reply::xml("<resources/>"));
    // The reply mixes two classes, and its smaller chat id comes after the larger one. The chat id
    // must go from 0 to 12 and stay there at -5, while the score id goes to 7 on its own.
    srv()
        .on(get(kPath))
        .times(1)
        .reply(Reply::xml("<resources><chat_message><id>12</id></chat_message>"
                          "<high_score><id>7</id></high_score><chat_message><id>-5</id></chat_message>"
                          "</resources>"));
    poller->resetToDefaultPollingFrequency();
    EXPECT_EQ(poller->getPollingFrequency(), 30);
    // The two steps, 29.9 and 0.1, add up to the period of 30, so the poll is due at the boundary
    // and not before it.
    step(29.9);
    EXPECT_FALSE(poller->isPollInFlight()) << "not due yet";
    EXPECT_EQ(polls(), 0u);
    step(0.1);
    ASSERT_TRUE(waitForPolls(1));
    auto first = srv().log().only(get(kPath));
    EXPECT_TRUE(first.oauth.ok) << first.oauth.explain();
    EXPECT_EQ(first.paramValue("last_seen_chat_message_id"), "0");
    EXPECT_EQ(first.paramValue("last_seen_high_score_id"), "0");

    step(30);
    ASSERT_TRUE(waitForPolls(2));
    EXPECT_EQ(lastPoll().paramValue("last_seen_chat_message_id"), "12") << "-5 leaves 12";
    EXPECT_EQ(lastPoll().paramValue("last_seen_high_score_id"), "7");

    // One class is forced to 100 and the other is cleared back to 0, which shows that the ids are
    // kept apart. The second poll's reply was empty, so 12 and 7 were still in place until here.
    poller->clearCacheAndForceLastSeenId(100, &ChatMessage::kClass);
    poller->clearCacheForResourceClass(&clienttesting::Score::kClass);
    poller->pollNow();
    ASSERT_TRUE(waitForPolls(3));
    EXPECT_EQ(lastPoll().paramValue("last_seen_chat_message_id"), "100");
    EXPECT_EQ(lastPoll().paramValue("last_seen_high_score_id"), "0");

    poller->changePollingFrequency(0);
    EXPECT_EQ(poller->getPollingFrequency(), 0);
    // Ten of the former periods pass, and the count stays at 3.
    step(300);
    EXPECT_FALSE(poller->isPollInFlight()) << "stopped";
    EXPECT_EQ(polls(), 3u);
}

TEST_F(PollerNet, HeartbeatsDuringASlowReplyQueueExactlyOnePoll) {
    signIn();
    srv().on(get(kPath)).reply(Reply::xml("<resources/>"));
    // Added last, this rule takes the first poll and holds its reply until the gate is released.
    // It applies once, so the next poll gets the empty answer.
    testserver::Gate gate = srv().on(get(kPath)).times(1).hang();
    poller->changePollingFrequency(1);
    step(1);
    // waitForPolls would not return here, because the held poll remains in flight.
    ASSERT_TRUE(waitUntil([&] { return polls() == 1; }, 10));
    EXPECT_TRUE(poller->isPollInFlight());
    for (int i = 0; i < 4; ++i) step(1);  // four heartbeats while the first waits
    EXPECT_EQ(polls(), 1u);
    // With the period stopped, the second poll can come only from the queue and not from another
    // heartbeat. Stopping does not discard the queued poll.
    poller->stopPolling();
    gate.release();
    ASSERT_TRUE(waitForPolls(2));
    // Letting all connections finish gives a wrongly sent third poll the time to reach the log
    // before the count is checked.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(polls(), 2u) << "the queued poll is sent once, at once";
}

TEST_F(PollerNet, NewRecordsArePostedPerClassAndFailuresPostPollingFailed) {
    signIn();
    NotificationCount discovered("chat_message_discovered");
    NotificationCount failed(OFPollerNotificationPollingFailed);
    std::vector<size_t> counts;
    core::Ref<core::Object> token = core::NotificationCenter::defaultCenter().addObserverForName(
        "chat_message_discovered", nullptr, [&](core::Notification* n) {
            // An object that is not a series is recorded as 0, so it fails the comparison with {2}
            // below.
            auto* series = dynamic_cast<OFPaginatedSeries*>(n->object());
            counts.push_back(series ? series->count() : 0);
        });
    // Newest first: records, then none, then a failure.
    srv().on(get(kPath)).times(1).reply(Reply::status(500, ""));
    srv().on(get(kPath)).times(1).reply(Reply::xml("<resources/>"));
    srv()
        .on(get(kPath))
        .times(1)
        .reply(Reply::xml("<resources><chat_message><id>3</id></chat_message>"
                          "<chat_message><id>2</id></chat_message></resources>"));
    // Each round waits for its reply, so the rules are used one per poll: two records, then none,
    // then status 500.
    for (size_t n = 1; n <= 3; ++n) {
        poller->pollNow();
        ASSERT_TRUE(waitForPolls(n));
    }
    EXPECT_EQ(counts, std::vector<size_t>{2}) << "an answer with no records posts nothing";
    EXPECT_EQ(discovered.count, 1);
    EXPECT_EQ(failed.count, 1);
    // Once posted, the records are no longer held as new, so a later poll does not announce them
    // again.
    EXPECT_TRUE(poller->typeForClass(&ChatMessage::kClass)->newResources().empty());
}

TEST_F(PollerNet, WithoutASessionOrForANonRecordClassNothingHappens) {
    // There is no signIn here. Four periods of 5 pass and a direct pollNow follows, yet neither
    // sends a request.
    poller->changePollingFrequency(5);
    step(20);
    poller->pollNow();
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(polls(), 0u);
    EXPECT_FALSE(poller->isPollInFlight());
    core::testing::LogExpectations log;
    log.expect("'NotARecord' must derive from OFResource");
    EXPECT_FALSE(poller->registerResourceClass(&kNotARecord));
    // The refused registration leaves the class registered in SetUp in place, still found by its
    // resource name.
    EXPECT_EQ(poller->getRegisteredResourceClassWithName("chat_message"), &ChatMessage::kClass);
}

}  // namespace
