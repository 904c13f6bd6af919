#pragma once
// The forum's two list pages:
//   OFForumTopicListController ("ForumTopicList", titled "Forums & Chat"):
//     the topics of the page's context game (the local game without one),
//     GET client_applications/<id>/forums.xml; a topic opens its threads,
//     the entry without an id opens the chat room kinds, global rooms only
//     ("SelectChatRoomDefinition", by name);
//   OFForumThreadListController ("ForumThreadList", titled by its topic):
//     the threads of one topic a page at a time (topics/<id>/discussions.xml);
//     pages of areas below this one, which load it by name, give it its
//     topic through its registered action "setTopic" (a messaging::OFForumTopic);
//     a compose button that opens the new-thread form and reloads the list
//     when it shows again; a thread opens its posts.
// Each page finds the running forum service when its view loads (a failed
// load, logged, without one). Main thread only.
#include <string>

#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/messaging/ForumRecords.h"
#include "online/messaging/OFForumService.h"
#include "platform/ui/layout/ClassRegistry.h"

// The cell maker every forum and chat list uses: cells by name through the
// controller loader, owned by `owner`.
void OFUseLoaderCells(OFTableControllerHelper& owner);
// The running forum service, logged when there is none.
messaging::OFForumService* OFRunningForumService(const char* page);

class OFForumTopicListController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "ForumTopicList";
    // Registers the topic and thread lists.
    static void registerClasses(ui::ClassRegistry& registry);
    static core::Ref<OFForumTopicListController> topicBrowser();

    bool initWithStyle(ui::TableViewStyle style) override;
    void viewWillAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return "There are no available discussions"; }
    bool usePlainTableSectionHeaders() override { return true; }
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFForumTopicListController() = default;
};

class OFForumThreadListController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "ForumThreadList";
    static core::Ref<OFForumThreadListController> threadBrowser(messaging::OFForumTopic* topic);

    bool initWithStyle(ui::TableViewStyle style) override;
    messaging::OFForumTopic* topic() const { return m_topic.get(); }
    void setTopic(messaging::OFForumTopic* topic) { m_topic = core::keepAlive(topic); }
    // The registered "setTopic": the object when it is a topic, else none.
    void setTopicObject(core::Object* topic) { setTopic(dynamic_cast<messaging::OFForumTopic*>(topic)); }
    bool justPostedNewThread() const { return m_justPostedNewThread; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return "There are no discussions"; }
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return m_justPostedNewThread; }
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // The compose button: the new-thread form for this topic.
    void post();

protected:
    friend class OFForumTopicListController;  // registers it
    OFForumThreadListController() = default;

private:
    core::Ref<messaging::OFForumTopic> m_topic;
    bool m_justPostedNewThread = false;
};
