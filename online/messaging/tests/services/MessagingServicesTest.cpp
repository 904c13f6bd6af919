// The messaging services against the test server: each operation's method,
// path and parameters as the server received them and the records decoded
// from its reply (a table a service: the forums, the conversations with the
// subscriptions, the chat rooms), a malformed reply for each decoding
// operation reaching the failure call-back, and the chat rooms' last-room
// memory on a stepped clock.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>

#include "online/client/testing/LoggedInClient.h"
#include "online/client/testing/TestContext.h"
#include "online/messaging/ForumRecords.h"
#include "online/messaging/OFChatServices.h"
#include "online/messaging/OFConversationService.h"
#include "online/messaging/OFForumService.h"
#include "online/messaging/OFSubscriptionService.h"
#include "platform/core/Clock.h"
#include "platform/core/testing/LogExpectations.h"

namespace messaging {
namespace {

using clienttesting::User;
using kernelnet::Recorder;
using Params = std::map<std::string, std::string>;

// The game's id: SetUp puts it in the client context, and the rows expect it back in the forums
// path when the caller passes an empty id, and as client_application_id when a conversation is
// deleted.
constexpr const char* kApplicationId = "7";

// Gives a decoded record as its concrete class. A mismatch throws instead of using an ASSERT_
// macro, because those macros need a function returning void. The result refers into the series,
// so the series must outlive it.
template <class T>
T& record(OFPaginatedSeries& series, size_t index) {
    auto* r = dynamic_cast<T*>(series.objectAtIndex(index));
    if (!r) throw std::runtime_error("record " + std::to_string(index) + " has another class");
    return *r;
}

// Tells a missing user, "(none)", from a user record without a name, "(no name)", so a failed
// comparison shows which of the two was decoded.
std::string nameOf(const core::Ref<OFResource>& user) {
    return user ? user->fieldText("name").value_or("(no name)") : "(none)";
}

// The fixture makes its context and services anew for each test. Rows within one test share them
// together with the test server's state, so a row can see what an earlier row changed.
class MessagingServicesTest : public clienttesting::LoggedInClient {
protected:
    // The base's set-up goes first, because the server model, m_user and parts() used here come
    // from it.
    void SetUp() override {
        LoggedInClient::SetUp();
        m_other = srv().model().addUser("Bob");
        m_context.appId = kApplicationId;
        m_context.userId = std::to_string(m_user);
        // The current context is a plain pointer to a member of this fixture. TearDown has to
        // clear it before the fixture is destroyed, or it would dangle into the next test.
        OFClientContext::setCurrent(&m_context);
        forums = OFForumService::make(parts());
        conversations = OFConversationService::make(parts());
        subscriptions = OFSubscriptionService::make(parts());
        chatRooms = OFChatRoomDefinitionService::make(parts());
        chatInstances = OFChatRoomInstanceService::make(parts());
    }
    // Undoes SetUp in reverse: the services are let go while the context is still current, then
    // the context is cleared, and the base is torn down last.
    void TearDown() override {
        forums = nullptr;
        conversations = nullptr;
        subscriptions = nullptr;
        chatRooms = nullptr;
        chatInstances = nullptr;
        OFClientContext::setCurrent(nullptr);
        LoggedInClient::TearDown();
    }

    // Runs a call and waits for its outcome.
    core::Ref<Recorder> run(const std::function<void(const OFDelegate&, const OFDelegate&)>& call) {
        // The recorder supplies both delegates and counts what reaches them. When no outcome
        // arrives the expectation fails without ending the test, and the recorder is still
        // returned, so a caller must check its counts before using the result.
        auto r = Recorder::make();
        call(r->onSuccess(), r->onFailure());
        EXPECT_TRUE(waitFor(*r)) << "no outcome";
        return r;
    }

    // An operation called, the request the server received (method, path,
    // parameters) and a check of the records decoded from its reply.
    struct Row {
        // Shown through SCOPED_TRACE next to a failure, since the checks themselves sit in code
        // shared by the rows.
        const char* name;
        std::function<void(const OFDelegate&, const OFDelegate&)> call;
        const char* method;
        // A function instead of a string, because a conversation's path contains an id known only
        // after an earlier row has run. It is evaluated after the row's call has finished.
        std::function<std::string()> path;
        // Just the parameters named here are compared: extra ones the server received pass
        // unnoticed, and an empty map checks none.
        Params params;
        std::function<void(OFPaginatedSeries&)> check;
    };
    // Captures the pointer and not the characters, so the argument has to outlive the row, as a
    // string literal does.
    static std::function<std::string()> fixed(const char* path) {
        return [path] { return std::string(path); };
    }
    // Runs each row in order, each to its one success.
    template <size_t N>
    void expectRows(const Row (&rows)[N]) {
        // A failed ASSERT_ in this loop leaves the function and skips the remaining rows, which
        // may depend on the failed one. An ASSERT_ inside a row's check leaves that check alone,
        // and the loop goes on to the next row.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            auto r = run(row.call);
            ASSERT_EQ(r->successes, 1) << "failed";
            // Takes the newest entry in the server's log, so a row's operation must not be
            // followed by another request before this point. The entry is copied, so later
            // requests cannot change it.
            const testserver::LogEntry entry = srv().log().entries().back();
            EXPECT_EQ(entry.request.method, row.method);
            EXPECT_EQ(entry.request.path, row.path());
            for (const auto& [name, value] : row.params) {
                // Null means the parameter was not sent, which is kept apart from one sent with an
                // empty value.
                const std::string* got = entry.param(name);
                EXPECT_TRUE(got && *got == value) << name << " = " << (got ? *got : "(absent)");
            }
            // Operations without records to return are held to this too: they must deliver a
            // series, even if it has a count of 0.
            auto* series = dynamic_cast<OFPaginatedSeries*>(r->last.get());
            ASSERT_NE(series, nullptr);
            row.check(*series);
        }
    }

    // Bob's id in the server model. He is the author of the added forum posts and the partner in
    // the conversation.
    int m_other = 0;
    clienttesting::TestContext m_context;
    core::Ref<OFForumService> forums;
    core::Ref<OFConversationService> conversations;
    core::Ref<OFSubscriptionService> subscriptions;
    core::Ref<OFChatRoomDefinitionService> chatRooms;
    core::Ref<OFChatRoomInstanceService> chatInstances;
};

// The forum service: topics (nested, indented), threads, a page of posts, a
// reply and a new thread.
TEST_F(MessagingServicesTest, ForumOperationsSendTheirRequestsAndDecodeTheReplies) {
    // The order matters here as well: the threads row expects the Welcome thread with 3 posts and
    // Moderator as its last author, and the row after it adds 23 posts by Bob to that same thread.
    const Row rows[] = {
        {"topics of the local game (empty id)",
         [&](auto& s, auto& f) { forums->getTopicsForApplication("", s, f); },
         "GET",
         fixed("/client_applications/7/forums.xml"),
         {},
         [](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 3u);
             auto& general = record<OFForumTopic>(series, 0);
             EXPECT_EQ(general.title, "General");
             EXPECT_EQ(general.threadCount, 2);
             EXPECT_FALSE(general.hasParent());
             ASSERT_TRUE(general.hasChildren());
             // A reference cast throws std::bad_cast when the child has another class, so a
             // wrongly decoded child fails the test here.
             auto& tips = dynamic_cast<OFForumTopic&>(*general.children()[0]);
             EXPECT_TRUE(tips.hasParent());
             auto& deep = dynamic_cast<OFForumTopic&>(*tips.children()[0]);
             // Setting the level on the top topic is expected to reach the whole tree below it: 0
             // for this one gives 1 for its child and 2 for its grandchild.
             general.setIndentLevel(0);
             EXPECT_EQ(tips.indentLevel(), 1);
             EXPECT_EQ(deep.indentLevel(), 2);
             EXPECT_EQ(record<OFForumTopic>(series, 1).title, "Suggestions");
             auto& chat = record<OFForumTopic>(series, 2);
             EXPECT_EQ(chat.title, "Chat Rooms");
             EXPECT_FALSE(chat.resourceId()) << "the chat entry has no id";
         }},
        {"threads of a topic",
         [&](auto& s, auto& f) { forums->getThreadsForTopic("1", 1, s, f); },
         "GET",
         fixed("/topics/1/discussions.xml"),
         {{"page", "1"}},
         [&](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 2u);
             EXPECT_TRUE(record<OFForumThread>(series, 1).isLocked) << "Rules";
             auto& thread = record<OFForumThread>(series, 0);
             EXPECT_EQ(thread.title, "Welcome");
             EXPECT_EQ(thread.postCount, 3);
             EXPECT_TRUE(thread.isSticky);
             EXPECT_FALSE(thread.isLocked);
             // The seeded Welcome thread's last post is 13 days 3 hours old.
             std::tm date{};
             // The literal T and Z in the format must be present in the decoded text, so this also
             // checks that the date is kept in its UTC form.
             ASSERT_NE(strptime(thread.date.c_str(), "%Y-%m-%dT%H:%M:%SZ", &date), nullptr) << thread.date;
             // timegm reads the fields as UTC, where mktime would shift them by the machine's time
             // zone. The age expected is 1123200 + 10800 = 1134000 seconds, with 60 seconds
             // allowed for the time the test itself takes.
             EXPECT_NEAR(double(srv().model().now() - int64_t(timegm(&date))), 13 * 86400 + 3 * 3600, 60);
             EXPECT_EQ(nameOf(thread.lastPostAuthor), "Moderator");
         }},
        {"second page of a thread's posts",
         [&](auto& s, auto& f) {
             // 23 posts after the 3 seeded: the 26th alone on the second page of 25.
             for (int i = 1; i <= 23; ++i) {
                 const std::string body = "Lap " + std::to_string(i) + ", and no spoilers";
                 // The posts go straight into the server's model and not through the client, so
                 // the page request below is still the newest entry in the log when the row is
                 // checked.
                 srv().model().messaging().addPost(srv().model(), m_other, 10, &body);
             }
             forums->getPostsForThread("10", 2, s, f);
         },
         "GET",
         fixed("/discussions/10/posts.xml"),
         {{"page", "2"}},
         [](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 1u);
             auto& post = record<OFForumPost>(series, 0);
             // Lap 23 was added last, so finding it alone on page two shows that the posts are
             // paged oldest first.
             EXPECT_EQ(post.body, "Lap 23, and no spoilers");
             EXPECT_EQ(post.discussionId, "10");
             // Forum threads and conversations are read from the same kind of path,
             // /discussions/<id>/posts.xml. This flag tells their posts apart: false here, true in
             // the conversation's history.
             EXPECT_FALSE(post.isDiscussionConversation);
             ASSERT_NE(series.header(), nullptr);
             // With 26 posts at 25 a page there are two pages, so the header must report the
             // second as the last.
             EXPECT_TRUE(series.header()->isLastPageLoaded());
         }},
        {"reply to a thread",
         [&](auto& s, auto& f) { forums->replyToThread("10", "Hello & bye", s, f); },
         "POST",
         fixed("/discussions/10/posts.xml"),
         {{"post[body]", "Hello & bye"}},
         [](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 1u);
             // The ampersand tests the escaping both ways: unescaped, it would split the request's
             // parameter, and in the reply it would not be well-formed XML.
             EXPECT_EQ(record<OFForumPost>(series, 0).body, "Hello & bye");
             EXPECT_EQ(nameOf(record<OFForumPost>(series, 0).author), "Ann");
         }},
        {"new thread",
         [&](auto& s, auto& f) { forums->postNewThreadInTopic("2", "Gears", "Which one?", s, f); },
         "POST",
         fixed("/topics/2/discussions.xml"),
         {{"discussion[subject]", "Gears"}, {"discussion[body]", "Which one?"}},
         [](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 1u);
             EXPECT_EQ(record<OFForumThread>(series, 0).title, "Gears");
             // The body sent with a new thread counts as its first post.
             EXPECT_EQ(record<OFForumThread>(series, 0).postCount, 1);
         }},
    };
    expectRows(rows);
}

// A thread subscribed to and a conversation started, posted to and read
// back, both listed among the subscriptions; then unsubscribed and deleted.
// The rows run in order: later ones use the conversation an earlier one made.
TEST_F(MessagingServicesTest, ConversationAndSubscriptionOperationsSendTheirRequestsAndDecodeTheReplies) {
    // The rows' lambdas capture this by reference and read it when they run. It is empty until the
    // check of the "start a conversation" row fills it, so the rows using it must come after that
    // one.
    std::string conversationId;
    const std::string bob = std::to_string(m_other);
    const Row rows[] = {
        {"subscribe to a thread",
         [&](auto& s, auto& f) { forums->subscribeToThread("10", "1", s, f); },
         "POST",
         fixed("/discussions/10/subscribe.xml"),
         {{"topic_id", "1"}},
         [&](OFPaginatedSeries& series) {
             // The reply carries no records, so the effect is looked up in the server's model
             // instead.
             EXPECT_EQ(series.count(), 0u);
             EXPECT_TRUE(srv().model().messaging().isSubscribed(m_user, 10));
         }},
        {"start a conversation",
         [&](auto& s, auto& f) { conversations->startConversationWithUser(bob, s, f); },
         "POST",
         fixed("/discussions.xml"),
         {{"discussion[other_user_id]", bob}},
         [&](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 1u);
             auto& conversation = record<OFConversation>(series, 0);
             // "user" names the local player, "other_user" the partner.
             EXPECT_EQ(nameOf(conversation.otherUser), "Bob");
             EXPECT_EQ(conversation.messageCount, 0);
             EXPECT_EQ(conversation.subject, "Ann and Bob");
             // Handed on to the later rows, which build their paths from it and compare the
             // subscription's ids with it.
             conversationId = conversation.resourceId().value_or("");
         }},
        {"post to the conversation",
         [&](auto& s, auto& f) { conversations->postMessage("Race?", conversationId, s, f); },
         "POST",
         [&] { return "/discussions/" + conversationId + "/posts.xml"; },
         {{"post[body]", "Race?"}},
         [](OFPaginatedSeries& series) { ASSERT_EQ(series.count(), 1u); }},
        {"the conversation's history",
         [&](auto& s, auto& f) { conversations->getConversationHistory(conversationId, 1, s, f); },
         "GET",
         [&] { return "/discussions/" + conversationId + "/posts.xml"; },
         {{"page", "1"}},
         [](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 1u);
             EXPECT_EQ(record<OFForumPost>(series, 0).body, "Race?");
             EXPECT_TRUE(record<OFForumPost>(series, 0).isDiscussionConversation);
         }},
        {"subscriptions",
         [&](auto& s, auto& f) { subscriptions->getSubscriptionsPage(1, s, f); },
         "GET",
         fixed("/subscriptions.xml"),
         {{"page", "1"}},
         [&](OFPaginatedSeries& series) {
             // The first entry comes from subscribing to the thread, the second from starting the
             // conversation, which needed no subscribe call of its own. This row has to run before
             // the last two, which undo both.
             ASSERT_EQ(series.count(), 2u);
             auto& thread = record<OFSubscription>(series, 0);
             EXPECT_TRUE(thread.isForumThread());
             EXPECT_EQ(thread.topicId, "1");
             ASSERT_TRUE(thread.discussion);
             // The discussion is held under a more general type, so it is cast back to reach the
             // thread's title.
             EXPECT_EQ(dynamic_cast<OFForumThread&>(*thread.discussion).title, "Welcome");
             EXPECT_EQ(thread.unreadCount, 3) << "the Welcome thread's three posts";
             auto& talk = record<OFSubscription>(series, 1);
             EXPECT_TRUE(talk.isConversation());
             EXPECT_EQ(talk.discussionId, conversationId);
             EXPECT_EQ(nameOf(talk.otherUser), "Bob");
             ASSERT_TRUE(talk.conversation);
             EXPECT_EQ(talk.conversation->resourceId(), conversationId);
             // The summary carries the text of the one message posted, which also shows that the
             // listing is read after the post.
             EXPECT_EQ(talk.summary, "Race?");
         }},
        {"unsubscribe from a thread",
         [&](auto& s, auto& f) { forums->unsubscribeFromThread("10", "1", s, f); },
         "POST",
         fixed("/discussions/10/unsubscribe.xml"),
         {{"topic_id", "1"}},
         [&](OFPaginatedSeries&) { EXPECT_FALSE(srv().model().messaging().isSubscribed(m_user, 10)); }},
        {"delete the conversation",
         [&](auto& s, auto& f) { conversations->deleteConversation(conversationId, s, f); },
         "POST",
         [&] { return "/discussions/" + conversationId + "/delete.xml"; },
         {{"client_application_id", "7"}},
         [](OFPaginatedSeries& series) { EXPECT_EQ(series.count(), 0u); }},
    };
    expectRows(rows);
}

// The chat rooms: every definition, the developer rooms alone, a room's
// instances.
TEST_F(MessagingServicesTest, ChatRoomOperationsSendTheirRequestsAndDecodeTheReplies) {
    const Row rows[] = {
        {"every chat room definition",
         [&](auto& s, auto& f) { chatRooms->getIndex(s, f); },
         "GET",
         fixed("/chat_room_definitions.xml"),
         {{"include_global_rooms", "1"},
          {"include_application_rooms", "1"},
          {"include_developer_rooms", "1"},
          {"include_last_visited_room", "1"}},
         [](OFPaginatedSeries& series) {
             // One room of each kind, in the order global, application, developer. Asking for the
             // last visited room as well adds no fourth entry here.
             ASSERT_EQ(series.count(), 3u);
             EXPECT_TRUE(record<OFChatRoomDefinition>(series, 0).isGlobalRoom());
             EXPECT_TRUE(record<OFChatRoomDefinition>(series, 1).isApplicationRoom());
             EXPECT_TRUE(record<OFChatRoomDefinition>(series, 2).isDeveloperRoom());
             EXPECT_EQ(record<OFChatRoomDefinition>(series, 0).roomName, "Lobby");
         }},
        {"developer rooms only",
         [&](auto& s, auto& f) { chatRooms->getPage(3, false, true, false, false, s, f); },
         "GET",
         fixed("/chat_room_definitions.xml"),
         {{"include_global_rooms", "0"},
          {"include_application_rooms", "0"},
          {"include_developer_rooms", "1"},
          {"include_last_visited_room", "0"}},
         [](OFPaginatedSeries& series) {
             // The second of getPage's four flags is the one set, and it must arrive as
             // include_developer_rooms while the other three arrive as 0. A mix-up in the flags'
             // order would bring back another room or fail the parameters.
             ASSERT_EQ(series.count(), 1u);
             EXPECT_EQ(record<OFChatRoomDefinition>(series, 0).roomName, "Studio");
         }},
        {"instances of a room",
         [&](auto& s, auto& f) { chatInstances->getPage(1, "1", s, f); },
         "GET",
         fixed("/chat_room_instances.xml"),
         {{"chat_room_definition_id", "1"}, {"page", "1"}},
         [](OFPaginatedSeries& series) {
             ASSERT_EQ(series.count(), 2u);
             auto& room = record<OFChatRoomInstance>(series, 0);
             // The joining test below expects the same id, as it joins the first instance on this
             // page.
             EXPECT_EQ(room.resourceId(), "101");
             EXPECT_EQ(room.numUsersInRoom, 3);
             EXPECT_EQ(room.maxNumUsersInRoom, 50);
             EXPECT_TRUE(room.isGlobalRoom());
         }},
    };
    expectRows(rows);
}

// Each operation gets a scripted reply that breaks off in the middle, and must end in exactly one
// failure and no success. The ids need not exist in the server's model, such as conversation 55,
// since the scripted reply stands in for the real answer.
TEST_F(MessagingServicesTest, AMalformedReplyReachesTheFailureCallBack) {
    // Hides the fixture's Row inside this test: no parameters or records are compared here. The
    // paths are written without the leading slash, in the form the server's matchers are given,
    // while the request log shows them with it.
    struct Row {
        const char* method;
        const char* path;
        std::function<void(const OFDelegate&, const OFDelegate&)> call;
    };
    const Row rows[] = {
        {"GET", "client_applications/7/forums.xml",
         [&](auto& s, auto& f) { forums->getTopicsForApplication("7", s, f); }},
        {"GET", "topics/1/discussions.xml",
         [&](auto& s, auto& f) { forums->getThreadsForTopic("1", 1, s, f); }},
        {"GET", "discussions/10/posts.xml",
         [&](auto& s, auto& f) { forums->getPostsForThread("10", 1, s, f); }},
        {"POST", "discussions/10/posts.xml",
         [&](auto& s, auto& f) { forums->replyToThread("10", "x", s, f); }},
        {"POST", "topics/1/discussions.xml",
         [&](auto& s, auto& f) { forums->postNewThreadInTopic("1", "s", "b", s, f); }},
        {"POST", "discussions/10/subscribe.xml",
         [&](auto& s, auto& f) { forums->subscribeToThread("10", "1", s, f); }},
        {"POST", "discussions/10/unsubscribe.xml",
         [&](auto& s, auto& f) { forums->unsubscribeFromThread("10", "1", s, f); }},
        {"POST", "discussions.xml",
         [&](auto& s, auto& f) { conversations->startConversationWithUser("2", s, f); }},
        {"POST", "discussions/55/posts.xml",
         [&](auto& s, auto& f) { conversations->postMessage("x", "55", s, f); }},
        {"POST", "discussions/55/delete.xml",
         [&](auto& s, auto& f) { conversations->deleteConversation("55", s, f); }},
        {"GET", "discussions/55/posts.xml",
         [&](auto& s, auto& f) { conversations->getConversationHistory("55", 1, s, f); }},
        {"GET", "subscriptions.xml", [&](auto& s, auto& f) { subscriptions->getSubscriptionsPage(1, s, f); }},
        {"GET", "chat_room_definitions.xml", [&](auto& s, auto& f) { chatRooms->getIndex(s, f); }},
        {"GET", "chat_room_instances.xml", [&](auto& s, auto& f) { chatInstances->getPage(1, "1", s, f); }},
        {"GET", "chat_room_instances/show",
         [&](auto& s, auto& f) { chatInstances->loadLastRoomJoined(s, f); }},
    };
    // Set up before the first call, because the refusals are logged while the calls run.
    core::testing::LogExpectations log;
    log.expect("refused: reply is not well-formed XML");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.path);
        // The method has to be part of the match, since discussions/10/posts.xml appears in the
        // table both as a GET and as a POST.
        testserver::Match match =
            std::string(row.method) == "GET" ? testserver::get(row.path) : testserver::post(row.path);
        // The text stops with three elements still open. The content type is a proper XML one, so
        // it is the parsing that must refuse the reply.
        srv().on(match).reply(
            testserver::Reply::raw("<resources><post><body>cut", "application/xml; charset=utf-8"));
        auto r = run(row.call);
        EXPECT_EQ(r->successes, 0);
        EXPECT_EQ(r->failures, 1);
    }
}

TEST_F(MessagingServicesTest, JoiningRemembersTheLastRoomForTenSecondsAndEachChatCallHasAForegroundNotice) {
    // Starts at the real time and is then moved by hand, so the freshness limit can be passed
    // without waiting for it.
    core::ManualClock clock(core::Clock::real().wallTime());
    int polls = 0;
    // Counts how often the service starts message polling, which is how the test tells a first
    // join from a rejoin.
    chatInstances->setMessagePolling([&] { ++polls; });
    auto page = run([&](auto& s, auto& f) { chatInstances->getPage(1, "1", s, f); });
    auto& rooms = dynamic_cast<OFPaginatedSeries&>(*page->last);
    // Refers to a record inside the series that page holds, so page must stay in scope. The checks
    // below compare its address to tell this very object from an equal copy.
    auto& lobby = record<OFChatRoomInstance>(rooms, 0);

    auto joined = run([&](auto& s, auto& f) { chatInstances->attemptToJoinRoom(lobby, false, s, f); });
    ASSERT_EQ(joined->successes, 1);
    EXPECT_EQ(srv().log().entries().back().paramValue("chat_room_instance_id"), "101");
    EXPECT_EQ(chatInstances->lastRoom(), &lobby);
    // The room being joined is cleared once the join has been answered.
    EXPECT_EQ(chatInstances->roomJoining(), nullptr);
    EXPECT_EQ(polls, 1);
    // The flag marks this as a rejoin. It still announces itself with a second "Joined Chat Room"
    // notice, as the list below shows.
    run([&](auto& s, auto& f) { chatInstances->attemptToJoinRoom(lobby, true, s, f); });
    EXPECT_EQ(polls, 1);  // rejoining keeps the message cache

    // The count is taken just before the call, so an unchanged count afterwards proves that no
    // request was sent.
    const size_t requests = srv().log().entries().size();
    auto fresh = run([&](auto& s, auto& f) { chatInstances->loadLastRoomJoined(s, f); });
    EXPECT_EQ(fresh->lastAddress, &lobby);
    EXPECT_EQ(srv().log().entries().size(), requests);  // answered from memory

    // Each call's banner is a foreground notice (category 1): the chat is a dashboard page's.
    run([&](auto& s, auto& f) { chatRooms->getIndex(s, f); });
    // Four notices in call order: the instance page, the join, the rejoin and the definitions. The
    // last-room call between them was answered from memory and adds none.
    EXPECT_EQ(m_front.notices,
              (std::vector<std::string>{"Downloaded Room Instances 1.0", "Joined Chat Room 1.0",
                                        "Joined Chat Room 1.0", "Downloaded Chat Rooms 1.0"}));

    // Moves by exactly the limit, so a room remembered for the full ten seconds already counts as
    // stale and the server is asked again.
    clock.advance(OFChatRoomInstanceService::kLastRoomFreshSeconds);
    auto asked = run([&](auto& s, auto& f) { chatInstances->loadLastRoomJoined(s, f); });
    EXPECT_EQ(srv().log().entries().back().request.path, "/chat_room_instances/show");
    ASSERT_NE(chatInstances->lastRoom(), nullptr);
    // Compared by id and not with &lobby, because the room now comes from a new reply.
    EXPECT_EQ(chatInstances->lastRoom()->resourceId(), "101");
    EXPECT_EQ(asked->lastAddress, chatInstances->lastRoom());

    // A reply without exactly one room leaves no last room.
    srv().on(testserver::get("chat_room_instances/show")).reply(testserver::Reply::xml("<resources/>"));
    // The reply just loaded made the memory fresh again. Without this second step the call would
    // be answered from memory and the scripted empty reply would never be used.
    clock.advance(OFChatRoomInstanceService::kLastRoomFreshSeconds);
    run([&](auto& s, auto& f) { chatInstances->loadLastRoomJoined(s, f); });
    EXPECT_EQ(chatInstances->lastRoom(), nullptr);
}

// An id containing slashes and dots must not change which resource is addressed: sent as it
// stands, this one would climb out of /topics/ to /users/2.
TEST_F(MessagingServicesTest, IdsAreOneEncodedPathSegment) {
    srv().on(testserver::get("topics/*")).reply(testserver::Reply::xml("<resources/>"));
    run([&](auto& s, auto& f) { forums->getThreadsForTopic("../users/2", 1, s, f); });
    // Looks at the raw target, where the encoding is still visible. The 32 characters cover
    // "/topics/" (8), the encoded id (14) and "/discussio" (10), enough to show that the path
    // continues after the id as one segment.
    EXPECT_EQ(srv().log().entries().back().request.target.substr(0, 32), "/topics/..%2Fusers%2F2/discussio");
}

}  // namespace
}  // namespace messaging
