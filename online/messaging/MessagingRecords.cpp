/*
 * Defines the conversation, subscription and chat room records, and the tables that move named
 * field values in and out of them. Each kClass carries a factory for an empty record, and each
 * getDataMap builds its table once, in a function-local static shared by all instances. Most
 * fields bind directly to a member. Two cases go through methods instead: conversation
 * participants are filtered by setUser, and a subscription's type is translated between text and
 * number.
 */
#include "online/messaging/MessagingRecords.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/client/resource/OFUserRecord.h"
#include "online/messaging/ForumRecords.h"

namespace messaging {

const OFResourceClass OFConversation::kClass{"OFConversation", &OFConversation::create};
const OFResourceClass OFSubscription::kClass{"OFSubscription", &OFSubscription::create};
const OFResourceClass OFChatRoomDefinition::kClass{"OFChatRoomDefinition", &OFChatRoomDefinition::create};
const OFResourceClass OFChatRoomInstance::kClass{"OFChatRoomInstance", &OFChatRoomInstance::create};
const OFResourceClass OFChatMessage::kClass{"OFChatMessage", &OFChatMessage::create};

// The constructors are protected, so each factory is a static member; its Ref is of the base type
// that kClass is given.
core::Ref<core::Object> OFConversation::create() {
    return core::Ref<core::Object>(new OFConversation);
}
core::Ref<core::Object> OFSubscription::create() {
    return core::Ref<core::Object>(new OFSubscription);
}
core::Ref<core::Object> OFChatRoomDefinition::create() {
    return core::Ref<core::Object>(new OFChatRoomDefinition);
}
core::Ref<core::Object> OFChatRoomInstance::create() {
    return core::Ref<core::Object>(new OFChatRoomInstance);
}
core::Ref<core::Object> OFChatMessage::create() {
    return core::Ref<core::Object>(new OFChatMessage);
}

// Keeps the participant who is not the local user. With local id "7", users "7" and "9" leave "9"
// in otherUser in either order, because "7" returns early without clearing anything. The local id
// is read at each call, so a later change of user does not revise records already filled.
void OFConversation::setUser(core::Ref<OFResource> user) {
    if (!user) return;
    const std::string local = OFClientContext::currentLocalUserId();
    // With no local id known nobody can be ruled out, so each user is accepted and the last one
    // set stays.
    if (!local.empty() && user->resourceId() == local) return;
    otherUser = std::move(user);
}

const OFResourceDataMap& OFConversation::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "subject", &OFConversation::subject, true);
        offields::text(*m, "updated_at", &OFConversation::lastMessageAt, true);
        offields::number(*m, "posts_count", &OFConversation::messageCount, true);
        // Both keys share the same pair of functions, which cannot tell which key they serve:
        // either may set otherUser, and reading either answers otherUser.
        for (const char* participant : {"user", "other_user"}) {
            m->addNestedResourceField(
                participant,
                [](core::Object& r, const OFResourceValue& v) {
                    // A value holding no object reference is ignored. The static_cast relies on
                    // this map being applied to OFConversation records only.
                    if (auto* user = std::get_if<core::Ref<core::Object>>(&v))
                        static_cast<OFConversation&>(r).setUser(
                            core::keepAlive(dynamic_cast<OFResource*>(user->get())));
                },
                [](const core::Object& r) {
                    return OFResourceValue(
                        core::Ref<core::Object>(static_cast<const OFConversation&>(r).otherUser));
                },
                &OFUserRecord::kClass);
        }
        return m;
    }();
    return *map;
}

void OFSubscription::setTypeFromText(const std::string& text) {
    // The match is exact and case-sensitive: "forum" matches neither line, so a new record stays
    // kForum, its default.
    if (text == "Forum") type = kForum;
    if (text == "Conversation") type = kConversation;
}

std::string OFSubscription::typeText() const {
    // The member is a plain int32_t, so any number other than kConversation, say 5, also reads as
    // "Forum".
    return type == kConversation ? "Conversation" : "Forum";
}

const OFResourceDataMap& OFSubscription::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "discussion_id", &OFSubscription::discussionId, true);
        offields::text(*m, "summary", &OFSubscription::summary, true);
        offields::text(*m, "title", &OFSubscription::title, true);
        offields::text(*m, "updated_at", &OFSubscription::lastActivity, true);
        offields::text(*m, "last_viewed_at", &OFSubscription::lastViewed, true);
        offields::number(*m, "unread_count", &OFSubscription::unreadCount, true);
        offields::flag(*m, "locked", &OFSubscription::locked, offields::FlagText::TrueFalse);
        offields::text(*m, "topic_id", &OFSubscription::topicId, true);
        // The record holds a number but the field is text, so this entry uses the two translating
        // methods instead of a member; their strings must stay the same for a value to survive a
        // round trip.
        m->addField("discussion_type", OFResourceDataMap::makeSetter(&OFSubscription::setTypeFromText),
                    OFResourceDataMap::makeGetter(&OFSubscription::typeText));
        // Stored as given, without the local user check that OFConversation::setUser makes. The
        // nested conversation below still applies that check to its own participants, as it is
        // filled through its own map.
        offields::nested(*m, "user", &OFSubscription::otherUser, &OFUserRecord::kClass, true);
        offields::nested(*m, "discussion", &OFSubscription::discussion, &OFForumThread::kClass, true);
        offields::nested(*m, "conversation", &OFSubscription::conversation, &OFConversation::kClass, true);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFChatRoomDefinition::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // These members are inherited from OFChatRoom, whose room tests compare roomType with
        // exact strings; until this field is set it is empty and all three tests answer false.
        offields::text(*m, "room_name", &OFChatRoomDefinition::roomName);
        offields::text(*m, "room_type", &OFChatRoomDefinition::roomType);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFChatRoomInstance::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "room_name", &OFChatRoomInstance::roomName);
        offields::number(*m, "num_users_in_room", &OFChatRoomInstance::numUsersInRoom);
        offields::number(*m, "max_num_users_in_room", &OFChatRoomInstance::maxNumUsersInRoom);
        offields::text(*m, "room_type", &OFChatRoomInstance::roomType);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFChatMessage::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "message", &OFChatMessage::message);
        offields::text(*m, "date", &OFChatMessage::date);
        offields::text(*m, "player_current_game_icon_url", &OFChatMessage::playerCurrentGameIconUrl);
        offields::flag(*m, "local_user_owns_application", &OFChatMessage::doesLocalPlayerOwnGame);
        // Bound directly to the member, so a message keeps its user even when that is the local
        // one.
        offields::nested(*m, "user", &OFChatMessage::user, &OFUserRecord::kClass, true);
        return m;
    }();
    return *map;
}

}  // namespace messaging
