#pragma once
// The conversation page ("Conversation", titled by the other player): the
// instant-message thread between the local player and one other player, as
// speech bubbles (OFConversationCell, the local player's on the left in
// green, the other's on the right in grey), lines telling when the other
// player went online or offline (OFOnlineStatusCell), and the message bar
// (OFConversationMessageBoxController) under the table, whose field grows
// up to five lines.
//
// Loading: with a conversation id the page asks for the first page of its
// posts (newest first, shown newest at the bottom); without one it first
// starts a conversation with the user (POST discussions.xml) and, when the
// server answers exactly one record, takes its id and loads; any other
// answer hides the loading screen and shows "An error occurred while
// initiating your IM.". Once the first page is in, the page starts its own
// poller on that conversation's posts at the chat interval (after the
// newest post shown), adds the other player's online line, and adds each
// post the poller (or presence) announces for this conversation at the
// bottom. On an empty first page the online line is the first row (the
// invitation to start goes), and later posts join it. A second first page (a full refresh) replaces the
// poller. Leaving stops it; showing the page again restarts it.
//
// Presence: each user record announced (presence pushes, pollers) that is
// the other player adds "<name> is ONLINE" / "<name> is offline" at the
// bottom. A failed poll of this page's own poller closes the page (popped
// without animation while it is on top); other pollers' failures are not
// its business.
//
// Keyboard: on a large screen the table scrolls 85 points; on a small one
// the framed stack makes room (the navigation bar and its back button stay
// in view) and the table
// scrolls by the keyboard's height (never past its end nor above its top);
// a table that showed its newest line, or was scrolling to it, shows it
// again just above the message bar.
//
// The service is the running OFConversationService, looked up when the
// view loads; setService gives another. The page's poller sends through
// the service's provider (the running client's).
// Ownership: the page owns its message bar, poller and service. Main thread.
#include <functional>
#include <optional>
#include <string>

#include "online/client/net/OFPoller.h"
#include "online/client/net/OFProvider.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/dashboard/forms/OFTextFields.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/messaging/OFConversationService.h"
#include "online/pages/community/OFChatPageKit.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/text/KeyboardObservers.h"

// The message bar ("ConversationMessageBox"): the growing message field and
// "Send". A message goes out as a POST of discussions/<id>/posts.xml with
// post[body]; the field empties as it goes and gets the message back when
// the send fails (besides the form base's alert). An empty field sends
// nothing and only hides the keyboard. The initial text goes into the field
// kInitialTextDelay seconds after an animated appearance (at once without
// animation); leaving first cancels a pending one.
class OFConversationMessageBoxController : public OFFormControllerHelper {
public:
    static constexpr const char* kName = "ConversationMessageBox";
    static constexpr float kHeight = 43;
    static constexpr double kInitialTextDelay = 0.5;

    OFExpandableSinglelineTextField* messageField() const { return m_messageField.get(); }
    ui::Button* sendButton() const { return m_sendButton.get(); }
    const std::string& conversationId() const { return m_conversationId; }
    void setConversationId(std::string id) { m_conversationId = std::move(id); }
    const std::string& initialText() const { return m_initialText; }
    void setInitialText(std::string text) { m_initialText = std::move(text); }
    // The page the field reports its growth to (not retained).
    void setResizeDelegate(OFMultilineTextFieldDelegate* delegate);
    // "Send": the field's text, unless it is empty.
    void send();
    // The field's return key (Return on a desktop) sends the line as "Send"
    // does, in place of a new line; any other change goes in.
    bool shouldChangeTextInRange(ui::TextView* view, ui::TextRange range, const std::string& text) override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    friend class OFConversationController;
    OFConversationMessageBoxController() = default;
    std::string singularResourceName() override;
    std::string getFormSubmissionUrl() override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override { m_lineInFlight.clear(); }
    void onPresentingErrorDialog() override;
    void registerActionsNow() override {}
    std::string getLoadingScreenText() const override { return ""; }
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    bool shouldDismissKeyboardWhenSubmitting() override { return false; }
    // A child of the conversation page, never on a stack of its own.
    bool canReceiveCallbacksNow() override { return true; }

private:
    void cancelInitialText();

    core::Ref<OFExpandableSinglelineTextField> m_messageField;
    core::Ref<ui::Button> m_sendButton;
    core::Ref<ui::ImageView> m_backgroundView;
    std::string m_conversationId;
    std::string m_initialText;
    core::Ref<core::Timer> m_initialTextTimer;
    OFChatPageKit::LineInFlight m_lineInFlight;
};

class OFConversationController : public OFTableSequenceControllerHelper,
                                 public OFCustomBottomView,
                                 public OFMultilineTextFieldDelegate,
                                 public OFConversationOpening {
public:
    static constexpr const char* kName = "Conversation";
    static constexpr const char* kNoDataMessage =
        "Start the conversation by typing a message and sending it below!";
    static constexpr const char* kStartErrorMessage = "An error occurred while initiating your IM.";
    static constexpr float kKeyboardAdjustment = 85;

    // Registers the page, its message bar and its two cells.
    static void registerClasses(ui::ClassRegistry& registry);
    // A page for the conversation `conversationId` with `user`; no id: the
    // conversation is started with `user` when the page loads. A non-empty
    // `initialText` is put in the message field as the page shows.
    // A `user` that is not a player record counts as none.
    static core::Ref<OFConversationController> conversationWithId(std::optional<std::string> conversationId,
                                                                  OFResource* user,
                                                                  const std::string& initialText = {});

    bool initWithStyle(ui::TableViewStyle style) override;
    const std::optional<std::string>& conversationId() const { return m_conversationId; }
    // Also gives the id to the message bar.
    void setConversationId(std::optional<std::string> id);
    OFUser* conversationUser() const { return m_conversationUser.get(); }
    void setConversationUser(OFResource* user) {
        m_conversationUser = core::keepAlive(dynamic_cast<OFUser*>(user));
    }
    // The conversation, the player and the field's text, as conversationWithId gives them
    // (the dashboard's launch of a conversation, a profile's "Message").
    void openConversation(std::optional<std::string> conversationId, OFResource* user,
                          const std::string& initialText) override;
    OFConversationMessageBoxController* messageBox() const { return m_messageBox.get(); }
    OFPoller* poller() const { return m_poller.get(); }
    bool isKeyboardShown() const { return m_isKeyboardShown; }
    bool hasCompletedInitialIndex() const { return m_hasCompletedInitialIndex; }
    messaging::OFConversationService* service() const override { return m_service.get(); }
    void setService(messaging::OFConversationService* service) { m_service = core::keepAlive(service); }

    void keyboardWillShow(const core::Value& userInfo);
    void keyboardWillHide(const core::Value& userInfo);
    // Adds the online line of `user` at the bottom and scrolls to it.
    void updateOnlineStatus(OFResource* user, bool online);
    void multilineTextFieldDidResize(OFExpandableSinglelineTextField* field) override;
    // The scroll to the newest line has ended, or the player took the table.
    void scrollViewDidEndScrollingAnimation(ui::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ui::View* getBottomView() override;

    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    bool shouldAlwaysRefreshWhenShown() override { return !m_hasCompletedInitialIndex; }
    bool isNewContentShownAtBottom() override { return true; }
    bool allowPagination() override { return false; }
    bool shouldRefreshAfterNotification() override { return true; }
    std::string notificationToRefreshAfter() override;
    bool isNotificationResourceValid(core::Object* record) override;
    std::string noDataFoundMessage() override { return kNoDataMessage; }
    void configureCell(ui::TableViewCell*, bool, bool, bool) override {}
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void onRefreshingData() override;
    // Each message row's height, measured once per record (at the table's width).
    bool tableViewHeightsForRowsInSection(ui::TableView* table, int section,
                                          std::span<float> heights) override;

protected:
    OFConversationController() = default;
    ~OFConversationController() override;

private:
    // Kept for the message bar, which gets it now or once it is made.
    void setInitialText(const std::string& text);
    void onStartedConversation(core::Object* records, core::Object*);
    void onErrorStartingConversation(core::Object*, core::Object*);
    void onInitialIndexComplete(core::Object* page, core::Object* next);
    void startPoller(int64_t lastSeenId);
    void stopPoller();
    void onUserDiscovered(core::Notification* note);
    void onPollingFailed(core::Notification* note);

    std::optional<std::string> m_conversationId;
    core::Ref<OFUser> m_conversationUser;
    std::string m_initialText;
    core::Ref<OFConversationMessageBoxController> m_messageBox;
    core::Ref<ui::View> m_bottomPlate;
    core::Ref<OFPoller> m_poller;
    core::Ref<messaging::OFConversationService> m_service;
    core::Ref<core::Object> m_observers[2];
    ui::KeyboardObservers m_keyboard;
    OFChatPageKit::RowHeights m_rowHeights;
    OFChatPageKit::EndScroll m_endScroll;
    bool m_isKeyboardShown = false;
    bool m_hasCompletedInitialIndex = false;
};
