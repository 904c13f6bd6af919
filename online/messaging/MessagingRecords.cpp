#include "online/messaging/MessagingRecords.h"

#include "online/client/OFUserRecord.h"
#include "online/messaging/ForumRecords.h"
#include "online/messaging/OFMessagingContext.h"
#include "online/messaging/RecordFields.h"

namespace messaging {

const OFResourceClass OFConversation::kClass{"OFConversation", &OFConversation::create};
const OFResourceClass OFSubscription::kClass{"OFSubscription", &OFSubscription::create};
const OFResourceClass OFChatRoomDefinition::kClass{"OFChatRoomDefinition", &OFChatRoomDefinition::create};
const OFResourceClass OFChatRoomInstance::kClass{"OFChatRoomInstance", &OFChatRoomInstance::create};
const OFResourceClass OFChatMessage::kClass{"OFChatMessage", &OFChatMessage::create};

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

void OFConversation::setUser(core::Ref<OFResource> user) {
    if (!user) return;
    const std::string local = OFMessagingContext::localUserId();
    if (!local.empty() && user->resourceId() == local) return;
    otherUser = std::move(user);
}

const OFResourceDataMap& OFConversation::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        addText(*m, "subject", &OFConversation::subject);
        addText(*m, "updated_at", &OFConversation::lastMessageAt);
        addInt(*m, "posts_count", &OFConversation::messageCount);
        for (const char* participant : {"user", "other_user"}) {
            m->addNestedResourceField(
                participant,
                [](core::Object& r, const OFResourceValue& v) {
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
    if (text == "Forum") type = kForum;
    if (text == "Conversation") type = kConversation;
}

std::string OFSubscription::typeText() const {
    return type == kConversation ? "Conversation" : "Forum";
}

const OFResourceDataMap& OFSubscription::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        addText(*m, "discussion_id", &OFSubscription::discussionId);
        addText(*m, "summary", &OFSubscription::summary);
        addText(*m, "title", &OFSubscription::title);
        addText(*m, "updated_at", &OFSubscription::lastActivity);
        addText(*m, "last_viewed_at", &OFSubscription::lastViewed);
        addInt(*m, "unread_count", &OFSubscription::unreadCount);
        addFlag(*m, "locked", &OFSubscription::locked);
        addText(*m, "topic_id", &OFSubscription::topicId);
        m->addField("discussion_type", OFResourceDataMap::makeSetter(&OFSubscription::setTypeFromText),
                    OFResourceDataMap::makeGetter(&OFSubscription::typeText));
        addNested(*m, "user", &OFSubscription::otherUser, &OFUserRecord::kClass);
        addNested(*m, "discussion", &OFSubscription::discussion, &OFForumThread::kClass);
        addNested(*m, "conversation", &OFSubscription::conversation, &OFConversation::kClass);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFChatRoomDefinition::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        addText(*m, "room_name", &OFChatRoomDefinition::roomName, false);
        addText(*m, "room_type", &OFChatRoomDefinition::roomType, false);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFChatRoomInstance::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        addText(*m, "room_name", &OFChatRoomInstance::roomName, false);
        addInt(*m, "num_users_in_room", &OFChatRoomInstance::numUsersInRoom, false);
        addInt(*m, "max_num_users_in_room", &OFChatRoomInstance::maxNumUsersInRoom, false);
        addText(*m, "room_type", &OFChatRoomInstance::roomType, false);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFChatMessage::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        addText(*m, "message", &OFChatMessage::message, false);
        addText(*m, "date", &OFChatMessage::date, false);
        addText(*m, "player_current_game_icon_url", &OFChatMessage::playerCurrentGameIconUrl, false);
        addFlag(*m, "local_user_owns_application", &OFChatMessage::doesLocalPlayerOwnGame, false);
        addNested(*m, "user", &OFChatMessage::user, &OFUserRecord::kClass);
        return m;
    }();
    return *map;
}

}  // namespace messaging
