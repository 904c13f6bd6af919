// Sections: the message bar · the page: loading, polling, presence · appearance and keyboard
#include "online/pages/messaging/OFConversationController.h"

#include <algorithm>
#include <cstdlib>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFPathSegment.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/messaging/ForumRecords.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFChatRoomController.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/messaging/OFConversationCells.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Notifications.h"

namespace {

// The notification's name is read through an instance, so a sample post is created just to ask for
// it. The result is empty if no post could be made.
std::string forumPostNotification() {
    core::Ref<core::Object> sample = messaging::OFForumPost::kClass.create();
    auto* post = dynamic_cast<messaging::OFForumPost*>(sample.get());
    return post ? post->getResourceDiscoveredNotification() : std::string();
}

// Both the poller and the message bar build their path here, so lines are sent to the same list
// that is polled. The id goes through OFPathSegment because it becomes one part of a path.
std::string postsPath(const std::string& conversationId) {
    return "discussions/" + OFPathSegment(conversationId) + "/posts.xml";
}

// The largest record id of the page, each read as a signed 64-bit number (0 for none).
int64_t highestRecordId(OFPaginatedSeries* page) {
    int64_t highest = 0;
    if (!page) return highest;
    for (const auto& object : page->objects()) {
        auto* record = dynamic_cast<OFResource*>(object.get());
        if (!record || !record->resourceId()) continue;
        // Ids are compared as numbers, not text: of "7" and "12" the larger is 12, though "7"
        // sorts later as a string. An id that doesn't start with a number reads as 0 and changes
        // nothing.
        highest =
            std::max(highest, static_cast<int64_t>(std::strtoll(record->resourceId()->c_str(), nullptr, 10)));
    }
    return highest;
}

}  // namespace

// --- the message bar ----------------------------------------------------------------------------

void OFConversationMessageBoxController::loadView() {
    const bool large = OFDashboardDevice::isLargeScreen();
    const float width = large ? 768 : 320;
    core::Ref<ui::View> bar = ui::View::viewWithFrame(gfx::makeRect(0, 0, width, kHeight));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_backgroundView = ui::ImageView::imageViewWithFrame(gfx::makeRect(0, 0, width, kHeight));
    m_backgroundView->setBackgroundColor(
        large ? ui::Color::clearColor() : ui::Color::colorWithRed(233 / 255.f, 233 / 255.f, 233 / 255.f, 1));
    m_backgroundView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    bar->addSubview(m_backgroundView.get());
    // The bar is the field's height and its margin (kept as the field grows).
    const float margin = large ? 12 : 6;
    // At a width of 320 the field runs from 6 to 250 and the button from 256 to 314, which leaves
    // 6 points between them and 6 at the right edge.
    m_messageField = OFExpandableSinglelineTextField::fieldWithFrame(
        gfx::makeRect(6, margin / 2, width - 76, kHeight - margin), 1, 5);
    m_messageField->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_messageField->setTag(1);
    m_messageField->setTextViewDelegate(this);  // Return sends the line
    bar->addSubview(m_messageField.get());
    m_sendButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_sendButton->setFrame(gfx::makeRect(width - 64, 7, 58, 29));
    // The free left and top margins hold the button at the right and bottom edges while the bar
    // widens or grows taller with the text.
    m_sendButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                      ui::Autoresizing::FlexibleTopMargin);
    if (core::Ref<ui::Image> plate = ui::Image::named("OFButtonSmallGreen.png"))
        m_sendButton->setBackgroundImage(plate->stretchable(8, 8).get(), ui::ControlStateBit::Normal);
    m_sendButton->setTitle("Send", ui::ControlStateBit::Normal);
    m_sendButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFConversationMessageBoxController, send)),
                            ui::ControlEvent::TouchUpInside);
    bar->addSubview(m_sendButton.get());
    setView(bar.get());
}

void OFConversationMessageBoxController::setResizeDelegate(OFMultilineTextFieldDelegate* delegate) {
    // Called for its effect: it loads the view, and m_messageField doesn't exist before loadView
    // has run.
    view();
    m_messageField->setMultilineTextFieldDelegate(delegate);
}

void OFConversationMessageBoxController::viewWillAppear(bool animated) {
    OFChatPageKit::fadeViews({m_messageField.get(), m_sendButton.get(), m_backgroundView.get()}, 1, animated);
    // A timer left from an earlier appearance is dropped first, so the text can't be set twice.
    cancelInitialText();
    if (!animated) {
        if (!m_initialText.empty()) m_messageField->setText(m_initialText);
    } else if (!m_initialText.empty()) {
        // The timer holds the bar weakly, so a pending text neither keeps a closed bar alive nor
        // touches one that is gone.
        core::Weak<OFConversationMessageBoxController> weak(this);
        m_initialTextTimer = core::Timer::scheduledTimer(
            kInitialTextDelay,
            [weak](core::Timer*) {
                core::Ref<OFConversationMessageBoxController> bar = weak.lock();
                if (!bar) return;
                bar->m_initialTextTimer = nullptr;
                // Emptied meanwhile when the keyboard went down.
                if (!bar->m_initialText.empty()) bar->m_messageField->setText(bar->m_initialText);
            },
            false);
    }
    OFFormControllerHelper::viewWillAppear(animated);
}

void OFConversationMessageBoxController::viewWillDisappear(bool animated) {
    // Stops a text still waiting for its delay from landing in the field after the bar has begun
    // to leave.
    cancelInitialText();
    OFChatPageKit::fadeViews({m_messageField.get(), m_sendButton.get(), m_backgroundView.get()}, 0, animated);
    OFFormControllerHelper::viewWillDisappear(animated);
}

void OFConversationMessageBoxController::cancelInitialText() {
    if (m_initialTextTimer) m_initialTextTimer->invalidate();
    m_initialTextTimer = nullptr;
}

// Reached from both the Send button and the Return key. With nothing typed it just puts the
// keyboard away, so no empty post is submitted.
void OFConversationMessageBoxController::send() {
    if (m_messageField->text().empty()) {
        m_messageField->resignFirstResponder();
        return;
    }
    onSubmitForm(m_sendButton.get());
}

bool OFConversationMessageBoxController::shouldChangeTextInRange(ui::TextView*, ui::TextRange,
                                                                 const std::string& text) {
    // Return arrives as a lone line break: it sends the line and is refused as text. Longer text
    // that merely contains a line break, such as a paste, is let through.
    if (text != "\n") return true;
    send();
    return false;
}

// Asks a sample post for its resource name, and falls back to "post" if none can be created.
std::string OFConversationMessageBoxController::singularResourceName() {
    core::Ref<core::Object> sample = messaging::OFForumPost::kClass.create();
    auto* post = dynamic_cast<messaging::OFForumPost*>(sample.get());
    return post ? post->getResourceName() : "post";
}

std::string OFConversationMessageBoxController::getFormSubmissionUrl() {
    // Uses the bar's own copy of the id, which the page must keep up to date through
    // setConversationId.
    return postsPath(m_conversationId);
}

void OFConversationMessageBoxController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->ioConstText("post[body]", m_messageField->text());
}

void OFConversationMessageBoxController::onBeforeFormSubmitted() {
    // The text has to be taken before the field is cleared on the next line, since
    // onPresentingErrorDialog gives it back if the submission fails.
    m_lineInFlight.take(m_messageField->text());  // already read into the request
    m_messageField->setText("");
    m_messageField->resignFirstResponder();
}

void OFConversationMessageBoxController::onPresentingErrorDialog() {
    // With no line in flight the field is left alone. Otherwise the current text is handed over
    // too, so that what was typed since the submission can be taken into account.
    if (m_lineInFlight.isEmpty()) return;
    m_messageField->setText(m_lineInFlight.restoredText(m_messageField->text()));
}

// --- the page: loading, polling, presence -------------------------------------------------------

void OFConversationController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFConversationController, ui::TableViewController>("OFConversationController", [] {
        return core::Ref<OFConversationController>(new OFConversationController);
    });
    r.add<OFConversationMessageBoxController, ui::ViewController>("OFConversationMessageBoxController", [] {
         return core::Ref<OFConversationMessageBoxController>(new OFConversationMessageBoxController);
     }).action("send", &OFConversationMessageBoxController::send);
    // The cells are registered along with the page, so one call makes everything the conversation
    // needs known to the registry.
    OFConversationCell::registerClasses(r);
    OFOnlineStatusCell::registerClasses(r);
}

core::Ref<OFConversationController> OFConversationController::conversationWithId(
    std::optional<std::string> conversationId, OFResource* user, const std::string& initialText) {
    core::Ref<OFConversationController> page = core::makeInitialised(
        new OFConversationController,
        [](OFConversationController& made) { return made.initWithStyle(ui::TableViewStyle::Plain); });
    // A page that failed to initialise is returned as null without being opened, so callers should
    // check the result.
    if (page) page->openConversation(std::move(conversationId), user, initialText);
    return page;
}

// Either an id or a user is enough to open a conversation: without an id, doIndexAction starts one
// with the user. The user also supplies the title and the online line.
void OFConversationController::openConversation(std::optional<std::string> conversationId, OFResource* user,
                                                const std::string& initialText) {
    setConversationId(std::move(conversationId));
    setConversationUser(user);
    setInitialText(initialText);
}

void OFConversationController::setInitialText(const std::string& text) {
    m_initialText = text;
    // The bar may not exist yet; viewDidLoad then passes the stored text on. An empty text is not
    // forwarded, so it doesn't wipe one the bar already holds.
    if (m_messageBox && !text.empty()) m_messageBox->setInitialText(text);
}

OFConversationController::~OFConversationController() {
    stopPoller();
}

bool OFConversationController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFConversationController::setConversationId(std::optional<std::string> id) {
    m_conversationId = std::move(id);
    // The bar builds its submission path from its own copy, so the two ids must change together.
    // No id is passed as an empty string.
    if (m_messageBox) m_messageBox->setConversationId(m_conversationId.value_or(""));
}

void OFConversationController::populateResourceMap(OFResourceControllerMap& map) {
    // Posts and online lines share one table; the record's class decides which cell shows it.
    map.addResource<messaging::OFForumPost>(OFConversationCell::kCellName);
    map.addResource<OFOnlineStatus>(OFOnlineStatusCell::kCellName);
}

// Loads the history when the id is known, and otherwise first asks the service to start a
// conversation with the user. In that second case neither delegate is called here:
// onStartedConversation stores the new id and reloads, which brings control back to this method
// and into the history branch.
void OFConversationController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    if (!m_service) {
        core::log(
            "OFConversationController: no conversation service is running; the conversation stays empty");
        failure.invoke(nullptr);
        return;
    }
    if (m_conversationId) {
        m_service->getConversationHistory(
            *m_conversationId, 1,
            OFDelegate(this, CORE_SELECTOR(OFConversationController, onInitialIndexComplete), success),
            failure);
        return;
    }
    if (!m_conversationUser || !m_conversationUser->resourceId()) {
        onErrorStartingConversation(nullptr, nullptr);
        return;
    }
    m_service->startConversationWithUser(
        *m_conversationUser->resourceId(),
        OFDelegate(this, CORE_SELECTOR(OFConversationController, onStartedConversation)),
        OFDelegate(this, CORE_SELECTOR(OFConversationController, onErrorStartingConversation)));
}

void OFConversationController::onStartedConversation(core::Object* records, core::Object*) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(records);
    // Exactly one record with an id counts as a started conversation; an empty answer, several
    // records or a missing id is treated as an error.
    auto* started =
        series && series->count() == 1 ? dynamic_cast<OFResource*>(series->objectAtIndex(0)) : nullptr;
    if (!started || !started->resourceId()) {
        onErrorStartingConversation(nullptr, nullptr);
        return;
    }
    // The id must be set before the reload. Without it doIndexAction would ask for a new
    // conversation again instead of loading this one.
    setConversationId(*started->resourceId());
    reloadDataFromServer();
}

void OFConversationController::onErrorStartingConversation(core::Object*, core::Object*) {
    // The loading screen is taken down by hand, because on this path the index action's failure
    // delegate is not invoked.
    hideLoadingScreen();
    OFCommunityLook::pushDeadEndUnlessShowingError(*this, kStartErrorMessage);
}

void OFConversationController::onInitialIndexComplete(core::Object* page, core::Object* next) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(page);
    // Polling starts from the highest id just loaded, so posts already in the history aren't taken
    // for new ones. A page holding 7 and 12 starts it at 12, an empty one at 0.
    startPoller(highestRecordId(series));
    m_hasCompletedInitialIndex = true;
    // The page goes on to the table before the online line is added, since updateOnlineStatus puts
    // that line into the section this load makes.
    if (auto* chained = dynamic_cast<OFDelegateChained*>(next)) chained->invokeWith(page);
    if (m_conversationUser) updateOnlineStatus(m_conversationUser.get(), m_conversationUser->online());
}

void OFConversationController::startPoller(int64_t lastSeenId) {
    stopPoller();  // a full refresh: the earlier poller must not keep running
    OFProvider* provider = m_service ? m_service->provider() : nullptr;
    // Without a provider or an id there is nothing to poll. The page keeps what it has loaded, and
    // the log tells why nothing more comes.
    if (!provider || !m_conversationId) {
        core::log("OFConversationController: no request provider; new messages will not arrive");
        return;
    }
    m_poller = OFPoller::pollerWithProvider(provider, postsPath(*m_conversationId));
    m_poller->registerResourceClass(&messaging::OFForumPost::kClass);
    // The last seen id is set before the polling frequency, so that the first poll already knows
    // which posts are old.
    m_poller->clearCacheAndForceLastSeenId(lastSeenId, &messaging::OFForumPost::kClass);
    m_poller->changePollingFrequency(OFChatRoomController::chatPollingSeconds());
}

void OFConversationController::stopPoller() {
    // Stopped before the reference is dropped, so polling ends even if something else still holds
    // the poller. A second call finds null and does nothing.
    if (m_poller) m_poller->stopPolling();
    m_poller = nullptr;
}

std::string OFConversationController::notificationToRefreshAfter() {
    return forumPostNotification();
}

bool OFConversationController::isNotificationResourceValid(core::Object* record) {
    auto* post = dynamic_cast<messaging::OFForumPost*>(record);
    // The notification is named after the post class, not the conversation, so posts of other
    // discussions have to be turned away here.
    return post && m_conversationId && post->discussionId == *m_conversationId;
}

void OFConversationController::onUserDiscovered(core::Notification* note) {
    auto* records = dynamic_cast<OFPaginatedSeries*>(note->object());
    if (!records || records->count() == 0 || !m_conversationUser) return;
    auto* user = dynamic_cast<OFResource*>(records->objectAtIndex(0));
    // The first record alone is looked at, and it must be the player this conversation is with;
    // news of anyone else is ignored.
    if (!user || !user->resourceId() || user->resourceId() != m_conversationUser->resourceId()) return;
    updateOnlineStatus(user, core::boolValue(user->fieldText("online").value_or("")));
}

// Adds a new line on each call rather than changing the earlier one, so changes of presence stay
// readable in the conversation.
void OFConversationController::updateOnlineStatus(OFResource* user, bool online) {
    core::Ref<OFOnlineStatus> status = OFOnlineStatus::statusWithUser(user, online);
    OFTableSectionDescription* first = sectionAt(0);
    if (first && first->page) {
        first->page->prependObject(status.get());
        reloadTableData();
    } else {
        // An empty conversation has no section yet: the line arrives as a
        // load of its own, which makes the section the later posts join and
        // takes the invitation away.
        core::Ref<OFPaginatedSeries> line = OFPaginatedSeries::paginatedSeriesWithObject(status.get());
        dataLoadedWrapperIncremental(line.get(), true);
    }
    // Counted after the line has been added, so the scroll target takes the new row into account.
    const int rows = numCellsInSection(0);
    if (ui::TableView* table = tableView()) m_endScroll.scrollToLastRow(*table, rows);
}

void OFConversationController::scrollViewDidEndScrollingAnimation(ui::ScrollView*) {
    m_endScroll.ended();
}

void OFConversationController::scrollViewWillBeginDragging(ui::ScrollView*) {
    // A drag takes over from a running scroll, so the scroll to the end counts as finished here as
    // well as when its animation ends.
    m_endScroll.ended();
}

void OFConversationController::onPollingFailed(core::Notification* note) {
    // The notification is observed for any sender, so failures of other pollers must be filtered
    // out.
    if (!m_poller || note->object() != m_poller.get()) return;
    ui::NavigationController* stack = navigationController();
    // Pops only while this page is on top; otherwise the call would remove whichever page lies
    // above it.
    if (stack && stack->topViewController() == this) stack->popViewControllerAnimated(false);
}

void OFConversationController::onCellWasClicked(core::Object*, const ui::IndexPath& path) {
    if (m_messageBox) m_messageBox->messageField()->resignFirstResponder();
    if (ui::TableView* table = tableView()) table->deselectRowAtIndexPath(path, false);
}

void OFConversationController::onRefreshingData() {
    OFTableSequenceControllerHelper::onRefreshingData();
    // Heights measured for the old rows don't fit the refreshed ones, as a post's height depends
    // on its body.
    m_rowHeights.clear();
}

bool OFConversationController::tableViewHeightsForRowsInSection(ui::TableView* table, int section,
                                                                std::span<float> heights) {
    return m_rowHeights.fillSection(*this, table, section, heights);
}

// --- appearance and keyboard --------------------------------------------------------------------

void OFConversationController::viewDidLoad() {
    // Looked up before the base class's viewDidLoad, so that a load begun from there already finds
    // the service. One that was set earlier is kept.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<messaging::OFConversationService>());
    OFTableSequenceControllerHelper::viewDidLoad();
    m_messageBox = OFPages::load<OFConversationMessageBoxController>();
    // The page can do without the bar, which is why other methods test m_messageBox before using
    // it.
    if (!m_messageBox) return;
    m_messageBox->setResizeDelegate(this);
    // Passes on whatever openConversation stored before the bar existed.
    m_messageBox->setConversationId(m_conversationId.value_or(""));
    if (!m_initialText.empty()) m_messageBox->setInitialText(m_initialText);
}

void OFConversationController::viewWillAppear(bool animated) {
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    core::Weak<OFConversationController> weak(this);
    // Wraps a member function as a notification handler that holds the page weakly, so an observer
    // can't keep the page alive or call into it once it is gone.
    auto to = [weak](void (OFConversationController::*handler)(core::Notification*)) {
        return [weak, handler](core::Notification* note) {
            if (auto page = weak.lock()) ((*page).*handler)(note);
        };
    };
    m_keyboard.start(this, &OFConversationController::keyboardWillShow,
                     &OFConversationController::keyboardWillHide);
    m_observers[0] = center.addObserverForName(OFPollerNotificationPollingFailed, nullptr,
                                               to(&OFConversationController::onPollingFailed));
    m_observers[1] = center.addObserverForName(OFUser::user()->getResourceDiscoveredNotification(), nullptr,
                                               to(&OFConversationController::onUserDiscovered));
    // Resumes the polling that viewWillDisappear stopped. On the first appearance there is no
    // poller yet; onInitialIndexComplete starts it.
    if (m_hasCompletedInitialIndex && m_poller)
        m_poller->changePollingFrequency(OFChatRoomController::chatPollingSeconds());
    setTitle(m_conversationUser ? m_conversationUser->name() : std::string());
    if (m_messageBox) {
        ui::View* bar = m_messageBox->view();
        gfx::Rect frame = bar->frame();
        // Puts the bar back to its resting height, in case a longer text had made it grow before.
        frame.size.height = OFConversationMessageBoxController::kHeight;
        bar->setFrame(frame);
        m_messageBox->viewWillAppear(animated);
    }
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFConversationController::viewDidAppear(bool animated) {
    if (m_messageBox) m_messageBox->viewDidAppear(animated);
    OFTableSequenceControllerHelper::viewDidAppear(animated);
}

void OFConversationController::viewWillDisappear(bool animated) {
    // The keyboard is dismissed while m_keyboard is still listening, so a hide reported at once
    // can still restore the stack's size.
    if (m_messageBox) m_messageBox->messageField()->resignFirstResponder();
    for (core::Ref<core::Object>& observer : m_observers) observer = nullptr;
    m_keyboard.stop();
    // The poller is stopped but kept, unlike in stopPoller, so viewWillAppear can set it going
    // again without loading the history anew.
    if (m_poller) m_poller->stopPolling();
    m_isKeyboardShown = false;
    if (m_messageBox) m_messageBox->viewWillDisappear(animated);
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
}

void OFConversationController::viewDidDisappear(bool animated) {
    if (m_messageBox) m_messageBox->viewDidDisappear(animated);
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
}

ui::View* OFConversationController::getBottomView() {
    if (!isViewLoaded()) view();  // the stack may ask before the page has loaded (the bar is made then)
    return m_messageBox ? OFChatPageKit::bottomPlateFor(m_messageBox->view(), m_bottomPlate) : nullptr;
}

void OFConversationController::keyboardWillShow(const core::Value& userInfo) {
    // A repeated notice while the keyboard is up would move or shrink the page a second time, so
    // it is ignored until a hide or viewWillDisappear resets the flag.
    if (m_isKeyboardShown) return;
    ui::TableView* table = tableView();
    if (!table) return;
    if (OFDashboardDevice::isLargeScreen()) {
        OFChatPageKit::adjustTableOffsetY(*table, kKeyboardAdjustment, true);
    } else {
        // Whether the last row was showing must be asked before the stack is fitted to the
        // keyboard, because that changes the room the table has.
        const bool showedEnd = m_endScroll.takeShowedEnd(*table);
        const float k = OFChatPageKit::keyboardHeight(userInfo);
        OFChatPageKit::fitFramedStackToKeyboard(*this, true, k);
        OFChatPageKit::keepEndOrAdjust(*table, showedEnd, k);
    }
    m_isKeyboardShown = true;
}

void OFConversationController::keyboardWillHide(const core::Value& userInfo) {
    if (!m_isKeyboardShown) return;
    ui::TableView* table = tableView();
    if (table && !OFDashboardDevice::isLargeScreen())
        OFChatPageKit::fitFramedStackToKeyboard(*this, false, OFChatPageKit::keyboardHeight(userInfo));
    // Once the keyboard has gone down the opening text is spent. Emptying it also makes a timer
    // still waiting in the bar leave the field as it is.
    if (m_messageBox) m_messageBox->setInitialText("");
    m_isKeyboardShown = false;
}

void OFConversationController::multilineTextFieldDidResize(OFExpandableSinglelineTextField* field) {
    if (!m_messageBox || !field) return;
    ui::View* bar = m_messageBox->view();
    gfx::Rect frame = bar->frame();
    const float before = frame.size.height;
    // Must match the margin used in loadView, since the bar's height is the field's height plus
    // this value.
    const float margin = OFDashboardDevice::isLargeScreen() ? 12 : 6;
    // The field rests at the bar's own height: measured to an empty or
    // one-line text it would shrink to a thin strip beside the Send button.
    const float rest = OFConversationMessageBoxController::kHeight - margin;
    if (field->frame().size.height < rest) {
        gfx::Rect grown = field->frame();
        grown.size.height = rest;
        field->setFrame(grown);
    }
    // The bar grows upward from a fixed bottom edge. If it spans 400 to 440 and the field becomes
    // 64 high with a margin of 6, the bar becomes 70 high and starts at 370.
    const float bottom = frame.origin.y + frame.size.height;
    frame.size.height = field->frame().size.height + margin;
    frame.origin.y = bottom - frame.size.height;
    bar->setFrame(frame);
    // Inside the bottom plate it is the plate that has to grow upward by the same rule; the bar
    // then fills it from 0, which replaces the position worked out above.
    if (m_bottomPlate && bar->superview() == m_bottomPlate.get()) {
        gfx::Rect plate = m_bottomPlate->frame();
        const float plateBottom = plate.origin.y + plate.size.height;
        plate.size.height = frame.size.height;
        plate.origin.y = plateBottom - plate.size.height;
        m_bottomPlate->setFrame(plate);
        frame.origin.y = 0;
        bar->setFrame(frame);
    }
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
        framed->refreshBottomView();
    // The table moves by the added height alone, so 40 growing to 70 shifts it by 30. When the bar
    // shrinks the table is left where it is.
    if (frame.size.height > before)
        if (ui::TableView* table = tableView())
            OFChatPageKit::adjustTableOffsetY(*table, frame.size.height - before, true);
}
