/*
 * Loads a thread's posts page by page, keeps the conversation button in step with the thread, and
 * leads on to the reply form or to the profile of a post's author. The thread and the button may
 * arrive in either order: each setter refreshes the button, which takes effect once both are
 * there, and the thread's isSubscribed is the state they share. After the player's own post, a
 * flag makes each finished download ask for the next page until the last is in, and then the table
 * scrolls to its end. Subscribing raises the loading screen, and both of its delegates take it
 * down again.
 */
#include "online/pages/community/OFForumThreadViewController.h"

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumCells.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/community/OFPostNewMessage.h"
#include "online/pages/social/OFProfileController.h"
#include "platform/core/Format.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

void OFForumThreadViewController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFForumThreadViewController, ui::TableViewController>(
            "OFForumThreadViewController",
            [] { return core::Ref<OFForumThreadViewController>(new OFForumThreadViewController); })
        .action("_subscribe", &OFForumThreadViewController::subscribe)
        .action("_reply", &OFForumThreadViewController::reply);
}

core::Ref<OFForumThreadViewController> OFForumThreadViewController::threadView(
    messaging::OFForumThread* thread, messaging::OFForumTopic* topic) {
    core::Ref<OFForumThreadViewController> page = OFPages::load<OFForumThreadViewController>();
    if (!page) return nullptr;
    // The leading row may not be loaded yet, in which case only the title is set here and the
    // button gets its look later, in setSubscribeButton.
    page->setThread(thread);
    page->setTopic(topic);
    return page;
}

bool OFForumThreadViewController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFForumThreadViewController::setThread(messaging::OFForumThread* thread) {
    m_thread = core::keepAlive(thread);
    // A null thread drops the old one but leaves the title and the button as they were.
    if (!m_thread) return;
    setTitle(m_thread->title);
    setSubscribeButtonForSubscriptionStatus(m_thread->isSubscribed);
}

void OFForumThreadViewController::setSubscribeButton(ui::Button* button) {
    m_subscribeButton = core::keepAlive(button);
    // Covers the case where the thread came before the button, as it does through threadView.
    if (m_thread) setSubscribeButtonForSubscriptionStatus(m_thread->isSubscribed);
}

void OFForumThreadViewController::setSubscribeButtonForSubscriptionStatus(bool subscribed) {
    if (!m_subscribeButton) return;
    const std::string title = subscribed ? kUnsubscribeTitle : kSubscribeTitle;
    core::Ref<ui::Image> star =
        ui::Image::named(subscribed ? "OFButtonStarFilledSmall.png" : "OFButtonStarEmptySmall.png");
    // All four states get the same title and star, so a pressed or disabled button can't show the
    // opposite offer. For a subscribed thread each state reads kUnsubscribeTitle beside the filled
    // star.
    for (ui::ControlState state : {ui::ControlStateBit::Normal, ui::ControlStateBit::Highlighted,
                                   ui::ControlStateBit::Selected, ui::ControlStateBit::Disabled}) {
        m_subscribeButton->setTitle(title, state);
        m_subscribeButton->setImage(star.get(), state);
    }
}

void OFForumThreadViewController::viewWillAppear(bool animated) {
    if (m_thread) setTitle(m_thread->title);
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // The lock is read here only as the page appears; reply() tests it again, since it can also be
    // called by its registered name.
    if (!m_hideSubscribeAndReplyButtons && m_thread && !m_thread->isLocked)
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::itemWithImage(
                ui::Image::named("OFButtonReplyToThread.png").get(), ui::BarButtonItemStyle::Plain, this,
                core::CallSelector(CORE_SELECTOR(OFForumThreadViewController, reply)))
                .get());
    // Repeated on each appearance, as the thread record is shared and may have changed while the
    // page was covered.
    if (m_thread) setSubscribeButtonForSubscriptionStatus(m_thread->isSubscribed);
}

void OFForumThreadViewController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFForumPost>(OFForumPostCell::kCellName);
}

void OFForumThreadViewController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFForumThreadViewController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                        const OFDelegate& failure) {
    messaging::OFForumService* service = OFRunningForumService("OFForumThreadViewController");
    // A page that was never given a thread reports failure instead of sending a request.
    if (!service || !m_thread) {
        failure.invoke(nullptr);
        return;
    }
    service->getPostsForThread(m_thread->resourceId().value_or(""), static_cast<int>(page), success, failure);
}

void OFForumThreadViewController::reloadShowingNewestPost() {
    // Set before the reload starts, because onResourcesDownloaded reads it when the first page
    // arrives.
    m_showNewestPost = true;
    reloadDataFromServer();
}

void OFForumThreadViewController::onResourcesDownloaded(OFPaginatedSeries* series) {
    // The base goes first, so that sections() already holds the new page when it is examined
    // below.
    OFTableSequenceControllerHelper::onResourcesDownloaded(series);
    if (!m_showNewestPost || sections().empty()) return;
    const OFPaginatedSeries* shown = sections().back()->page.get();
    // With three pages, the reload brings page 1, which is not the last, so page 2 is requested;
    // its arrival requests page 3, and only then does control pass this test. A series without a
    // header counts as complete.
    if (shown && shown->header() && !shown->header()->isLastPageLoaded()) {
        doLoadMore(OFDelegate(), OFDelegate());  // its download comes back here
        return;
    }
    // Cleared before scrolling, so a later load by the player neither fetches further pages nor
    // moves the table.
    m_showNewestPost = false;
    ui::TableView* table = tableView();
    const int section = int(sections().size()) - 1;
    // Row indexes start at 0: 25 rows scroll to row 24. No table or no rows gives 0 and skips the
    // scroll, which would otherwise aim at row -1.
    const int rows = table ? table->numberOfRowsInSection(section) : 0;
    if (rows > 0)
        table->scrollToRowAtIndexPath({section, rows - 1}, ui::TableViewScrollPosition::Bottom, true);
}

std::optional<std::string> OFForumThreadViewController::leadingCellControllerNameForSection(int) {
    return std::string(OFForumSubscribeButtonCell::kCellName);
}

void OFForumThreadViewController::onLeadingCellWasLoaded(OFTableCellHelper* cell, int) {
    auto* leading = dynamic_cast<OFForumSubscribeButtonCell*>(cell);
    if (!leading || !leading->subscribeButton()) return;
    // Earlier targets go first; if the same button were loaded twice, one tap would otherwise call
    // subscribe twice.
    leading->subscribeButton()->removeTarget(nullptr, "", ui::ControlEvent::TouchUpInside);
    leading->subscribeButton()->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFForumThreadViewController, subscribe)),
        ui::ControlEvent::TouchUpInside);
    setSubscribeButton(leading->subscribeButton());
}

void OFForumThreadViewController::reply() {
    if (!m_thread) return;
    if (m_thread->isLocked) {
        OFCommunityLook::showAlert("Thread is Locked", "Cannot post in thread. It is locked.", "Ok");
        return;
    }
    OFCommunityLook::pushOnStackOf(
        *this, OFPostNewMessage::postNewMessageInThread(m_thread.get(), m_topic.get()).get());
}

void OFForumThreadViewController::subscribe() {
    messaging::OFForumService* service = OFRunningForumService("OFForumThreadViewController");
    // Checked before the loading screen goes up, since only the two delegates below take it down.
    if (!m_thread || !service) return;
    showLoadingScreen();
    const std::string threadId = m_thread->resourceId().value_or("");
    const std::string topicId = m_topic ? m_topic->resourceId().value_or("") : std::string();
    const OFDelegate success(this, CORE_SELECTOR(OFForumThreadViewController, subscribeSucceeded));
    const OFDelegate failure(this, CORE_SELECTOR(OFForumThreadViewController, subscribeFailed));
    // The present state picks the request, and it stays untouched until the answer comes, so a
    // failure has nothing to undo.
    if (m_thread->isSubscribed)
        service->unsubscribeFromThread(threadId, topicId, success, failure);
    else
        service->subscribeToThread(threadId, topicId, success, failure);
}

void OFForumThreadViewController::subscribeSucceeded(core::Object*, core::Object*) {
    // Comes before the thread test, so the early return can't leave the loading screen up.
    hideLoadingScreen();
    if (!m_thread) return;
    // The flip mirrors the request sent: false at the tap means subscribeToThread was called, and
    // the thread now becomes true and the button offers removal. Other holders of this record see
    // the change too.
    m_thread->isSubscribed = !m_thread->isSubscribed;
    setSubscribeButtonForSubscriptionStatus(m_thread->isSubscribed);
}

void OFForumThreadViewController::subscribeFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
    // The state still is what it was at the tap, so it names the action that failed: false gives
    // "Could not subscribe to thread."
    const bool subscribed = m_thread && m_thread->isSubscribed;
    OFCommunityLook::showAlert("Error Occurred",
                               core::withObject("Could not %@ thread. Please try again later.",
                                                subscribed ? "unsubscribe from" : "subscribe to"),
                               "Ok");
}

void OFForumThreadViewController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* post = dynamic_cast<messaging::OFForumPost*>(record);
    auto* author = post ? dynamic_cast<OFUser*>(post->author.get()) : nullptr;
    auto* stack = dynamic_cast<OFFramedNavigationController*>(navigationController());
    // A post whose author is no OFUser does nothing when tapped, nor does a page outside a framed
    // navigation stack, which the profile and the push below need.
    if (!author || !stack) return;
    core::Ref<OFProfileController> profile = OFProfileController::getProfileControllerForUser(author, stack);
    if (!profile) return;
    // The post and this page are handed over before the push, so the profile knows both when it
    // first shows.
    profile->setReportUserForumPost(post);
    profile->setForumThreadView(this);
    // The author passed as third argument puts the profile in that player's context.
    stack->pushViewController(profile.get(), true, author);
}
