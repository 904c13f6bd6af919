#pragma once
// The chat room ("ChatRoom", titled by the room): the lines of one joined
// room instance, oldest at the top, under which the message bar
// (OFChatRoomMessageBoxController, the page's bottom view) sends a line.
//
// The page asks the server for nothing itself: while it shows, the client's
// main poller runs at the chat interval (the user option, 3 s when none is
// stored) and each batch of OFChatMessage records it discovers joins the
// table at the bottom. Leaving the page gives the poller back the period it
// had before (stopped, when it was). Shown again (a profile popped off it),
// the page rejoins the room first; a refused rejoin takes the page away
// with "Room Full!" / "Sorry, you've lost your spot due to inactivity."
// (unless an error screen already shows). The first batch on a small screen
// scrolls to the last line once.
//
// Keyboard: on a large screen the table scrolls 85 points up; on a small
// one the framed stack makes room for the keyboard (the page shrinks, its
// navigation bar stays in view) and the table scrolls by the keyboard's
// height, never past its end nor above its top; a table that showed its newest line, or was still scrolling
// to it, shows it again just above the message bar.
//
// Rows grow with their text; their measured heights are cached per line
// (dropped when the table's width changes or the list reloads).
//
// The poller is the running chat-room instance service's (the running
// client's main poller).
// Ownership: the page owns its message bar and room. Main thread only.
#include <functional>
#include <string>

#include "online/client/net/OFPoller.h"
#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/messaging/MessagingRecords.h"
#include "online/pages/community/OFChatPageKit.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/text/KeyboardObservers.h"
#include "platform/ui/text/TextField.h"

// The message bar: a text field (tag 1), the keyboard button and their
// background, 43 points high across the dashboard. A line goes out as a
// POST of chat_messages.xml with chat_message[message]; the field empties
// as it is sent, and a failed send puts the line back (with anything typed
// since after it) besides the form base's alert.
class OFChatRoomMessageBoxController : public OFFormControllerHelper {
public:
    static constexpr const char* kName = "ChatRoomMessageBox";
    static constexpr float kHeight = 43;

    ui::TextField* textEntryField() const { return m_textEntryField.get(); }
    ui::Button* hideKeyboardButton() const { return m_hideKeyboardButton.get(); }
    // The keyboard button: hides the keyboard while it shows, else brings it.
    void toggleKeyboardNow();
    // Sends what the field holds (the return key does the same).
    void send() { onSubmitForm(m_textEntryField.get()); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    friend class OFChatRoomController;
    OFChatRoomMessageBoxController() = default;
    std::string singularResourceName() override;
    std::string getFormSubmissionUrl() override { return "chat_messages.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override { m_lineInFlight.clear(); }
    void onPresentingErrorDialog() override;
    void registerActionsNow() override {}
    std::string getLoadingScreenText() const override { return "Sending Chat Message"; }
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    bool shouldDismissKeyboardWhenSubmitting() override { return false; }
    // A child of the room page, never on a stack of its own.
    bool canReceiveCallbacksNow() override { return true; }

private:
    void keyboardWillShow();
    void keyboardWillHide();

    core::Ref<ui::TextField> m_textEntryField;
    core::Ref<ui::Button> m_hideKeyboardButton;
    core::Ref<ui::ImageView> m_backgroundView;
    ui::KeyboardObservers m_keyboard;
    OFChatPageKit::LineInFlight m_lineInFlight;
    bool m_keyboardUp = false;
};

class OFChatRoomController : public OFTableSequenceControllerHelper, public OFCustomBottomView {
public:
    static constexpr const char* kName = "ChatRoom";
    static constexpr const char* kNoDataMessage =
        "We're downloading messages in the background or no one has said anything yet.";
    static constexpr float kKeyboardAdjustment = 85;
    static constexpr double kDefaultChatPollingSeconds = 3;

    // Registers the page, its message bar and the message cell.
    static void registerClasses(ui::ClassRegistry& registry);
    // The chat interval: the stored user option, kDefaultChatPollingSeconds when none.
    static double chatPollingSeconds();
    // Starts the running chat message service, which keeps chat lines
    // registered with the main poller (the room list calls it before a join).
    static void startChatMessageService();

    bool initWithStyle(ui::TableViewStyle style) override;
    messaging::OFChatRoomInstance* roomInstance() const { return m_roomInstance.get(); }
    void setRoomInstance(messaging::OFChatRoomInstance* room) { m_roomInstance = core::keepAlive(room); }
    OFChatRoomMessageBoxController* messageBox() const { return m_messageBox.get(); }
    bool isKeyboardShown() const { return m_isKeyboardShown; }
    bool hasAppearedBefore() const { return m_hasAppearedBefore; }
    // Joins the room again (a page shown again); a refusal leaves the room.
    void rejoinRoom();
    void keyboardWillShow(const core::Value& userInfo);
    void keyboardWillHide(const core::Value& userInfo);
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
    std::string noDataFoundMessage() override { return kNoDataMessage; }
    bool shouldRefreshAfterNotification() override { return true; }
    std::string notificationToRefreshAfter() override;
    bool isNewContentShownAtBottom() override { return true; }
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    void onRefreshingData() override;
    // Each message row's height, measured once per record (at the table's width).
    bool tableViewHeightsForRowsInSection(ui::TableView* table, int section,
                                          std::span<float> heights) override;

protected:
    OFChatRoomController() = default;
    ~OFChatRoomController() override;

private:
    void onRejoinedRoom(core::Object*, core::Object*);
    void onFailedToRejoinRoom(core::Object*, core::Object*);
    void startChatPolling();
    void stopChatPolling();

    core::Ref<OFChatRoomMessageBoxController> m_messageBox;
    core::Ref<messaging::OFChatRoomInstance> m_roomInstance;
    core::Ref<ui::View> m_bottomContainer;
    ui::KeyboardObservers m_keyboard;
    core::Ref<OFPoller> m_pollingPoller;  // the poller set to the chat interval, while shown
    double m_periodBeforeChat = 0;
    OFChatPageKit::RowHeights m_rowHeights;
    bool m_isKeyboardShown = false;
    bool m_hasAppearedBefore = false;
    bool m_didScrollToBottom = false;
    OFChatPageKit::EndScroll m_endScroll;
};

// One line of the chat: the player's picture, "Name | " and the game he last
// played (a link when it leads somewhere), and the line below, growing with
// it (never under 59 points).
class OFChatRoomChatMessageCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ChatRoomChatMessage";
    static constexpr float kMinimumHeight = 59;
    // Whether the game name of `message` opens something: never for a player
    // whose last played game id is empty or "null"; else when the local
    // player owns the game or the message names the game's icon.
    static bool shouldGameNameLink(const messaging::OFChatMessage& message);

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    void onResourceChanged(core::Object* record) override;
    void onClickedGameName();
    void onClickedRuzezName();
    ui::Label* playerNameLabel() const { return m_playerNameLabel.get(); }
    ui::Label* gameNameLabel() const { return m_gameNameLabel.get(); }
    ui::Label* chatMessageLabel() const { return m_chatMessageLabel.get(); }

protected:
    friend class OFChatRoomController;  // registers it
    OFChatRoomChatMessageCell() = default;

private:
    core::Ref<OFImageView> m_profilePictureView, m_gamePictureView;
    core::Ref<ui::Label> m_playerNameLabel, m_gameNameLabel, m_chatMessageLabel;
    core::Ref<ui::Button> m_playerButton, m_gameButton;
};
