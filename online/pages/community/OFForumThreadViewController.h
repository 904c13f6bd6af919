#pragma once
// A forum thread's posts ("ForumThreadView", titled by the thread), a page
// at a time (discussions/<id>/posts.xml), under a leading row whose button
// adds the thread to the player's conversations or removes it from them
// ("Add To My Conversations    " / "Remove From My Conversations    ", the
// star filled or empty): POST discussions/<id>/subscribe.xml or
// unsubscribe.xml with topic_id; success flips the thread's isSubscribed,
// failure shows "Error Occurred" and changes nothing. The reply button (not
// on a locked thread, nor when a subclass hides it) opens the reply form; a
// tap on a post opens its author's profile in that player's context, told
// the post and this page (the profile can report the post).
//
// The announcement page derives from it (OFAnnouncementDetailController).
// Ownership: the page holds its thread, topic and the leading row's button.
// Main thread only.
#include <string>

#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/messaging/ForumRecords.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFForumThreadViewController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "ForumThreadView";
    static constexpr const char* kSubscribeTitle = "Add To My Conversations    ";
    static constexpr const char* kUnsubscribeTitle = "Remove From My Conversations    ";

    static void registerClasses(ui::ClassRegistry& registry);
    static core::Ref<OFForumThreadViewController> threadView(messaging::OFForumThread* thread,
                                                             messaging::OFForumTopic* topic);

    bool initWithStyle(ui::TableViewStyle style) override;
    messaging::OFForumThread* thread() const { return m_thread.get(); }
    // Keeps the thread; a thread gives the page its title and the button its state.
    void setThread(messaging::OFForumThread* thread);
    messaging::OFForumTopic* topic() const { return m_topic.get(); }
    void setTopic(messaging::OFForumTopic* topic) { m_topic = core::keepAlive(topic); }
    ui::Button* subscribeButton() const { return m_subscribeButton.get(); }
    void setSubscribeButton(ui::Button* button);
    void setSubscribeButtonForSubscriptionStatus(bool subscribed);

    void viewWillAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return "There are no available posts"; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::optional<std::string> leadingCellControllerNameForSection(int) override;
    void onLeadingCellWasLoaded(OFTableCellHelper* cell, int section) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

    // After the player's own post: reloads the thread and then its later
    // pages too, as the load-more row would, so the newest post (the
    // player's, at the end) shows, scrolled into view; never left behind
    // "Load N More".
    void reloadShowingNewestPost();
    void onResourcesDownloaded(OFPaginatedSeries* series) override;

    // The reply button; "Thread is Locked" on a locked thread.
    void reply();
    // The leading row's button.
    void subscribe();

protected:
    OFForumThreadViewController() = default;
    // Set by subclasses before viewWillAppear: no reply button of this page's own.
    bool m_hideSubscribeAndReplyButtons = false;

private:
    void subscribeSucceeded(core::Object*, core::Object*);
    void subscribeFailed(core::Object*, core::Object*);

    core::Ref<messaging::OFForumThread> m_thread;
    core::Ref<messaging::OFForumTopic> m_topic;
    core::Ref<ui::Button> m_subscribeButton;
    bool m_showNewestPost = false;  // set by reloadShowingNewestPost until the last page is in
};
