#pragma once
// The forum records: a topic of a game's forum tree, a discussion thread
// and a post (also the messages of one-to-one conversations and the posts
// the presence connection pushes). Dates keep the server's text
// ("yyyy-MM-dd'T'HH:mm:ss'Z'").
//
// Main thread; each class's data map is built on first use.
#include <cstdint>
#include <optional>
#include <string>

#include "online/client/resource/OFResource.h"

namespace messaging {

class OFForumTopic : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFForumTopic> make();
    const char* getResourceName() const override { return "topic"; }
    const OFResourceDataMap& getDataMap() const override;

    // A topic made by the client: "Suggestions" with the given id (none or
    // empty: the running game's suggestions forum from the last bootstrap),
    // "Announcements" with the id "announcements".
    static core::Ref<OFForumTopic> suggestionsTopic(const std::optional<std::string>& id);
    static core::Ref<OFForumTopic> announcementsTopic();

    // Sets the level of the topic and, one deeper each, of its whole subtree.
    void setIndentLevel(int32_t level);
    int32_t indentLevel() const { return m_indentLevel; }
    // Stores the children and gives them the topic's level plus one.
    void setChildren(OFResourceRecords children);
    const OFResourceRecords& children() const { return m_children; }
    bool hasChildren() const { return !m_children.empty(); }
    bool hasParent() const { return !parentId.empty(); }
    std::string threadCountAsString() const { return std::to_string(threadCount); }

    std::string title;
    std::string parentId;
    int32_t threadCount = 0;
    bool isShowingChildren = false;

protected:
    OFForumTopic() = default;

private:
    OFResourceRecords m_children;
    int32_t m_indentLevel = 0;
};

class OFForumThread : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "discussion"; }
    const OFResourceDataMap& getDataMap() const override;
    std::string postCountAsString() const { return std::to_string(postCount); }

    std::string title;
    core::Ref<OFResource> lastPostAuthor;  // a user record
    std::string date;                      // of the last update
    int32_t postCount = 0;
    bool isLocked = false;
    bool isSticky = false;
    bool isSubscribed = false;

protected:
    OFForumThread() = default;

private:
    static core::Ref<core::Object> create();
};

class OFForumPost : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "post"; }
    const char* getResourceDiscoveredNotification() const override { return "post_discovered"; }
    const OFResourceDataMap& getDataMap() const override;

    core::Ref<OFResource> author;  // a user record
    std::string body;
    std::string date;  // of creation
    std::string discussionId;
    // The post belongs to a one-to-one conversation, not a forum thread.
    bool isDiscussionConversation = false;

protected:
    OFForumPost() = default;

private:
    static core::Ref<core::Object> create();
};

}  // namespace messaging
