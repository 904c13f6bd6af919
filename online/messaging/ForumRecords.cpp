/*
 * Defines the three forum records and the tables tying field names to their members. Each kClass
 * pairs a class name with a factory for an empty record; getDataMap supplies setters and getters
 * that take the record as an argument, so one map serves every instance of a class. Topics also
 * form a tree, whose indent levels setChildren keeps in step with depth.
 */
#include "online/messaging/ForumRecords.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/client/resource/OFUserRecord.h"

namespace messaging {

// The lambda converts make()'s Ref of the topic type to the core::Object Ref that create() already
// answers in the other two classes.
const OFResourceClass OFForumTopic::kClass{"OFForumTopic", [] { return core::Ref<core::Object>(make()); }};
const OFResourceClass OFForumThread::kClass{"OFForumThread", &OFForumThread::create};
const OFResourceClass OFForumPost::kClass{"OFForumPost", &OFForumPost::create};

core::Ref<core::Object> OFForumThread::create() {
    return core::Ref<core::Object>(new OFForumThread);
}

core::Ref<core::Object> OFForumPost::create() {
    return core::Ref<core::Object>(new OFForumPost);
}

core::Ref<OFForumTopic> OFForumTopic::make() {
    return core::Ref<OFForumTopic>(new OFForumTopic);
}

core::Ref<OFForumTopic> OFForumTopic::suggestionsTopic(const std::optional<std::string>& id) {
    core::Ref<OFForumTopic> topic = make();
    // An absent id and an empty one are treated alike; when no suggestions forum is known either,
    // the resource id is set empty.
    topic->setResourceId(id && !id->empty() ? *id : ZaruZudiv::suggestionsForumId().value_or(""));
    topic->title = "Suggestions";
    return topic;
}

core::Ref<OFForumTopic> OFForumTopic::announcementsTopic() {
    core::Ref<OFForumTopic> topic = make();
    topic->setResourceId("announcements");
    topic->title = "Announcements";
    return topic;
}

void OFForumTopic::setIndentLevel(int32_t level) {
    m_indentLevel = level;
    // A child that is not an OFForumTopic is skipped. Level 2 here gives children 3 and
    // grandchildren 4.
    for (const core::Ref<core::Object>& child : m_children)
        if (auto* topic = dynamic_cast<OFForumTopic*>(child.get())) topic->setIndentLevel(level + 1);
}

void OFForumTopic::setChildren(OFResourceRecords children) {
    m_children = std::move(children);
    // Reapplying the topic's own level lets a tree be assembled bottom up: a leaf stored in a
    // level 0 parent gets 1; storing that parent in another level 0 topic makes them 2 and 1.
    setIndentLevel(m_indentLevel);
}

const OFResourceDataMap& OFForumTopic::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "name", &OFForumTopic::title, true);
        offields::text(*m, "parent_id", &OFForumTopic::parentId, true);
        offields::number(*m, "discussions_count", &OFForumTopic::threadCount, true);
        // Storing through setChildren, not straight into m_children, updates the indent levels. A
        // value that holds no record list leaves the present children alone.
        m->addNestedResourceArrayField(
            "children",
            [](core::Object& r, const OFResourceValue& v) {
                if (auto* records = std::get_if<OFResourceRecords>(&v))
                    static_cast<OFForumTopic&>(r).setChildren(*records);
            },
            [](const core::Object& r) {
                return OFResourceValue(static_cast<const OFForumTopic&>(r).children());
            });
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFForumThread::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // Keys and members differ in name: "subject" fills title and "user" fills lastPostAuthor,
        // so renaming a member must not change the key.
        offields::text(*m, "subject", &OFForumThread::title, true);
        offields::nested(*m, "user", &OFForumThread::lastPostAuthor, &OFUserRecord::kClass, true);
        offields::text(*m, "updated_at", &OFForumThread::date, true);
        offields::flag(*m, "locked", &OFForumThread::isLocked, offields::FlagText::TrueFalse);
        offields::number(*m, "posts_count", &OFForumThread::postCount, true);
        offields::flag(*m, "sticky", &OFForumThread::isSticky, offields::FlagText::TrueFalse);
        offields::flag(*m, "subscribed", &OFForumThread::isSubscribed, offields::FlagText::TrueFalse);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFForumPost::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "body", &OFForumPost::body, true);
        offields::nested(*m, "user", &OFForumPost::author, &OFUserRecord::kClass, true);
        offields::text(*m, "created_at", &OFForumPost::date, true);
        offields::text(*m, "discussion_id", &OFForumPost::discussionId, true);
        offields::flag(*m, "is_discussion_conversation", &OFForumPost::isDiscussionConversation);
        return m;
    }();
    return *map;
}

}  // namespace messaging
