#pragma once
// The records of conversations, subscriptions and chat rooms. Dates keep the
// server's text ("yyyy-MM-dd'T'HH:mm:ss'Z'"). Nested users are records of
// the installed user class (OFUserRecord).
//
// Main thread; each class's data map is built on first use.
#include <cstdint>
#include <string>

#include "online/client/resource/OFResource.h"

namespace messaging {

// One conversation in the player's list. "user" and "other_user" both name
// a participant: the one who is not the local user becomes otherUser
// (whatever the order; the later one wins when neither is local).
class OFConversation : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "conversation"; }
    const OFResourceDataMap& getDataMap() const override;
    void setUser(core::Ref<OFResource> user);

    std::string subject;
    core::Ref<OFResource> otherUser;
    std::string lastMessageAt;
    int32_t messageCount = 0;

protected:
    OFConversation() = default;

private:
    static core::Ref<core::Object> create();
};

// A thread or conversation the player follows, with its unread count.
class OFSubscription : public OFResource {
public:
    enum Type : int32_t { kForum = 0, kConversation = 1 };
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "subscription"; }
    const OFResourceDataMap& getDataMap() const override;
    bool isForumThread() const { return type == kForum; }
    bool isConversation() const { return type == kConversation; }
    // "Forum" and "Conversation"; any other text leaves the type as it was.
    void setTypeFromText(const std::string& text);
    std::string typeText() const;

    int32_t type = kForum;
    std::string discussionId, title, summary, lastActivity, lastViewed, topicId;
    int32_t unreadCount = 0;
    bool locked = false;
    core::Ref<OFResource> otherUser;     // a user record
    core::Ref<OFResource> conversation;  // an OFConversation
    core::Ref<OFResource> discussion;    // an OFForumThread

protected:
    OFSubscription() = default;

private:
    static core::Ref<core::Object> create();
};

inline constexpr const char* kGlobalRoomType = "global_room";
inline constexpr const char* kApplicationRoomType = "application_room";
inline constexpr const char* kDeveloperRoomType = "developer_room";

// What both kinds of room record answer.
class OFChatRoom : public OFResource {
public:
    bool isGlobalRoom() const { return roomType == kGlobalRoomType; }
    bool isApplicationRoom() const { return roomType == kApplicationRoomType; }
    bool isDeveloperRoom() const { return roomType == kDeveloperRoomType; }

    std::string roomName;
    std::string roomType;

protected:
    OFChatRoom() = default;
};

class OFChatRoomDefinition : public OFChatRoom {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "chat_room_definition"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_chat_room_definition_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

protected:
    OFChatRoomDefinition() = default;

private:
    static core::Ref<core::Object> create();
};

class OFChatRoomInstance : public OFChatRoom {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "chat_room_instance"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_chat_room_instance_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    int32_t numUsersInRoom = 0;
    int32_t maxNumUsersInRoom = 0;

protected:
    OFChatRoomInstance() = default;

private:
    static core::Ref<core::Object> create();
};

// A chat line; arrives through the poller, never by a request of its own.
class OFChatMessage : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "chat_message"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_chat_message_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    std::string message;
    std::string date;  // the server's text, unconverted
    std::string playerCurrentGameIconUrl;
    bool doesLocalPlayerOwnGame = false;
    core::Ref<OFResource> user;

protected:
    OFChatMessage() = default;

private:
    static core::Ref<core::Object> create();
};

}  // namespace messaging
