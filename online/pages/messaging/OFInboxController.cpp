// Sections: the list page · the two filtered lists · the row · the action row
#include "online/pages/messaging/OFInboxController.h"

#include <algorithm>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/messaging/ForumRecords.h"
#include "online/messaging/MessagingRecords.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/social/OFFriendPickerController.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

namespace {

// Keeps the records that are (or are not) conversations, and the page header.
void keepSubscriptionsOfKind(OFPaginatedSeries* series, bool conversations) {
    // A missing series is left as it is, so callers may pass on whatever the server's answer gave
    // them.
    if (!series) return;
    OFResourceRecords kept;
    for (const auto& object : series->objects()) {
        auto* subscription = dynamic_cast<messaging::OFSubscription*>(object.get());
        // A record of another type is dropped whichever list asks, and so is a subscription that
        // is neither a conversation nor a forum thread.
        if (!subscription) continue;
        if (conversations ? subscription->isConversation() : subscription->isForumThread())
            kept.push_back(object);
    }
    // The header gets its own reference before the records are replaced, so it outlives setObjects
    // whatever that does with the series' header, and is then put back on the filtered series.
    core::Ref<OFPaginatedSeriesHeader> header = core::keepAlive(series->header());
    series->setObjects(std::move(kept));
    series->setHeader(header.get());
}

// Counts the subscriptions that have something unread, not the unread messages in them: rows with
// unread counts of 5, 0 and 2 give 2, not 7. A null series gives 0.
int unreadSubscriptions(OFPaginatedSeries* series) {
    int unread = 0;
    if (!series) return unread;
    for (const auto& object : series->objects())
        if (auto* subscription = dynamic_cast<messaging::OFSubscription*>(object.get()))
            if (subscription->unreadCount >= 1) ++unread;
    return unread;
}

}  // namespace

// ---- the list page

void OFInboxController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFInboxController, ui::TableViewController>(
        "OFInboxController", [] { return core::Ref<OFInboxController>(new OFInboxController); });
    registry
        .add<OFInboxIMConversationsController, ui::TableViewController>(
            "OFInboxIMConversationsController",
            [] { return core::Ref<OFInboxIMConversationsController>(new OFInboxIMConversationsController); })
        .action("newMessagePressed", &OFInboxIMConversationsController::newMessagePressed);
    registry.add<OFInboxSubscribedForumThreadsController, ui::TableViewController>(
        "OFInboxSubscribedForumThreadsController", [] {
            return core::Ref<OFInboxSubscribedForumThreadsController>(
                new OFInboxSubscribedForumThreadsController);
        });
    registry
        .add<OFInboxCell, ui::TableViewCell>("OFInboxCell",
                                             [] { return core::Ref<OFInboxCell>(new OFInboxCell); })
        .action("toggleExpansion", &OFInboxCell::toggleExpansion);
    // The action row is registered as "OFInboxActionCell", which is not its class name; a lookup
    // by "OFInboxIMActionCell" would not match this entry.
    registry
        .add<OFInboxIMActionCell, ui::TableViewCell>(
            "OFInboxActionCell", [] { return core::Ref<OFInboxIMActionCell>(new OFInboxIMActionCell); })
        .action("deletePressed", &OFInboxIMActionCell::deletePressed);
}

bool OFInboxController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFInboxController::viewDidLoad() {
    // Both services are looked up before the base's viewDidLoad, so that a load started there
    // already has them. One that is set beforehand is kept. Either may still be null afterwards;
    // the methods that use them check again.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<messaging::OFSubscriptionService>());
    if (!m_conversationService)
        m_conversationService = core::keepAlive(OFClientServices::get<messaging::OFConversationService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFInboxController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // Picks up a player that beginConversationWith could only store because the view was not yet
    // in a window. The pending player is cleared by the answer, success or failure, so coming back
    // to the page later does not start the conversation again.
    if (m_pendingConversationUser) {
        showLoadingScreen();
        startConversation();
    }
}

void OFInboxController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFSubscription>(kCellName);
}

void OFInboxController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFInboxController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                              const OFDelegate& failure) {
    if (!m_service) {
        // The failure delegate is called at once, before this method returns, so the caller still
        // gets an answer and is not left waiting for one.
        core::log("OFInboxController: no subscription service is running; the inbox stays empty");
        failure.invoke(nullptr);
        return;
    }
    m_service->getSubscriptionsPage(page, success, failure);
}

void OFInboxController::keepSubscriptions(OFPaginatedSeries* series, bool conversations) {
    keepSubscriptionsOfKind(series, conversations);
}

// Starts a conversation now if the page is on screen; otherwise the player is only remembered and
// viewDidAppear starts it. A null user cancels the pending player and starts nothing.
void OFInboxController::beginConversationWith(OFUser* user) {
    m_pendingConversationUser = core::keepAlive(user);
    if (user && isViewLoaded() && view()->window()) {
        showLoadingScreen();
        startConversation();
    }
}

// Sends the request for the pending player and leaves that player in place until the answer comes,
// because both answer handlers work from it. Callers show the loading screen first; the handlers
// hide it.
void OFInboxController::startConversation() {
    if (!m_pendingConversationUser) return;
    // Without a service or a player id no request goes out, so the error handler is called
    // directly. It clears the pending player and takes down the loading screen the caller has put
    // up.
    if (!m_conversationService || !m_pendingConversationUser->resourceId()) {
        core::log("OFInboxController: no conversation service or no player to talk to");
        onConversationError(nullptr, nullptr);
        return;
    }
    m_conversationService->startConversationWithUser(
        *m_pendingConversationUser->resourceId(),
        OFDelegate(this, CORE_SELECTOR(OFInboxController, onConversationStarted)),
        OFDelegate(this, CORE_SELECTOR(OFInboxController, onConversationError)));
}

void OFInboxController::onConversationStarted(core::Object* records, core::Object*) {
    // No pending player means the request has already been answered or cancelled; a late second
    // answer is dropped here and cannot push a second page.
    if (!m_pendingConversationUser) return;
    hideLoadingScreen();
    auto* series = dynamic_cast<OFPaginatedSeries*>(records);
    // Just one record counts as a started conversation: an answer with 0 or 2 records leaves this
    // null and ends in the alert below.
    auto* conversation = series && series->count() == 1
                             ? dynamic_cast<messaging::OFConversation*>(series->objectAtIndex(0))
                             : nullptr;
    // The player is moved out before the answer is checked, so the pending slot is empty on both
    // ways out, while the local reference keeps the record alive for the new page.
    const core::Ref<OFUser> user = std::move(m_pendingConversationUser);
    if (!conversation || !conversation->resourceId()) {
        OFCommunityLook::showAlert("Error", kStartErrorMessage, "Ok");
        return;
    }
    // The other player as the server's record names them is preferred; the player chosen here
    // stands in when the conversation carries no user record.
    auto* other = dynamic_cast<OFUser*>(conversation->otherUser.get());
    core::Ref<OFConversationController> page =
        OFConversationController::conversationWithId(conversation->resourceId(), other ? other : user.get());
    OFCommunityLook::pushOnStackOf(*this, page.get());
}

// Serves both the service's failure and the early exit of startConversation, which passes nulls;
// neither argument is read. Clearing the player first keeps the next viewDidAppear from trying
// again.
void OFInboxController::onConversationError(core::Object*, core::Object*) {
    m_pendingConversationUser = nullptr;
    hideLoadingScreen();
    OFCommunityLook::showAlert("Error", kStartErrorMessage, "Ok");
}

void OFInboxController::pickerFinishedWithSelectedUser(OFUser* user) {
    // The picker is reported closed before anything else, which lets the conversations list enable
    // its compose button again whatever becomes of the request.
    onPickerClosed();
    m_pendingConversationUser = core::keepAlive(user);
    showLoadingScreen();
    startConversation();
}

void OFInboxController::pickerCancelled() {
    onPickerClosed();
}

void OFInboxController::actionPressedForTag(int tag, const ui::IndexPath& path) {
    if (tag != kDeleteTag) return;
    auto* subscription = dynamic_cast<messaging::OFSubscription*>(recordAtIndexPath(path));
    // Deletion is offered for conversations alone, and needs the discussion id that the request
    // will be sent with. Any other row ignores the action.
    if (!subscription || !subscription->isConversation() || subscription->discussionId.empty()) return;
    // The id, not the row: the list may reload before the player answers.
    m_discussionIdToDelete = subscription->discussionId;
    // The sheet is kept in a member because actionSheetClickedButtonAtIndex recognises it by
    // pointer.
    m_deleteIMSheet = ui::ActionSheet::sheetWithTitle(kDeleteSheetTitle, this, "Cancel", "Delete", {});
    if (m_deleteIMSheet && isViewLoaded()) m_deleteIMSheet->showInView(view());
}

void OFInboxController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int32_t index) {
    // Sheets this page did not open for a deletion belong to the base class and are passed on
    // untouched.
    if (!sheet || sheet != m_deleteIMSheet.get()) {
        OFTableSequenceControllerHelper::actionSheetClickedButtonAtIndex(sheet, index);
        return;
    }
    const std::optional<std::string> id = std::move(m_discussionIdToDelete);
    // Moving from an optional leaves it holding an emptied string, not empty itself, so it needs
    // the reset. Sheet and id are both cleared before the button is looked at, so "Cancel" leaves
    // nothing behind for a later sheet.
    m_discussionIdToDelete.reset();
    m_deleteIMSheet = nullptr;
    if (index == sheet->cancelButtonIndex() || !id) return;
    if (!m_conversationService) {
        // Without a service the player gets the same alert and reload as after a refused deletion.
        onDeletionFailed(nullptr, nullptr);
        return;
    }
    m_conversationService->deleteConversation(
        *id, OFDelegate(this, CORE_SELECTOR(OFInboxController, onDeletionSucceeded)),
        OFDelegate(this, CORE_SELECTOR(OFInboxController, onDeletionFailed)));
}

void OFInboxController::onDeletionSucceeded(core::Object*, core::Object*) {
    // The row is not taken out locally; the list is asked for again, so what it shows comes from
    // the server.
    reloadDataFromServer();
}

void OFInboxController::onDeletionFailed(core::Object*, core::Object*) {
    OFCommunityLook::showAlert("Error", kDeleteErrorMessage, "Ok");
    // The list is reloaded after a failure too, since the row may no longer match what the server
    // holds.
    reloadDataFromServer();
}

void OFInboxController::onCellWasClicked(core::Object* record, const ui::IndexPath& path) {
    // A tap on an opened action row does not open a page; its button has its own action.
    if (cellTypeAtIndexPath(path) == OFTableRowType::Expanded) return;
    auto* subscription = dynamic_cast<messaging::OFSubscription*>(record);
    if (!subscription) return;
    core::Ref<ui::ViewController> page;
    if (subscription->isForumThread()) {
        auto* thread = dynamic_cast<messaging::OFForumThread*>(subscription->discussion.get());
        // The thread page is built from the thread record itself, so a subscription that came
        // without one does nothing when tapped.
        if (!thread) return;
        // The subscription carries the topic's id but no topic record, so a bare topic holding
        // just that id is made for the thread page.
        core::Ref<messaging::OFForumTopic> topic = messaging::OFForumTopic::make();
        topic->setResourceId(subscription->topicId);
        // A thread reached through a subscription is subscribed to by definition; the mark is set
        // before the page is made so that it starts out with it.
        thread->isSubscribed = true;
        page = OFForumThreadViewController::threadView(thread, topic.get());
    } else if (subscription->isConversation()) {
        // Because the id is passed, the page loads that conversation's posts and does not start a
        // new one. A missing or different user record arrives as null, which the page counts as no
        // player.
        page = OFConversationController::conversationWithId(
            subscription->discussionId, dynamic_cast<OFUser*>(subscription->otherUser.get()));
    }
    // The page is still null here when the subscription is of neither kind, and the tap then has
    // no effect.
    if (page) OFCommunityLook::pushOnStackOf(*this, page.get());
}

// ---- the two filtered lists

void OFInboxIMConversationsController::loadView() {
    OFInboxController::loadView();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithSystemItem(
            ui::BarButtonSystemItem::Compose, this,
            core::CallSelector(CORE_SELECTOR(OFInboxIMConversationsController, newMessagePressed)))
            .get());
}

void OFInboxIMConversationsController::viewWillAppear(bool animated) {
    OFInboxController::viewWillAppear(animated);
    setTitle(kTitle);
}

void OFInboxIMConversationsController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    OFInboxController::onBeforeResourcesProcessed(series);
    // Filtering happens here, before the records are processed, so that forum threads do not
    // become rows of this list.
    keepSubscriptions(series, true);
}

void OFInboxIMConversationsController::onResourcesDownloaded(OFPaginatedSeries* series) {
    OFInboxController::onResourcesDownloaded(series);
    // unreadSubscriptions does not look at the kind of a record, so this is a count of
    // conversations only once onBeforeResourcesProcessed has filtered the series. It covers the
    // records of this series alone.
    ZaruZudiv::setUnreadIMCount(unreadSubscriptions(series));
}

void OFInboxIMConversationsController::newMessagePressed() {
    // The button is disabled while the picker is open, so a second tap cannot launch another one.
    if (ui::BarButtonItem* compose = navigationItem()->rightBarButtonItem()) compose->setEnabled(false);
    // If the picker does not open, no picker callback will follow, so the button is enabled again
    // right here.
    if (!OFFriendPickerController::launchPickerWithDelegate(this, kPickerPrompt)) onPickerClosed();
}

// Reached from both picker callbacks of the base class, selection and cancellation, as well as
// from a failed launch.
void OFInboxIMConversationsController::onPickerClosed() {
    if (ui::BarButtonItem* compose = navigationItem()->rightBarButtonItem()) compose->setEnabled(true);
}

void OFInboxSubscribedForumThreadsController::viewWillAppear(bool animated) {
    OFInboxController::viewWillAppear(animated);
    setTitle(kTitle);
}

void OFInboxSubscribedForumThreadsController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    OFInboxController::onBeforeResourcesProcessed(series);
    // The counterpart of the conversations list: false keeps the forum threads and drops the
    // conversations.
    keepSubscriptions(series, false);
}

void OFInboxSubscribedForumThreadsController::onResourcesDownloaded(OFPaginatedSeries* series) {
    OFInboxController::onResourcesDownloaded(series);
    // As with conversations, the figure is the number of threads with unread posts, not the number
    // of posts, and relies on the series having been filtered first.
    ZaruZudiv::setUnreadPostCount(unreadSubscriptions(series));
}

// ---- the row

bool OFInboxCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kMinimumHeight));
    ui::View* content = contentView();
    m_iconView = ui::ImageView::imageViewWithFrame(gfx::makeRect(4, 5, 48, 44));
    m_iconView->setContentMode(ui::ContentMode::Center);
    content->addSubview(m_iconView.get());
    // Added after the icon view, so the picture is drawn over it: it spans 10 to 48 across and 8
    // to 46 down, inside the icon's 4 to 52 and 5 to 49.
    m_profilePictureView = OFImageView::imageViewWithFrame(gfx::makeRect(10, 8, 38, 38));
    content->addSubview(m_profilePictureView.get());
    m_titleLabel = OFCommunityLook::addLabel(content, gfx::makeRect(76, 15, 166, 18), 14, true);
    m_titleLabel->setNumberOfLines(2);
    m_typeLabel = OFCommunityLook::addLabel(content, gfx::makeRect(76, 2, 166, 13), 11, false,
                                            OFCommunityLook::kLinkInk);
    m_bodyPreviewLabel = OFCommunityLook::addLabel(content, gfx::makeRect(76, 33, 196, 16), 12, false,
                                                   OFCommunityLook::kMutedInk);
    m_bodyPreviewLabel->setNumberOfLines(2);
    m_unreadBadge = OFBadgeView::redBadge();
    m_unreadBadge->setFrame(gfx::makeRect(246, 4, OFBadgeView::kMinimumSide, OFBadgeView::kMinimumSide));
    content->addSubview(m_unreadBadge.get());
    m_expandButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_expandButton->setFrame(gfx::makeRect(280, 11, 34, 32));
    // The badge and the button keep to the row's right edge at any width.
    m_unreadBadge->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    m_expandButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    m_expandButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFInboxCell, toggleExpansion)),
                              ui::ControlEvent::TouchUpInside);
    content->addSubview(m_expandButton.get());
    // The largest heights the two texts may take: their lines as laid out.
    m_cachedTitleMaxHeight =
        m_titleLabel->frame().size.height * float(std::max(1, m_titleLabel->numberOfLines()));
    m_cachedBodyMaxHeight =
        m_bodyPreviewLabel->frame().size.height * float(std::max(1, m_bodyPreviewLabel->numberOfLines()));
    fixupExpandIcon();
    return true;
}

// Fills the row in two steps: first the parts that depend on the kind of subscription, then the
// layout from top to bottom, each height feeding the next position. Cells are reused, so each of
// the two kinds sets again whatever the other one changes, such as hidden views and the icon's
// width.
void OFInboxCell::onResourceChanged(core::Object* record) {
    auto* subscription = dynamic_cast<messaging::OFSubscription*>(record);
    if (!subscription) return;
    gfx::Rect icon = m_iconView->frame();
    if (subscription->isForumThread()) {
        auto* thread = dynamic_cast<messaging::OFForumThread*>(subscription->discussion.get());
        // A subscription without its thread record gets the normal icon, as an unlocked thread
        // does.
        m_iconView->setImage(ui::Image::named(thread && thread->isLocked ? "OFForumThreadLockedIcon.png"
                                                                         : "OFForumThreadNormalIcon.png")
                                 .get());
        m_typeLabel->setText("Forum Posting");
        m_titleLabel->setText(subscription->title);
        m_profilePictureView->setHidden(true);
        // Threads have no action row to open, since only conversations can be deleted from here.
        m_expandButton->setHidden(true);
        icon.size.width = 48;
    } else if (subscription->isConversation()) {
        auto* other = dynamic_cast<OFUser*>(subscription->otherUser.get());
        m_iconView->setImage(ui::Image::named("OFPlayerFrameIM.png").get());
        m_typeLabel->setText("IM Conversation");
        // A conversation without a user record shows an empty title, replacing the name left by
        // the row's previous record.
        m_titleLabel->setText(other ? other->name() : std::string());
        m_profilePictureView->useProfilePictureFromUser(other);
        m_profilePictureView->setUnframed(true);
        m_profilePictureView->setHidden(false);
        m_expandButton->setHidden(false);
        // The image is centred in its view, so the wider frame also moves it: the middle goes from
        // 4 + 24 = 28 to 4 + 32.5 = 36.5 points.
        icon.size.width = 65;
    } else {
        m_titleLabel->setText("");
    }
    m_iconView->setFrame(icon);

    gfx::Rect title = m_titleLabel->frame();
    // The text is measured at the label's fixed width and cut off at two lines, so a long title
    // cannot push the preview down without limit.
    title.size.height =
        std::min(m_cachedTitleMaxHeight,
                 OFCommunityLook::textHeight(m_titleLabel->text(), m_titleLabel->font(), title.size.width));
    m_titleLabel->setFrame(title);
    gfx::Rect body = m_bodyPreviewLabel->frame();
    // The preview starts where the title ends: at 15 + 18 = 33 for a title 18 points high, at 15 +
    // 36 = 51 for one at its limit.
    body.origin.y = title.origin.y + title.size.height;
    body.size.height = std::min(
        m_cachedBodyMaxHeight,
        OFCommunityLook::textHeight(subscription->summary, m_bodyPreviewLabel->font(), body.size.width));
    m_bodyPreviewLabel->setFrame(body);
    m_bodyPreviewLabel->setText(subscription->summary);
    m_unreadBadge->setValue(subscription->unreadCount);
    m_unreadBadge->setHidden(subscription->unreadCount == 0);
    gfx::Rect cell = frame();
    // The row ends 5 points below the preview but is never lower than kMinimumHeight. With both
    // texts at their limits that is 51 + 32 + 5 = 88 points.
    cell.size.height = std::max(kMinimumHeight, body.origin.y + body.size.height + 5);
    setFrame(cell);
    fixupExpandIcon();  // a reused cell shows another record's row
}

void OFInboxCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    // The arrow is worked out again at each layout, so a row opened or closed by other means than
    // its own button catches up.
    fixupExpandIcon();
}

// Gives no path when the cell has no owning page, the page has no table, or the table does not
// currently hold this cell.
std::optional<ui::IndexPath> OFInboxCell::ownPath() const {
    OFTableControllerHelper* page = owningTable();
    ui::TableView* table = page ? page->tableView() : nullptr;
    return table ? table->indexPathForCell(this) : std::nullopt;
}

// Opens or closes this row's action row, first closing another visible open one, so that the
// button leaves at most one of the visible rows open.
void OFInboxCell::toggleExpansion() {
    OFTableControllerHelper* page = owningTable();
    ui::TableView* table = page ? page->tableView() : nullptr;
    if (!table) return;
    // Toggling changes the table's rows and may release this cell while the method is still
    // running; the extra reference keeps it alive for the calls that follow.
    const core::Ref<OFInboxCell> keep = core::keepAlive(this);
    for (ui::TableViewCell* visible : table->visibleCells()) {
        auto* other = dynamic_cast<OFInboxCell*>(visible);
        if (!other || other == this) continue;
        const std::optional<ui::IndexPath> path = table->indexPathForCell(other);
        if (!path || !page->isExpandedAtIndexPath(*path)) continue;
        page->toggleExpansionAtIndexPath(*path);
        other->fixupExpandIcon();
        // One row is closed at most, and the loop ends there because the table has just changed
        // under it.
        break;
    }
    // The path is asked for only now: closing a row above this one can move it up, and a path
    // taken before the loop could then point at another row.
    if (const std::optional<ui::IndexPath> path = ownPath()) page->toggleExpansionAtIndexPath(*path);
    fixupExpandIcon();
}

void OFInboxCell::fixupExpandIcon() {
    // Asked of the record's own row state: the cell's table position may
    // still be the old one while rows move.
    bool expanded = false;
    OFTableControllerHelper* page = owningTable();
    // Looks through each section for the very record object this cell shows, by pointer and not by
    // id. Without a page, a record or a match the row counts as closed and gets the down arrow;
    // initWithStyle relies on this before a record is set.
    if (page && resource())
        for (const auto& section : page->sections())
            for (size_t i = 0; section->page && i < section->page->count(); ++i)
                if (section->page->objectAtIndex(i) == resource()) expanded = section->isExpanded(i);
    m_expandButton->setImage(
        ui::Image::named(expanded ? "OFButtonArrowUp.png" : "OFButtonArrowDown.png").get(),
        ui::ControlStateBit::Normal);
}

// ---- the action row

bool OFInboxIMActionCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelperActionCell::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kHeight));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The inlay is made only if the base initialisation has not already left one in place.
    if (!m_inlayView) {
        core::Ref<ui::ImageView> inlay = ui::ImageView::imageViewWithFrame(bounds());
        // If the picture cannot be loaded, the inlay stays as an empty view and the row still
        // works.
        if (core::Ref<ui::Image> picture = ui::Image::named("OFIMActionInlay.png"))
            inlay->setImage(picture->stretchable(15, 35).get());
        inlay->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        contentView()->addSubview(inlay.get());
        // The inlay fills the whole row, so it goes behind anything the base class has put in the
        // content view.
        contentView()->sendSubviewToBack(inlay.get());
        m_inlayView = inlay;
    }
    m_deleteButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The button ends at 218 + 90 = 308, which leaves 12 points to the right edge of the 320-point
    // row.
    m_deleteButton->setFrame(gfx::makeRect(218, 10, 90, 30));
    if (core::Ref<ui::Image> plate = ui::Image::named("OFButtonSmallGrey.png"))
        m_deleteButton->setBackgroundImage(plate->stretchable(8, 8).get(), ui::ControlStateBit::Normal);
    m_deleteButton->setTitle("Delete", ui::ControlStateBit::Normal);
    // This is the tag OFInboxController::actionPressedForTag checks for; with a different one the
    // page would ignore the press.
    m_deleteButton->setTag(OFInboxController::kDeleteTag);
    m_deleteButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFInboxIMActionCell, deletePressed)),
                              ui::ControlEvent::TouchUpInside);
    contentView()->addSubview(m_deleteButton.get());
    return true;
}
