#pragma once
// The inbox's lists: the player's subscriptions (starred forum threads and
// instant-message conversations) a page at a time from the subscription
// service, each row an OFInboxCell ("Inbox"), fetched again each time the
// page shows, and when a message arrives over the presence connection while
// the page is on top of the dashboard (reloadDataFromServer,
// docs/presence.md).
//   OFInboxController ("Inbox")  both kinds ("Your inbox is empty.").
//   OFInboxIMConversationsController ("InboxIMConversations", "IM
//       Conversations"): conversations only; sets the unread-IM count to the
//       number of conversations with unread posts; its Compose button opens
//       the friend picker ("Select a friend to message") and the friend
//       picked gets a conversation.
//   OFInboxSubscribedForumThreadsController ("InboxSubscribedForumThreads",
//       "Starred Threads"): threads only; sets the unread-post count alike.
//
// Rows: a thread opens the forum's thread view, a conversation the
// conversation page; anything else opens nothing. A conversation's row
// expands (one at a time) into an action row ("InboxAction") whose "Delete"
// asks "Deleting IM" / "Delete"; the conversation deleted is the one whose
// row was used, remembered by its id when the button was pressed (a reload
// in between does not change it). A deletion reloads the list; a failed one
// shows "Error" / "The conversation could not be deleted. Please try again
// later." and reloads too.
//
// Starting a conversation (beginConversationWith, a picked friend): the
// loading screen shows, the conversation starts (POST discussions.xml) and
// exactly one record answered opens its page; a failure shows "Error" /
// "An error occurred. Please try again later.". A page given a user before
// it shows loads no list until the conversation has started or failed.
//
// The services are the client's running ones, looked up when the view
// loads; setService / setConversationService give others (tests).
// Ownership: the page holds its services and the pending user. Main thread.
#include <optional>
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFFriendPickerDelegate.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/messaging/OFConversationService.h"
#include "online/messaging/OFSubscriptionService.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFInboxController : public OFTableSequenceControllerHelper, public OFFriendPickerDelegate {
public:
    static constexpr const char* kCellName = "Inbox";
    static constexpr const char* kActionCellName = "InboxAction";
    static constexpr const char* kEmptyMessage = "Your inbox is empty.";
    static constexpr const char* kDeleteSheetTitle = "Deleting IM";
    static constexpr const char* kStartErrorMessage = "An error occurred. Please try again later.";
    static constexpr const char* kDeleteErrorMessage =
        "The conversation could not be deleted. Please try again later.";
    static constexpr int kDeleteTag = 1;

    // Registers the three list pages and their two cells.
    static void registerClasses(ui::ClassRegistry& registry);

    // A plain table whose rows come from the loader's cells.
    bool initWithStyle(ui::TableViewStyle style) override;
    // The service the list comes from; null until the view loads (or one is set).
    messaging::OFSubscriptionService* service() const override { return m_service.get(); }
    void setService(messaging::OFSubscriptionService* service) { m_service = core::keepAlive(service); }
    messaging::OFConversationService* conversationService() const { return m_conversationService.get(); }
    void setConversationService(messaging::OFConversationService* service) {
        m_conversationService = core::keepAlive(service);
    }
    // Starts a conversation with `user` when the page shows (now, when it shows already).
    void beginConversationWith(OFUser* user);
    OFUser* pendingConversationUser() const { return m_pendingConversationUser.get(); }
    // The conversation the open delete sheet would delete; none without one.
    const std::optional<std::string>& discussionIdToDelete() const { return m_discussionIdToDelete; }
    ui::ActionSheet* deleteSheet() const { return m_deleteIMSheet.get(); }

    // ---- friend picker
    void pickerFinishedWithSelectedUser(OFUser* user) override;
    void pickerCancelled() override;

    // ---- hooks
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    bool allowPagination() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    bool autoLoadData() override { return !m_pendingConversationUser; }
    std::string noDataFoundMessage() override { return kEmptyMessage; }
    std::string actionCellClassName() override { return kActionCellName; }
    void actionPressedForTag(int tag, const ui::IndexPath& path) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int32_t index) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFInboxController() = default;
    // Keeps only the records the page lists (the base keeps every record).
    void keepSubscriptions(OFPaginatedSeries* series, bool conversations);
    // The number of records on the first section's page with unread posts.
    int unreadRecordCount();
    void startConversation();

private:
    void onConversationStarted(core::Object* records, core::Object*);
    void onConversationError(core::Object*, core::Object*);
    void onDeletionSucceeded(core::Object*, core::Object*);
    void onDeletionFailed(core::Object*, core::Object*);
    virtual void onPickerClosed() {}

    core::Ref<messaging::OFSubscriptionService> m_service;
    core::Ref<messaging::OFConversationService> m_conversationService;
    core::Ref<OFUser> m_pendingConversationUser;
    core::Ref<ui::ActionSheet> m_deleteIMSheet;
    std::optional<std::string> m_discussionIdToDelete;
};

class OFInboxIMConversationsController : public OFInboxController {
public:
    static constexpr const char* kTitle = "IM Conversations";
    static constexpr const char* kEmptyMessage =
        "You don't have any active IM conversations. Send a message to a friend by pressing the compose "
        "button.";
    static constexpr const char* kPickerPrompt = "Select a friend to message";

    void loadView() override;
    void viewWillAppear(bool animated) override;
    std::string noDataFoundMessage() override { return kEmptyMessage; }
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    // The Compose button: the friend picker.
    void newMessagePressed();

protected:
    friend class OFInboxController;  // registers it
    OFInboxIMConversationsController() = default;

private:
    void onPickerClosed() override;
};

class OFInboxSubscribedForumThreadsController : public OFInboxController {
public:
    static constexpr const char* kTitle = "Starred Threads";
    static constexpr const char* kEmptyMessage = "You haven't starred any forum threads.";

    void viewWillAppear(bool animated) override;
    std::string noDataFoundMessage() override { return kEmptyMessage; }
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;

protected:
    friend class OFInboxController;  // registers it
    OFInboxSubscribedForumThreadsController() = default;
};

// One subscription: its icon (a thread's, or the other player's picture in
// the IM frame), its kind ("Forum Posting" or "IM Conversation"), its title
// (the thread's title, the other player's name) and summary under it, the
// unread badge (hidden at 0) and, on conversations, the expand arrow. At
// least 54 points high.
class OFInboxCell : public OFTableCellHelper {
public:
    static constexpr float kMinimumHeight = 54;

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    void onResourceChanged(core::Object* record) override;
    void layoutSubviews() override;
    // The expand arrow's action: closes another open row, then opens or closes this one.
    void toggleExpansion();
    // The arrow points up while the row is open.
    void fixupExpandIcon();

    ui::Label* typeLabel() const { return m_typeLabel.get(); }
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* bodyPreviewLabel() const { return m_bodyPreviewLabel.get(); }
    ui::ImageView* iconView() const { return m_iconView.get(); }
    OFImageView* profilePictureView() const { return m_profilePictureView.get(); }
    ui::Button* expandButton() const { return m_expandButton.get(); }
    OFBadgeView* unreadBadge() const { return m_unreadBadge.get(); }

protected:
    friend class OFInboxController;  // registers it
    OFInboxCell() = default;

private:
    std::optional<ui::IndexPath> ownPath() const;

    core::Ref<ui::Label> m_typeLabel, m_titleLabel, m_bodyPreviewLabel;
    core::Ref<ui::ImageView> m_iconView;
    core::Ref<OFImageView> m_profilePictureView;
    core::Ref<ui::Button> m_expandButton;
    core::Ref<OFBadgeView> m_unreadBadge;
    float m_cachedTitleMaxHeight = 0;
    float m_cachedBodyMaxHeight = 0;
};

// The action row under an open conversation: "Delete" (tag 1) on its inlay.
class OFInboxIMActionCell : public OFTableCellHelperActionCell {
public:
    static constexpr float kHeight = 50;

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    ui::View* inlayView() const { return m_inlayView.get(); }
    ui::Button* deleteButton() const { return m_deleteButton.get(); }
    void deletePressed() { buttonPressed(OFInboxController::kDeleteTag); }

protected:
    friend class OFInboxController;  // registers it
    OFInboxIMActionCell() = default;

private:
    core::Ref<ui::View> m_inlayView;
    core::Ref<ui::Button> m_deleteButton;
};
