// Sections: the message bar · the page · the message cell
#include "online/pages/community/OFChatRoomController.h"

#include <algorithm>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/forms/OFViewDataMap.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/messaging/OFChatServices.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFChatPageKit.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Notifications.h"

namespace {

// The cells keep their default constructors protected, so `new Cell` does not compile here. The
// local struct derives from the cell, may therefore construct it, and adds nothing of its own.
template <class Cell>
core::Ref<Cell> makeChatRow() {
    struct Made : Cell {};
    return core::Ref<Cell>(static_cast<Cell*>(new Made));
}

// The shift adds to wherever the view is now, so every move down needs its matching move up.
void moveY(ui::View* view, float dy) {
    gfx::Rect frame = view->frame();
    frame.origin.y += dy;
    view->setFrame(frame);
}

}  // namespace

// --- the message bar ----------------------------------------------------------------------------

void OFChatRoomMessageBoxController::loadView() {
    const float width = OFDashboardDevice::isLargeScreen() ? 768 : 320;
    core::Ref<ui::View> bar = ui::View::viewWithFrame(gfx::makeRect(0, 0, width, kHeight));
    // Added before the field and the button so that it lies behind them.
    m_backgroundView = ui::ImageView::imageViewWithFrame(gfx::makeRect(0, 0, width, kHeight));
    m_backgroundView->setBackgroundColor(ui::Color::colorWithRed(0.82f, 0.85f, 0.9f, 1));
    bar->addSubview(m_backgroundView.get());
    // On a 320 point bar the field is 268 wide and ends at 274, the button covers 278 to 314, and
    // 6 points stay free at the right. On 768 both just reach further.
    m_textEntryField = ui::TextField::textFieldWithFrame(gfx::makeRect(6, 6, width - 52, 33));
    m_textEntryField->setTag(1);
    m_textEntryField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_textEntryField->setPlaceholder("Say something");
    bar->addSubview(m_textEntryField.get());
    m_hideKeyboardButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_hideKeyboardButton->setFrame(gfx::makeRect(width - 42, 5, 36, 33));
    m_hideKeyboardButton->setImage(ui::Image::named("OFKeyboardUp.png").get(), ui::ControlStateBit::Normal);
    m_hideKeyboardButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFChatRoomMessageBoxController, toggleKeyboardNow)),
        ui::ControlEvent::TouchUpInside);
    bar->addSubview(m_hideKeyboardButton.get());
    setView(bar.get());
}

// Sets the bar's final geometry once its views exist. The field goes from y 6, height 33 to y 4,
// height 35, so it ends at 39 within the 43 points of the bar.
void OFChatRoomMessageBoxController::viewDidLoad() {
    OFFormControllerHelper::viewDidLoad();
    gfx::Rect frame = view()->frame();
    frame.origin = {0, 0};
    frame.size.height = kHeight;
    view()->setFrame(frame);
    gfx::Rect field = m_textEntryField->frame();
    field.origin.y -= 2;
    field.size.height = 35;
    m_textEntryField->setFrame(field);
    // The visible colour comes from m_backgroundView, which fades with the field and the button;
    // the view under them stays clear.
    view()->setBackgroundColor(ui::Color::clearColor());
    m_keyboardUp = false;
}

// The room page calls this from its own viewWillAppear. The keyboard is watched only from here
// until viewWillDisappear.
void OFChatRoomMessageBoxController::viewWillAppear(bool animated) {
    OFChatPageKit::fadeViews({m_textEntryField.get(), m_hideKeyboardButton.get(), m_backgroundView.get()}, 1,
                             animated);
    OFFormControllerHelper::viewWillAppear(animated);
    m_keyboard.start(this, &OFChatRoomMessageBoxController::keyboardWillShow,
                     &OFChatRoomMessageBoxController::keyboardWillHide);
}

void OFChatRoomMessageBoxController::viewWillDisappear(bool animated) {
    OFChatPageKit::fadeViews({m_textEntryField.get(), m_hideKeyboardButton.get(), m_backgroundView.get()}, 0,
                             animated);
    m_keyboard.stop();
    OFFormControllerHelper::viewWillDisappear(animated);
}

void OFChatRoomMessageBoxController::keyboardWillShow() {
    // A second notice while the keyboard is up must not move the button another 3 points, since
    // keyboardWillHide takes back only 3.
    if (m_keyboardUp) return;
    m_hideKeyboardButton->setImage(ui::Image::named("OFKeyboardDown.png").get(), ui::ControlStateBit::Normal);
    moveY(m_hideKeyboardButton.get(), 3);
    m_keyboardUp = true;
}

void OFChatRoomMessageBoxController::keyboardWillHide() {
    if (!m_keyboardUp) return;
    m_hideKeyboardButton->setImage(ui::Image::named("OFKeyboardUp.png").get(), ui::ControlStateBit::Normal);
    moveY(m_hideKeyboardButton.get(), -3);
    m_keyboardUp = false;
}

// Only asks for the change. m_keyboardUp and the button's picture follow when the keyboard's own
// notice arrives, so they also stay right when something else shows or hides it.
void OFChatRoomMessageBoxController::toggleKeyboardNow() {
    if (m_keyboardUp)
        m_textEntryField->resignFirstResponder();
    else
        m_textEntryField->becomeFirstResponder();
}

std::string OFChatRoomMessageBoxController::singularResourceName() {
    // The resource name is asked of a record, so one is made just for the question; the literal
    // serves when none can be made.
    core::Ref<core::Object> sample = messaging::OFChatMessage::kClass.create();
    auto* message = dynamic_cast<messaging::OFChatMessage*>(sample.get());
    return message ? message->getResourceName() : "chat_message";
}

void OFChatRoomMessageBoxController::populateViewDataMap(OFViewDataMap* map) {
    // The 1 is the tag loadView gives the text field; the two must stay equal for the typed line
    // to reach the request.
    map->addFieldReference("message", 1);
}

// The text has to be taken before the field is emptied. onFormSubmitted then drops the kept line,
// and onPresentingErrorDialog puts it back.
void OFChatRoomMessageBoxController::onBeforeFormSubmitted() {
    m_lineInFlight.take(m_textEntryField->text());  // already read into the request
    m_textEntryField->setText("");
}

void OFChatRoomMessageBoxController::onPresentingErrorDialog() {
    // With no line on its way there is nothing to restore, and what the player has typed stays as
    // it is.
    if (m_lineInFlight.isEmpty()) return;
    m_textEntryField->setText(m_lineInFlight.restoredText(m_textEntryField->text()));
}

// --- the page -----------------------------------------------------------------------------------

void OFChatRoomController::registerClasses(ui::ClassRegistry& r) {
    // The page's and the bar's constructors are protected. The lambdas may call them because they
    // stand inside a member of the page, which the bar names as a friend.
    r.add<OFChatRoomController, ui::TableViewController>(
        "OFChatRoomController", [] { return core::Ref<OFChatRoomController>(new OFChatRoomController); });
    r.add<OFChatRoomMessageBoxController, ui::ViewController>("OFChatRoomMessageBoxController", [] {
         return core::Ref<OFChatRoomMessageBoxController>(new OFChatRoomMessageBoxController);
     }).action("toggleKeyboardNow", &OFChatRoomMessageBoxController::toggleKeyboardNow);
    r.add<OFChatRoomChatMessageCell, ui::TableViewCell>(
         "OFChatRoomChatMessageCell", [] { return makeChatRow<OFChatRoomChatMessageCell>(); })
        .action("onClickedGameName", &OFChatRoomChatMessageCell::onClickedGameName)
        .action("onClickedRuzezName", &OFChatRoomChatMessageCell::onClickedRuzezName);
}

double OFChatRoomController::chatPollingSeconds() {
    // Zero and negative values count as not stored: 10 gives 10 seconds, 0 gives the default of 3.
    const int64_t stored = ZaruZudiv::getPollingFrequencyInChat();
    return stored > 0 ? static_cast<double>(stored) : kDefaultChatPollingSeconds;
}

void OFChatRoomController::startChatMessageService() {
    // A missing service is only logged; the page still opens, without new lines.
    if (!OFClientServices::get<messaging::OFChatMessageService>())
        core::log("Chat rooms: no chat message service is running; no lines will arrive");
}

// Covers a page destroyed while it still shows. After a normal viewWillDisappear the poller is
// already given back and this does nothing.
OFChatRoomController::~OFChatRoomController() {
    stopChatPolling();
}

bool OFChatRoomController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFChatRoomController::viewDidLoad() {
    startChatMessageService();
    OFTableSequenceControllerHelper::viewDidLoad();
    m_messageBox = OFPages::load<OFChatRoomMessageBoxController>();
    // Asking for the view builds it now, so the field and the button exist before viewWillAppear
    // fades them in and getBottomView hands the bar out.
    if (m_messageBox) m_messageBox->view();
}

void OFChatRoomController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle(m_roomInstance ? m_roomInstance->roomName : std::string());
    m_keyboard.start(this, &OFChatRoomController::keyboardWillShow, &OFChatRoomController::keyboardWillHide);
    // The bar is on no navigation stack of its own, so the page passes each appear and disappear
    // call on to it by hand.
    if (m_messageBox) m_messageBox->viewWillAppear(animated);
}

void OFChatRoomController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // The first time, polling starts at once. Later it waits for the server's answer and starts in
    // onRejoinedRoom, so a refused player does not poll.
    if (m_hasAppearedBefore)
        rejoinRoom();
    else
        startChatPolling();
    m_hasAppearedBefore = true;
    if (m_messageBox) m_messageBox->viewDidAppear(animated);
}

void OFChatRoomController::viewWillDisappear(bool animated) {
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
    if (m_messageBox) m_messageBox->viewWillDisappear(animated);
    stopChatPolling();
    m_keyboard.stop();
    // The observers have just stopped, so no hide notice will clear this any more. Left set, it
    // would make keyboardWillShow ignore the next keyboard.
    m_isKeyboardShown = false;
}

void OFChatRoomController::viewDidDisappear(bool animated) {
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
    if (m_messageBox) m_messageBox->viewDidDisappear(animated);
}

// Sets the shared poller to the chat interval and remembers what to give back. Without a service
// or a poller it does nothing.
void OFChatRoomController::startChatPolling() {
    auto* rooms = OFClientServices::get<messaging::OFChatRoomInstanceService>();
    OFPoller* poller = rooms ? rooms->poller() : nullptr;
    if (!poller) return;
    // The old period is read only when the poller is first taken. With 60 s before and 3 s for
    // chat, a second call would otherwise store 3 as the old period, and stopChatPolling would
    // leave the poller at 3.
    if (m_pollingPoller != poller) {
        m_periodBeforeChat = poller->getPollingFrequency();
        m_pollingPoller = core::keepAlive(poller);
    }
    poller->changePollingFrequency(chatPollingSeconds());
}

void OFChatRoomController::stopChatPolling() {
    // An empty reference means no poller is held, which makes repeated calls harmless: the period
    // is given back once.
    if (!m_pollingPoller) return;
    m_pollingPoller->changePollingFrequency(m_periodBeforeChat);
    m_pollingPoller = nullptr;
}

void OFChatRoomController::rejoinRoom() {
    auto* service = OFClientServices::get<messaging::OFChatRoomInstanceService>();
    // No service or no room is treated like a refusal, so the page leaves with the same alert.
    if (!service || !m_roomInstance) {
        onFailedToRejoinRoom(nullptr, nullptr);
        return;
    }
    service->attemptToJoinRoom(*m_roomInstance, true,
                               OFDelegate(this, CORE_SELECTOR(OFChatRoomController, onRejoinedRoom)),
                               OFDelegate(this, CORE_SELECTOR(OFChatRoomController, onFailedToRejoinRoom)));
}

void OFChatRoomController::onRejoinedRoom(core::Object*, core::Object*) {
    // The answer may come after the player has left. Polling started then would miss the stop in
    // viewWillDisappear, so the page must still be in a window.
    if (isViewLoaded() && view()->window()) startChatPolling();
}

void OFChatRoomController::onFailedToRejoinRoom(core::Object*, core::Object*) {
    if (OFCommunityLook::isShowingErrorScreen(*this)) return;
    ui::NavigationController* stack = navigationController();
    // Pops only while a chat room is the visible page; otherwise the pop would take away whatever
    // lies on top. The alert shows either way.
    if (stack && dynamic_cast<OFChatRoomController*>(stack->visibleViewController()))
        stack->popViewControllerAnimated(true);
    OFCommunityLook::showAlert("Room Full!", "Sorry, you've lost your spot due to inactivity.", "OK");
}

void OFChatRoomController::keyboardWillShow(const core::Value& userInfo) {
    if (m_isKeyboardShown) return;
    ui::TableView* table = tableView();
    if (!table) return;
    // The large screen only scrolls the table; the small one also makes the table shorter, which
    // needs the order below.
    if (OFDashboardDevice::isLargeScreen()) {
        gfx::Point offset = table->contentOffset();
        offset.y += kKeyboardAdjustment;
        table->setContentOffset(offset, true);
    } else {
        // Must be read before the stack shrinks. Content of 1000 in a table of 400 ends at offset
        // 600; with the table 200 shorter the end is at 800, and a table still at 600 would no
        // longer seem to show it.
        const bool showedEnd = m_endScroll.takeShowedEnd(*table);
        const float k = OFChatPageKit::keyboardHeight(userInfo);
        OFChatPageKit::fitFramedStackToKeyboard(*this, true, k);
        OFChatPageKit::keepEndOrAdjust(*table, showedEnd, k);
    }
    // Set only after the table was really adjusted, so keyboardWillHide has something to undo.
    m_isKeyboardShown = true;
}

void OFChatRoomController::keyboardWillHide(const core::Value& userInfo) {
    if (!m_isKeyboardShown) return;
    ui::TableView* table = tableView();
    if (table && !OFDashboardDevice::isLargeScreen()) {
        const float k = OFChatPageKit::keyboardHeight(userInfo);
        gfx::Point offset = table->contentOffset();
        // Takes the keyboard's height off again but stops at the top: from 300 with a keyboard of
        // 216 it goes to 84, from 100 to 0.
        offset.y = std::max(0.f, offset.y - k);
        table->setContentOffset(offset, true);
        OFChatPageKit::fitFramedStackToKeyboard(*this, false, k);
    }
    m_isKeyboardShown = false;
}

ui::View* OFChatRoomController::getBottomView() {
    if (!isViewLoaded()) view();  // the stack may ask before the page has loaded (the bar is made then)
    // Still empty after loading when OFPages could not supply the bar; the page then has no bottom
    // view.
    if (!m_messageBox) return nullptr;
    return OFChatPageKit::bottomPlateFor(m_messageBox->view(), m_bottomContainer);
}

void OFChatRoomController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFChatMessage>(OFChatRoomChatMessageCell::kCellName);
}

// Succeeds on the spot without a request, which is why the failure delegate goes unused. The lines
// come later, through the notification named by notificationToRefreshAfter.
void OFChatRoomController::doIndexAction(const OFDelegate& success, const OFDelegate&) {
    success.invoke(OFPaginatedSeries::paginatedSeries().get());
}

std::string OFChatRoomController::notificationToRefreshAfter() {
    // As with the bar's resource name, the notification's name is asked of a record made for the
    // purpose.
    core::Ref<core::Object> sample = messaging::OFChatMessage::kClass.create();
    auto* message = dynamic_cast<messaging::OFChatMessage*>(sample.get());
    return message ? message->getResourceDiscoveredNotification() : std::string();
}

void OFChatRoomController::onResourcesDownloaded(OFPaginatedSeries* series) {
    // The base goes first, so that the section below is looked at after it has handled the new
    // series.
    OFTableSequenceControllerHelper::onResourcesDownloaded(series);
    if (OFDashboardDevice::isLargeScreen() || m_didScrollToBottom) return;
    OFTableSectionDescription* first = sectionAt(0);
    ui::TableView* table = tableView();
    // An answer without rows returns before the flag is set, so the one scroll is kept for the
    // first lines that really arrive.
    if (!first || !first->page || first->page->count() == 0 || !table) return;
    // Never reset, so a page shown again keeps its place instead of jumping to the end.
    m_didScrollToBottom = true;
    m_endScroll.scrollToLastRow(*table, numCellsInSection(0));
}

void OFChatRoomController::scrollViewDidEndScrollingAnimation(ui::ScrollView*) {
    m_endScroll.ended();
}

void OFChatRoomController::scrollViewWillBeginDragging(ui::ScrollView*) {
    // A drag cancels the way to the end. Otherwise a keyboard shown afterwards would pull the
    // table back to the newest line, away from what the player scrolled to.
    m_endScroll.ended();
}

void OFChatRoomController::onRefreshingData() {
    OFTableSequenceControllerHelper::onRefreshingData();
    // The cache also holds a reference to each measured record, so clearing it lets go of the old
    // lines as well as their heights.
    m_rowHeights.clear();
}

bool OFChatRoomController::tableViewHeightsForRowsInSection(ui::TableView* table, int section,
                                                            std::span<float> heights) {
    // The page passes itself so that the cache can ask it for a row's record, and for a
    // measurement when none is kept. With 50 lines cached at the same width, a new one costs one
    // measurement, not 51.
    return m_rowHeights.fillSection(*this, table, section, heights);
}

// --- the message cell ---------------------------------------------------------------------------

bool OFChatRoomChatMessageCell::shouldGameNameLink(const messaging::OFChatMessage& message) {
    // A missing user, or one of another type, gives a null pointer here and so an empty id, which
    // means no link.
    auto* user = dynamic_cast<OFUser*>(message.user.get());
    const std::string gameId = user ? user->textOr("last_played_game_id") : std::string();
    if (gameId.empty() || gameId == "null") return false;
    if (message.doesLocalPlayerOwnGame) return true;
    return !message.playerCurrentGameIconUrl.empty();
}

bool OFChatRoomChatMessageCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kMinimumHeight));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View* content = contentView();
    m_profilePictureView = OFImageView::imageViewWithFrame(gfx::makeRect(8, 8, 40, 40));
    content->addSubview(m_profilePictureView.get());
    m_gamePictureView = OFImageView::imageViewWithFrame(gfx::makeRect(282, 8, 30, 30));
    // The picture keeps its distance from the right edge as the row widens: 282 + 30 leaves 8
    // points of 320, and in a row of 768 it would stand at x 730.
    m_gamePictureView->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);  // kept in the row
    content->addSubview(m_gamePictureView.get());
    m_playerNameLabel = OFCommunityLook::addLabel(content, gfx::makeRect(56, 6, 100, 18), 13, true);
    m_gameNameLabel = OFCommunityLook::addLabel(content, gfx::makeRect(156, 6, 120, 18), 12, false,
                                                OFCommunityLook::kLinkInk);
    m_chatMessageLabel = OFCommunityLook::addLabel(content, gfx::makeRect(56, 26, 220, 18), 13, false);
    // Zero means no limit on lines; onResourceChanged gives the label the height its text needs.
    m_chatMessageLabel->setNumberOfLines(0);
    m_playerButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The same frame as the profile picture and added after it, so the button lies on top and
    // takes the taps.
    m_playerButton->setFrame(gfx::makeRect(8, 8, 40, 40));
    m_playerButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFChatRoomChatMessageCell, onClickedRuzezName)),
        ui::ControlEvent::TouchUpInside);
    content->addSubview(m_playerButton.get());
    m_gameButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_gameButton->setFrame(m_gameNameLabel->frame());
    m_gameButton->addTarget(this,
                            core::CallSelector(CORE_SELECTOR(OFChatRoomChatMessageCell, onClickedGameName)),
                            ui::ControlEvent::TouchUpInside);
    content->addSubview(m_gameButton.get());
    return true;
}

// Fills the cell and then lays it out from the text's measurements. Cells are reused, so each
// label is set every time, to an empty text when there is no user; otherwise the last line's
// player would remain.
void OFChatRoomChatMessageCell::onResourceChanged(core::Object* record) {
    auto* message = dynamic_cast<messaging::OFChatMessage*>(record);
    if (!message) return;
    auto* user = dynamic_cast<OFUser*>(message->user.get());
    m_profilePictureView->useProfilePictureFromUser(user);
    m_gamePictureView->setDefaultImage(ui::Image::named("OFDefaultApplicationIcon.png").get());
    m_gamePictureView->setImageUrl(message->playerCurrentGameIconUrl);
    const std::string playerText = user ? OFCommunityLook::playerText(*user) : std::string();
    m_playerNameLabel->setText(playerText);
    m_gameNameLabel->setText(user ? user->lastPlayedGameName() : std::string());
    m_chatMessageLabel->setText(message->message);

    // The message label's left edge and width set the limits for the name row above it. They do
    // not change from one record to the next; only its height does.
    const gfx::Rect text = m_chatMessageLabel->frame();
    gfx::Rect player = m_playerNameLabel->frame();
    player.origin.x = text.origin.x;
    player.size.width = OFCommunityLook::textWidth(playerText, m_playerNameLabel->font());
    m_playerNameLabel->setFrame(player);
    gfx::Rect game = m_gameNameLabel->frame();
    game.origin.x = player.origin.x + player.size.width;
    // Name and game share the message's width. With 220 points, a name 80 wide puts the game at 56
    // + 80 = 136 with 140 left; a name of 230 leaves 0 rather than a negative width.
    game.size.width = std::max(0.f, text.size.width - player.size.width);
    m_gameNameLabel->setFrame(game);
    // The button has to follow the label, whose place depends on the length of the player's name.
    m_gameButton->setFrame(game);
    m_gameButton->setEnabled(shouldGameNameLink(*message));
    gfx::Rect body = text;
    // Measured afresh for the fixed width, so a reused cell also shrinks again for a shorter text.
    body.size.height =
        OFCommunityLook::textHeight(message->message, m_chatMessageLabel->font(), text.size.width);
    m_chatMessageLabel->setFrame(body);
    gfx::Rect cell = frame();
    // The text starts at 26 and keeps 5 points below it. A height of 18 gives 49, raised to 59; a
    // height of 54 gives 85. The row grows once the text is taller than 28.
    cell.size.height = std::max(kMinimumHeight, body.origin.y + body.size.height + 5);
    setFrame(cell);
}

void OFChatRoomChatMessageCell::onClickedGameName() {
    auto* message = dynamic_cast<messaging::OFChatMessage*>(resource());
    // Asked again at the tap, for the record the cell holds now. Passing it also means there is a
    // user and that gameId is neither empty nor "null".
    if (!message || !shouldGameNameLink(*message)) return;
    auto* user = dynamic_cast<OFUser*>(message->user.get());
    const std::string gameId = user ? user->textOr("last_played_game_id") : std::string();
    // An owned game opens its profile page with this user; any other opens the application's
    // description.
    if (message->doesLocalPlayerOwnGame && user) {
        OFGameProfileController::showGameProfileWithClientApplicationId(gameId, user);
        return;
    }
    if (message->playerCurrentGameIconUrl.empty()) return;
    core::Ref<OFApplicationDescriptionController> description =
        OFApplicationDescriptionController::applicationDescriptionForId(gameId, "chatRoomChatMessageCell");
    // A cell has no navigation stack, so the page that owns the table pushes for it. If the owner
    // is not a view controller, nothing opens.
    if (auto* page = dynamic_cast<ui::ViewController*>(owningTable()))
        OFCommunityLook::pushOnStackOf(*page, description.get());
}

void OFChatRoomChatMessageCell::onClickedRuzezName() {
    auto* message = dynamic_cast<messaging::OFChatMessage*>(resource());
    auto* user = message ? dynamic_cast<OFUser*>(message->user.get()) : nullptr;
    // A line without a user, or a user whose id is 0, has no profile to show, and the tap does
    // nothing.
    if (user && user->resourceId()) OFProfileController::showProfileForUser(user);
}
