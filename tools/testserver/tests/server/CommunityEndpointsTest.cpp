// The endpoints behind the forums and the chat rooms, over HTTPS with the
// client's URL loading: the forum list ends with the chat entry, threads
// carry their sticky, locked and subscribed flags for the caller, a locked
// thread takes no reply; a full room refuses a join; a chat line goes to
// the room joined last and comes back through the poll, only past the last
// line seen; received invites are listed then marked viewed, an ignored
// one is gone (a second ignore is refused), an invite's web page carries
// the ignore link, and a sent invite needs its definition and a receiver;
// a conversation pages from its newest post, its poll answers
// only the posts after the last one seen, and a deleted conversation leaves
// the caller's subscriptions; messages are dated by the server's clock, the
// seeded ones days before it started.
#include <gtest/gtest.h>

#include <regex>

#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::Credentials;
using selftest::elementTextsOf;
using selftest::load;
using selftest::signedRequest;

// Each test acts as one signed-in player, Ann: send() signs with her token and goes through HTTPS.
// The other side of a story, such as Bo's posts or a line said in another room, is written
// straight into the server's model, so it needs no second set of credentials.
class TestServerCommunity : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The wiring reads the server's certificate, ports and host names, so the base SetUp must
        // come first.
        wiring_ = std::make_unique<selftest::Wiring>(srv());
        ann_ = srv().model().addUser("Ann");
        // The secret is looked up by the token, so the token has to be granted first. The consumer
        // key and secret are already filled in from the seeded game by Credentials' defaults.
        me_.token = srv().model().grantAccessToken(ann_);
        me_.tokenSecret = srv().model().tokenSecret(me_.token);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the client drops its trust and name mappings
        // before the fixture is taken down.
        wiring_.reset();
        Fixture::TearDown();
    }
    // Signs at the model's time rather than the machine's, so the timestamp stays in step with a
    // server whose clock is pinned or shifted. Each call draws a fresh nonce, which lets a test
    // repeat a request word for word. Parameters travel in the body for POST and in the query for
    // GET and PUT.
    selftest::Outcome send(const char* method, const std::string& path, const Params& params = {}) {
        return load(signedRequest(method, srv().url("api", path), params, me_, srv().model().now()));
    }

    // Held by pointer because it can only be built once the server runs, and must be droppable in
    // TearDown before the fixture's own.
    std::unique_ptr<selftest::Wiring> wiring_;
    int ann_ = 0;
    Credentials me_;
};

TEST_F(TestServerCommunity, ForumsListTheChatEntryAndThreadsCarryTheirFlagsForTheCaller) {
    selftest::Outcome topics = send("GET", "client_applications/1/forums.xml");
    ASSERT_EQ(topics.status, 200);
    EXPECT_NE(topics.body.find("<topic><name>Chat Rooms</name></topic>"), std::string::npos)
        << "the chat entry has no id";

    // Only discussion 10 is subscribed to, so the flags below must differ between the two threads:
    // a flag that ignored the caller or the thread would show the same value twice.
    ASSERT_EQ(send("POST", "discussions/10/subscribe.xml", {{"topic_id", "1"}}).status, 200);
    selftest::Outcome threads = send("GET", "topics/1/discussions.xml", {{"page", "1"}});
    ASSERT_EQ(threads.status, 200);
    // The four lists are parallel, one entry a thread: Welcome is sticky, open and subscribed,
    // while Rules is not sticky, locked and not subscribed.
    EXPECT_EQ(elementTextsOf(threads.body, "subject"), (std::vector<std::string>{"Welcome", "Rules"}));
    EXPECT_EQ(elementTextsOf(threads.body, "sticky"), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(elementTextsOf(threads.body, "locked"), (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(elementTextsOf(threads.body, "subscribed"), (std::vector<std::string>{"true", "false"}))
        << "the caller's subscription";

    EXPECT_EQ(send("POST", "discussions/20/posts.xml", {{"post[body]", "hello"}}).status, 422) << "locked";
    // Still the one seeded post: the refused reply was not stored.
    EXPECT_EQ(srv().model().messaging().postBodies(20).size(), 1u);
    selftest::Outcome discussion = send("GET", "discussions/11/posts.xml", {{"page", "1"}});
    ASSERT_EQ(discussion.status, 200);
    // A forum discussion lists its oldest post first, so the front of page 1 is the opening text.
    // A conversation between two players runs the other way.
    EXPECT_EQ(elementTextsOf(discussion.body, "body").front(), MessagingBoard::kCoastRoadText)
        << "an announcement's discussion starts with its text";
}

// Lists page by the client's page of 25 (its lists name no page size): a
// thread a player starts shows on the first page of its topic, and a page
// is full before the next begins.
TEST_F(TestServerCommunity, ListsPageByTwentyFiveSoANewThreadShowsOnTheFirstPage) {
    const auto page = [this](const char* number) {
        return send("GET", "topics/1/discussions.xml", {{"page", number}});
    };
    // Started through the endpoint, as a player would; it must land behind the two seeded threads
    // on page 1, not on a page of its own.
    ASSERT_EQ(send("POST", "topics/1/discussions.xml",
                   {{"discussion[subject]", "Carpool"}, {"discussion[body]", "Who drives on Sunday?"}})
                  .status,
              200);
    selftest::Outcome first = page("1");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(elementTextsOf(first.body, "subject"),
              (std::vector<std::string>{"Welcome", "Rules", "Carpool"}))
        << "the new thread with the seeded ones";
    EXPECT_EQ(elementTextsOf(first.body, "per_page"), std::vector<std::string>{"25"});
    EXPECT_EQ(elementTextsOf(first.body, "total_pages"), std::vector<std::string>{"1"});

    const std::string body = "More roads";
    // Three threads exist by now, so numbering starts at 4 and the 23 added here make 26, one more
    // than a page holds. Page 1 must then show 25, and page 2 only "Thread 26".
    for (int i = 4; i <= 26; ++i) {
        const std::string subject = "Thread " + std::to_string(i);
        ASSERT_EQ(srv().model().messaging().addThread(srv().model(), ann_, 1, &subject, &body).statusCode,
                  200);
    }
    first = page("1");
    EXPECT_EQ(elementTextsOf(first.body, "subject").size(), 25u);
    EXPECT_EQ(elementTextsOf(first.body, "total_pages"), std::vector<std::string>{"2"});
    EXPECT_EQ(elementTextsOf(page("2").body, "subject"), std::vector<std::string>{"Thread 26"});
}

TEST_F(TestServerCommunity, EveryAnnouncementOpensItsDiscussionStartingWithItsText) {
    selftest::Outcome list = send("GET", "client_applications/1/forums/announcements.xml", {});
    ASSERT_EQ(list.status, 200);
    const std::vector<std::string> ids = elementTextsOf(list.body, "id");
    const std::vector<std::string> bodies = elementTextsOf(list.body, "body");
    // An announcement's id is also the id of its discussion, which is what lets the loop below
    // build each posts path from this list.
    ASSERT_EQ(ids, (std::vector<std::string>{"11", "12", "13", "21"}));
    // Checked with ASSERT because the loop indexes both lists with the same i.
    ASSERT_EQ(bodies.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        selftest::Outcome discussion = send("GET", "discussions/" + ids[i] + "/posts.xml", {{"page", "1"}});
        ASSERT_EQ(discussion.status, 200) << "announcement " << ids[i];
        EXPECT_EQ(elementTextsOf(discussion.body, "body").front(), bodies[i]) << "announcement " << ids[i];
    }
}

TEST_F(TestServerCommunity, AFullRoomRefusesAJoinAndChatLinesComeBackThroughThePoll) {
    // Room 301 is full. The refusal must also leave the caller without a room, which the next
    // request shows: a chat line names no room and is refused until one is joined.
    EXPECT_EQ(send("GET", "chat_room_instances/join", {{"chat_room_instance_id", "301"}}).status, 403);
    EXPECT_EQ(send("POST", "chat_messages.xml", {{"chat_message[message]", "hi"}}).status, 422)
        << "no room joined yet";

    ASSERT_EQ(send("GET", "chat_room_instances/join", {{"chat_room_instance_id", "201"}}).status, 200);
    // Said in a room the caller has not joined, so it must not turn up in the poll below.
    srv().model().messaging().sayInRoom(102, 0, "Elsewhere", "not here");
    srv().model().messaging().sayInRoom(201, 0, "Bo", "evening all");
    ASSERT_EQ(send("POST", "chat_messages.xml", {{"chat_message[message]", "hi Bo"}}).status, 200);
    EXPECT_EQ(send("POST", "chat_messages.xml", {{"chat_message[message]", ""}}).status, 422);
    // The model keeps lines oldest first, the poll answers newest first. The empty line refused
    // above is not among them.
    EXPECT_EQ(srv().model().messaging().chatLines(201), (std::vector<std::string>{"evening all", "hi Bo"}));

    // A last seen id of 0 lies below every line, so the poll answers the whole room.
    selftest::Outcome all = send("GET", "users/@me/activities.xml", {{"last_seen_chat_message_id", "0"}});
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(elementTextsOf(all.body, "message"), (std::vector<std::string>{"hi Bo", "evening all"}))
        << "newest first";
    const std::vector<std::string> ids = elementTextsOf(all.body, "id");  // each line's, then its player's
    // The ids run: "hi Bo", its player, "evening all", its player. Index 2 is thus "evening all",
    // and only the line after it may come back.
    selftest::Outcome newer =
        send("GET", "users/@me/activities.xml", {{"last_seen_chat_message_id", ids.at(2)}});
    EXPECT_EQ(elementTextsOf(newer.body, "message"), (std::vector<std::string>{"hi Bo"}));
}

TEST_F(TestServerCommunity, InvitesAreMarkedViewedIgnoredOnceAndShownWithTheirIgnoreLink) {
    const int bo = srv().model().addUser("Bo");
    const int invite = srv().model().social().receiveInvite(bo, ann_, "Beat my 12 kms");
    const std::string id = std::to_string(invite);
    // The reply shows the state from before the marking: this list still says "unviewed", and the
    // next one, which marks nothing, says "viewed".
    selftest::Outcome first = send("GET", "invites.xml", {{"page", "1"}, {"mark_viewed", "true"}});
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(elementTextsOf(first.body, "state"), std::vector<std::string>{"unviewed"});
    EXPECT_EQ(elementTextsOf(first.body, "user_message"), std::vector<std::string>{"Beat my 12 kms"});
    EXPECT_EQ(elementTextsOf(send("GET", "invites.xml", {{"page", "1"}}).body, "state"),
              std::vector<std::string>{"viewed"});

    selftest::Outcome page = send("GET", "client_webviews/invites/" + id);
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("href=\"zaruzudiv:ignoreInvite?" + id + "\""), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("Bo invited you"), std::string::npos);

    EXPECT_EQ(send("PUT", "invites/" + id + "/ignore").status, 200);
    EXPECT_EQ(send("PUT", "invites/" + id + "/ignore").status, 404) << "already ignored";
    EXPECT_EQ(send("GET", "client_webviews/invites/" + id).status, 404);
    // Every listed invite has a state, so no state means an empty list: the ignored invite is gone
    // here as well as from its web page.
    EXPECT_TRUE(elementTextsOf(send("GET", "invites.xml", {{"page", "1"}}).body, "state").empty());
}

TEST_F(TestServerCommunity, ASentInviteNeedsItsDefinitionAndAReceiver) {
    selftest::Outcome definition = send("GET", "invite_definitions/primary");
    ASSERT_EQ(definition.status, 200);
    EXPECT_EQ(elementTextsOf(definition.body, "invite_icon_url"),
              std::vector<std::string>{"icons/invite-1.png"});
    EXPECT_EQ(elementTextsOf(definition.body, "sender_incentive_text").size(), 1u);

    // The key names the definition, and an e-mail address alone is enough as a receiver. The two
    // requests after it each leave out one of these.
    EXPECT_EQ(
        send("POST", "invites.xml", {{"key", "1"}, {"invite[email_receivers][]", "ann@example.org"}}).status,
        200);
    EXPECT_EQ(send("POST", "invites.xml", {{"invite[receivers][]", "2"}}).status, 422) << "no definition";
    EXPECT_EQ(send("POST", "invites.xml", {{"key", "1"}, {"invite[sender_message]", "hi"}}).status, 422)
        << "nobody to invite";
}

TEST_F(TestServerCommunity, AConversationPagesFromItsNewestPostAndItsPollAnswersOnlyNewerPosts) {
    const int bo = srv().model().addUser("Bo");
    selftest::Outcome started =
        send("POST", "discussions.xml", {{"discussion[other_user_id]", std::to_string(bo)}});
    ASSERT_EQ(started.status, 200);
    const std::string id = elementTextsOf(started.body, "id").front();
    const std::string posts = "discussions/" + id + "/posts.xml";
    // Written by Bo before the caller's three posts: 23 + 3 = 26, so page 1 holds 25 and the
    // oldest, "older 1", is left for page 2.
    for (int i = 1; i <= 23; ++i) {  // older lines, so that the conversation takes two pages of 25
        const std::string older = "older " + std::to_string(i);
        srv().model().messaging().addPost(srv().model(), bo, std::stoi(id), &older);
    }
    for (const char* body : {"one", "two", "three"})
        ASSERT_EQ(send("POST", posts, {{"post[body]", body}}).status, 200);

    selftest::Outcome first = send("GET", posts, {{"page", "1"}});
    ASSERT_EQ(first.status, 200);
    const std::vector<std::string> firstPage = elementTextsOf(first.body, "body");
    ASSERT_EQ(firstPage.size(), 25u);
    EXPECT_EQ(std::vector<std::string>(firstPage.begin(), firstPage.begin() + 4),
              (std::vector<std::string>{"three", "two", "one", "older 23"}));
    EXPECT_EQ(elementTextsOf(send("GET", posts, {{"page", "2"}}).body, "body"),
              std::vector<std::string>{"older 1"})
        << "the oldest on the next page";
    const std::string twoId = elementTextsOf(first.body, "id").at(2);  // "three", its author, "two"
    const std::string four = "four";
    srv().model().messaging().addPost(srv().model(), bo, std::stoi(id), &four);
    // The poll starts after "two" and leaves that post out, so it answers "three" and the newly
    // added "four", newest first.
    selftest::Outcome poll = send("GET", posts, {{"last_seen_post_id", twoId}});
    EXPECT_EQ(elementTextsOf(poll.body, "body"), (std::vector<std::string>{"four", "three"}));
    // All posts count, the caller's own included: 23 + 3 + 1 = 27. Fetching the pages and polling
    // have not lowered the number.
    EXPECT_EQ(elementTextsOf(send("GET", "subscriptions.xml", {{"page", "1"}}).body, "unread_count"),
              (std::vector<std::string>{"27"}));

    ASSERT_EQ(send("POST", "discussions/" + id + "/delete.xml", {{"client_application_id", "1"}}).status,
              200);
    EXPECT_TRUE(
        elementTextsOf(send("GET", "subscriptions.xml", {{"page", "1"}}).body, "discussion_id").empty());
    // The posts are gone for the caller too, not just the subscription.
    EXPECT_EQ(send("GET", posts, {{"page", "1"}}).status, 404);
}

// A server whose clock stands at a known moment (Dec 12, 2026 08:00 UTC).
class TestServerCommunityDates : public TestServerCommunity {
protected:
    static constexpr int64_t kStart = 1797062400;
    Options options() override {
        // Starts from the base options and replaces only the clock.
        Options o = TestServerCommunity::options();
        // The clock never advances by itself, so time moves only by shiftClock() and the tests can
        // compare whole timestamps.
        o.wallClock = [] { return kStart; };
        return o;
    }
};

TEST_F(TestServerCommunityDates, MessagesAreDatedByTheServersClockAndTheSeededOnesDaysBeforeIt) {
    // Counted back from Dec 12 08:00: 13 days 3 hours gives Nov 29 05:00, and 30 days gives Nov 12
    // 08:00.
    selftest::Outcome threads = send("GET", "topics/1/discussions.xml", {{"page", "1"}});
    EXPECT_EQ(elementTextsOf(threads.body, "updated_at"),
              (std::vector<std::string>{"2026-11-29T05:00:00Z", "2026-11-12T08:00:00Z"}))
        << "Welcome's last post 13 days 3 hours back, Rules a month";
    // Oldest first; the last of the three stamps is the one the thread list gave as Welcome's
    // updated_at.
    selftest::Outcome welcome = send("GET", "discussions/10/posts.xml", {{"page", "1"}});
    EXPECT_EQ(
        elementTextsOf(welcome.body, "created_at"),
        (std::vector<std::string>{"2026-11-28T08:00:00Z", "2026-11-28T08:05:00Z", "2026-11-29T05:00:00Z"}));

    // 08:00 plus 90 minutes is 09:30, the time expected of both the post and the conversation
    // started next.
    srv().model().shiftClock(std::chrono::seconds(90 * 60));
    selftest::Outcome posted = send("POST", "discussions/11/posts.xml", {{"post[body]", "See you there"}});
    ASSERT_EQ(posted.status, 200) << posted.body;
    EXPECT_EQ(elementTextsOf(posted.body, "created_at"), std::vector<std::string>{"2026-12-12T09:30:00Z"});

    const int bo = srv().model().addUser("Bo");
    selftest::Outcome started =
        send("POST", "discussions.xml", {{"discussion[other_user_id]", std::to_string(bo)}});
    // With no post yet, a conversation is dated by its start.
    EXPECT_EQ(elementTextsOf(started.body, "updated_at"), std::vector<std::string>{"2026-12-12T09:30:00Z"});
    // Shifts add up: 09:30 becomes 09:40, so the post's time can be told from the start's.
    srv().model().shiftClock(std::chrono::seconds(10 * 60));
    const std::string id = elementTextsOf(started.body, "id").front();
    ASSERT_EQ(send("POST", "discussions/" + id + "/posts.xml", {{"post[body]", "race?"}}).status, 200);
    EXPECT_EQ(elementTextsOf(send("GET", "subscriptions.xml", {{"page", "1"}}).body, "updated_at").front(),
              "2026-12-12T09:40:00Z")
        << "a conversation is as new as its last post";

    ASSERT_EQ(send("GET", "chat_room_instances/join", {{"chat_room_instance_id", "201"}}).status, 200);
    // One minute between joining and speaking: 09:41 shows that the line carries the time it was
    // said, not that of the join.
    srv().model().shiftClock(std::chrono::seconds(60));
    ASSERT_EQ(send("POST", "chat_messages.xml", {{"chat_message[message]", "hi"}}).status, 200);
    selftest::Outcome lines = send("GET", "users/@me/activities.xml", {{"last_seen_chat_message_id", "0"}});
    EXPECT_EQ(elementTextsOf(lines.body, "created_at"), std::vector<std::string>{"2026-12-12T09:41:00Z"});
}

}  // namespace
}  // namespace testserver
