// The messaging records on their own: decoding from reply XML and writing
// back, the conversation's other participant whatever the element order,
// the subscription's type text, the topic tree's indentation, chat lines.
#include <gtest/gtest.h>

#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/resource/OFUserRecord.h"
#include "online/client/testing/TestContext.h"
#include "online/client/testing/TestRecords.h"
#include "online/messaging/ForumRecords.h"
#include "online/messaging/MessagingRecords.h"

namespace messaging {
namespace {

// Decodes small XML snippets with a hand-filled name map, for a local user with id 1. The client
// context and the user class are global, so SetUp installs them for each test and TearDown removes
// them again.
class MessagingRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clienttesting::User::install();
        m_context.appId = "7";
        m_context.userId = "1";
        // The global context is given a pointer to a member of the fixture, which is why TearDown
        // clears it before the fixture is destroyed.
        OFClientContext::setCurrent(&m_context);
        // Nested users need no entry in this map; their class comes from the install above.
        m_map = OFPointer<OFResourceNameMap>(new OFResourceNameMap);
        m_map->addResource("topic", &OFForumTopic::kClass);
        m_map->addResource("post", &OFForumPost::kClass);
        m_map->addResource("conversation", &OFConversation::kClass);
        m_map->addResource("subscription", &OFSubscription::kClass);
        m_map->addResource("chat_message", &OFChatMessage::kClass);
    }
    void TearDown() override {
        OFClientContext::setCurrent(nullptr);
        OFUserRecord::install(nullptr);
    }

    // Wraps the records in a resources root and returns the single decoded one, or null when
    // decoding fails, the count is not one or the type is not T. The ASSERT macros of gtest need a
    // void function, so this one uses EXPECT and the tests assert the returned Ref themselves.
    template <class T>
    core::Ref<T> decodeOne(const std::string& records) {
        OFDecodedResponse reply = decodeResponse("<resources>" + records + "</resources>", *m_map, nullptr);
        EXPECT_TRUE(reply.series) << reply.error;
        if (!reply.series || reply.series->count() != 1) return nullptr;
        // The new reference keeps the record after reply and its hold on the series go away.
        return core::keepAlive(dynamic_cast<T*>(reply.series->objectAtIndex(0)));
    }

    OFPointer<OFResourceNameMap> m_map;
    clienttesting::TestContext m_context;
};

// Gives a missing user a visible text, so that it cannot be mistaken for a user without a name,
// which yields an empty string.
std::string nameOf(const core::Ref<OFResource>& user) {
    return user ? user->fieldText("name").value_or("") : "(none)";
}

TEST_F(MessagingRecordsTest, TheConversationPartnerIsWhoeverIsNotTheLocalUser) {
    const std::string me = "<id>1</id><name>Ann</name>", bob = "<id>2</id><name>Bob</name>",
                      cy = "<id>3</id><name>Cy</name>";
    // Ann has the local id 1. The first two rows swap the elements and still expect Bob; in the
    // last row the only user is the local one, so no partner is set.
    struct Case {
        std::string body;
        std::string partner;
    } cases[] = {
        {"<user>" + me + "</user><other_user>" + bob + "</other_user>", "Bob"},
        {"<user>" + bob + "</user><other_user>" + me + "</other_user>", "Bob"},
        {"<user>" + bob + "</user><other_user>" + cy + "</other_user>", "Cy"},  // neither local: the later
        {"<user>" + me + "</user>", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto conversation =
            decodeOne<OFConversation>("<conversation><id>5</id>" + c.body + "</conversation>");
        ASSERT_TRUE(conversation);
        EXPECT_EQ(nameOf(conversation->otherUser), c.partner);
    }
}

TEST_F(MessagingRecordsTest, SubscriptionTypeAndCountsReadAndWriteBack) {
    // A fresh record already has type kForum, so the Conversation row is the one that shows the
    // text changing it.
    struct Case {
        const char* typeText;
        int32_t type;
    } cases[] = {{"Forum", OFSubscription::kForum},
                 {"Conversation", OFSubscription::kConversation},
                 {"Poll", OFSubscription::kForum}};  // unknown: unchanged from a fresh record
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeText);
        auto s =
            decodeOne<OFSubscription>(std::string("<subscription><id>1</id><unread_count>7</unread_count>"
                                                  "<locked>true</locked><discussion_type>") +
                                      c.typeText + "</discussion_type></subscription>");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->type, c.type);
        EXPECT_EQ(s->unreadCount, 7);
        EXPECT_TRUE(s->locked);
        const std::string xml = s->toResourceArrayXml();
        // The count and the flag are held as an integer and a bool, and must be written back as
        // the text they were read from.
        EXPECT_NE(xml.find("<unread_count>7</unread_count>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<locked>true</locked>"), std::string::npos) << xml;
    }
    // A zero must be written out as a value, not left out as if the field were unset.
    auto zero =
        decodeOne<OFConversation>("<conversation><id>1</id><posts_count>0</posts_count></conversation>");
    ASSERT_TRUE(zero);
    EXPECT_NE(zero->toResourceArrayXml().find("<posts_count>0</posts_count>"), std::string::npos);
}

TEST_F(MessagingRecordsTest, TopicLevelsFollowTheTreeAndChildrenAddedLater) {
    auto root = decodeOne<OFForumTopic>(
        "<topic><id>1</id><name>A</name><parent_id></parent_id><children><topic><id>2</id><parent_id>1</"
        "parent_id>"
        "<children><topic><id>3</id><parent_id>2</parent_id></topic></children></topic></children></topic>");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->hasParent());
    // One call on the root numbers the whole tree: each level is its parent's plus one, so 0 here
    // gives 1 and 2 below.
    root->setIndentLevel(0);
    auto& child = dynamic_cast<OFForumTopic&>(*root->children()[0]);
    auto& grandchild = dynamic_cast<OFForumTopic&>(*child.children()[0]);
    EXPECT_EQ(child.indentLevel(), 1);
    EXPECT_EQ(grandchild.indentLevel(), 2);
    EXPECT_TRUE(grandchild.hasParent());
    // With the root at 4 the child stands at 5, so a topic hung below the child afterwards gets 6
    // without another setIndentLevel call.
    root->setIndentLevel(4);
    auto late = OFForumTopic::make();
    child.setChildren({late});
    EXPECT_EQ(late->indentLevel(), 6);
    EXPECT_EQ(OFForumTopic::suggestionsTopic("12")->title, "Suggestions");
    EXPECT_EQ(OFForumTopic::announcementsTopic()->resourceId(), "announcements");
}

TEST_F(MessagingRecordsTest, PostsAndChatLinesDecode) {
    auto post = decodeOne<OFForumPost>(
        "<post><id>9</id><body>hi</body><user><id>2</id><name>Bob</name></user>"
        "<discussion_id>10</discussion_id></post>");
    ASSERT_TRUE(post);
    EXPECT_FALSE(post->isDiscussionConversation);  // absent: a forum post
    EXPECT_EQ(nameOf(post->author), "Bob");
    // The std::string wrapper makes this a comparison of text; EXPECT_EQ on two C strings would
    // compare their pointers.
    EXPECT_EQ(std::string(post->getResourceDiscoveredNotification()), "post_discovered");

    auto line = decodeOne<OFChatMessage>(
        "<chat_message><id>4</id><message>gg</message><date>yesterday</date>"
        "<player_current_game_icon_url>http://i/x.png</player_current_game_icon_url>"
        "<local_user_owns_application>true</local_user_owns_application><user><name>Cy</name></user>"
        "</chat_message>");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->message, "gg");
    // The date is kept as the text received; a word in its place shows that it is not parsed.
    EXPECT_EQ(line->date, "yesterday");
    EXPECT_EQ(line->playerCurrentGameIconUrl, "http://i/x.png");
    EXPECT_TRUE(line->doesLocalPlayerOwnGame);
    EXPECT_EQ(nameOf(line->user), "Cy");

    // Without an installed user class, nested users are skipped.
    OFUserRecord::install(nullptr);
    // Only the nested user is lost: the post itself must still decode, with a null author.
    auto anonymous = decodeOne<OFForumPost>("<post><id>9</id><user><name>Bob</name></user></post>");
    ASSERT_TRUE(anonymous);
    EXPECT_FALSE(anonymous->author);
}

}  // namespace
}  // namespace messaging
