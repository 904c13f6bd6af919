/*
 * Runs the page that picks friends and posts a challenge to them, or posts a result back to a
 * challenger. Loading goes through doIndexAction to doIndexActionWithPage: the first load asks at
 * once, a later one through a timer. Ticks live in m_selectedUsers, apart from the table's cells,
 * so rows are redrawn from it whenever they get a record. Both submit actions meet in send, whose
 * answer returns to challengeSubmittedSuccess or challengeSubmittedFailure. The opener must set
 * m_isCompleted before the table header is created, because it decides the header, the friends
 * request and the closing message to the game.
 */
#include "online/pages/game/OFSendChallengeController.h"

#include <algorithm>

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/kernel/net/OFReachability.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFCompletedChallengeHeaderController.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFGameSession.h"
#include "online/pages/game/OFSendChallengeHeaderController.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "online/pages/social/OFUserCells.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/AlertView.h"

namespace {

void showChallengeAlert(const char* title, const char* message) {
    if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(title, message, nullptr, "OK", {}))
        alert->show();
}

// The message field of either header, or null.
const ui::TextField* headerMessageField(ui::ViewController* header) {
    // A cast of a null header gives null, so a page without a header falls through to the final
    // return and userMessage uses its constant text.
    if (auto* send = dynamic_cast<OFSendChallengeHeaderController*>(header))
        return send->userMessageTextField();
    if (auto* completed = dynamic_cast<OFCompletedChallengeHeaderController*>(header))
        return completed->userMessageTextField();
    return nullptr;
}

// With no reachability object the server counts as reachable; the post is then tried, and a
// failure is reported by its own alert.
bool gameServerReachable() {
    OFReachability* reach = OFReachability::Instance();
    return !reach || reach->isGameServerReachable();
}

}  // namespace

void OFSendChallengeController::registerClasses(ui::ClassRegistry& registry) {
    // The strings are the names by which an opener sets values and a layout binds actions, so
    // renaming one breaks those callers without a compile error.
    registry
        .add<OFSendChallengeController, ui::TableViewController>(
            "OFSendChallengeController",
            [] { return core::Ref<OFSendChallengeController>(new OFSendChallengeController); })
        .property("challengeDefinitionId", &OFSendChallengeController::setChallengeDefinitionId)
        .property("challengeText", &OFSendChallengeController::setChallengeText)
        .property("challengeData", &OFSendChallengeController::setChallengeData)
        .property("resultData", &OFSendChallengeController::setResultData)
        .property("hiddenText", &OFSendChallengeController::setHiddenText)
        .property("isCompleted", &OFSendChallengeController::setIsCompleted)
        .property("title", &OFSendChallengeController::setPageTitle)
        .outlet("userChallenge", &OFSendChallengeController::setUserChallenge)
        .action("submitChallenge", &OFSendChallengeController::submitChallenge)
        .action("submitChallengeBack", &OFSendChallengeController::submitChallengeBack)
        .action("cancel", &OFSendChallengeController::cancel)
        .action("tryChallengeAgain", &OFSendChallengeController::tryChallengeAgain);
    // The two headers are registered along with the page, since tableHeaderControllerName may ask
    // for either.
    OFSendChallengeHeaderController::registerClasses(registry);
    OFCompletedChallengeHeaderController::registerClasses(registry);
}

bool OFSendChallengeController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The cell maker captures the page as a plain pointer, so it must not be called after the page
    // is gone. A loaded cell that is not an OFTableCellHelper comes back as null.
    setCellMaker([owner = this](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

OFSendChallengeController::~OFSendChallengeController() {
    // Stops a waiting refresh from staying scheduled for a page that no longer exists.
    if (m_refreshTimer) m_refreshTimer->invalidate();
}

void OFSendChallengeController::setServices(OFChallengeService* challenges,
                                            OFChallengeDefinitionService* definitions) {
    m_challenges = core::keepAlive(challenges);
    m_definitions = core::keepAlive(definitions);
}

void OFSendChallengeController::setPageTitle(std::string title) {
    setTitle(std::move(title));
}

void OFSendChallengeController::viewDidLoad() {
    // Only missing services are looked up, so those given earlier through setServices stay. This
    // comes before the base class's viewDidLoad so that a load started from there finds them.
    if (!m_challenges) m_challenges = core::keepAlive(OFClientServices::get<OFChallengeService>());
    if (!m_definitions)
        m_definitions = core::keepAlive(OFClientServices::get<OFChallengeDefinitionService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

std::optional<std::string> OFSendChallengeController::tableHeaderControllerName() {
    return std::string(m_isCompleted ? OFCompletedChallengeHeaderController::kName
                                     : OFSendChallengeHeaderController::kName);
}

void OFSendChallengeController::onTableHeaderCreated(ui::ViewController* header) {
    // Both headers need the page for their buttons and texts; the cast that succeeds tells which
    // one was made.
    if (auto* send = dynamic_cast<OFSendChallengeHeaderController*>(header))
        send->setSendChallengeController(this);
    auto* completed = dynamic_cast<OFCompletedChallengeHeaderController*>(header);
    if (!completed) return;
    completed->setSendChallengeController(this);
    // The received copy is handed over after the page link is set, and only in the answering form.
    if (m_isCompleted && m_userChallenge) completed->setChallenge(*m_userChallenge);
}

void OFSendChallengeController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(OFSelectableUserCell::kCellName);
}

// --- loading, paced -------------------------------------------------------------------------------

void OFSendChallengeController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Despite its name, the flag is false just for the first load: that call sets it and asks at
    // once. Nothing here clears it, so each later call takes the timer path.
    if (!m_stallNextRefresh) {
        m_stallNextRefresh = true;
        doIndexActionWithPage(1, success, failure);
        return;
    }
    // A later refresh runs after the delay, behind the loading screen the
    // refresh has shown; the timer reaches the page weakly.
    if (m_refreshTimer) m_refreshTimer->invalidate();
    // A strong reference in the timer's function would form a cycle, because the page holds the
    // timer and the timer holds the function.
    const core::Weak<OFSendChallengeController> page(this);
    // The delegates passed in are not kept on this path; refreshDataNow fetches the page's own
    // when the timer fires. A second refresh after 3 s cancels the first timer and starts a new 5
    // s wait, so one request goes out, 8 s after the first call.
    m_refreshTimer = core::Timer::scheduledTimer(
        kRefreshDelay,
        [page](core::Timer*) {
            // If the page has gone in the meantime, lock gives null and no request is made.
            if (core::Ref<OFSendChallengeController> alive = page.lock()) alive->refreshDataNow();
        },
        false);
}

void OFSendChallengeController::refreshDataNow() {
    // Cleared first, so isRefreshWaiting is false once the request starts.
    m_refreshTimer = nullptr;
    doIndexActionWithPage(1, onSuccessDelegate(), onFailureDelegate());
}

void OFSendChallengeController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                      const OFDelegate& failure) {
    // Failure is invoked rather than just returning, so the caller still gets an answer to its
    // load.
    if (!m_challenges) {
        core::log("OFSendChallengeController: no challenge service is running; the list stays empty");
        failure.invoke(nullptr);
        return;
    }
    // A challenger is looked for only in the answering form, and each link of the chain may be
    // null.
    const OFUser* challenger = m_isCompleted && m_userChallenge && m_userChallenge->challenge
                                   ? m_userChallenge->challenge->challenger.get()
                                   : nullptr;
    // The id stays empty when there is no challenger, when he is the local player, or when he has
    // no id.
    const std::string challengerId = challenger && !OFGameSession::isLocalPlayer(challenger)
                                         ? challenger->resourceId().value_or("")
                                         : std::string();
    m_challenges->getUsersToChallenge(challengerId, int(page), success, failure);
}

void OFSendChallengeController::onSectionsCreated(Sections& sections) {
    // The title is given only when there is exactly one section, and not in the answering form.
    if (!m_isCompleted && sections.size() == 1) sections.front()->title = "Friends To Challenge";
}

std::string OFSendChallengeController::noDataFoundMessage() {
    return core::withObject("You have no friends with %@.", OFGameSession::applicationDisplayName());
}

core::Ref<ui::ViewController> OFSendChallengeController::noDataFoundViewController() {
    core::Ref<OFFullScreenImportFriendsMessage> message = OFPages::load<OFFullScreenImportFriendsMessage>();
    // A null return means the message page could not be loaded.
    if (!message) return nullptr;
    message->setMissingCredentials({}, noDataFoundMessage());
    message->setOwner(this);  // the import page goes onto this page's stack
    return message;
}

// --- selection ----------------------------------------------------------------------------------

bool OFSendChallengeController::isSelected(const OFUser& user) const {
    // Compares ids, not pointers, because a refresh may bring new objects for the same friends;
    // their ticks then still match.
    return std::any_of(m_selectedUsers.begin(), m_selectedUsers.end(), [&](const core::Ref<OFUser>& chosen) {
        return chosen->resourceId() == user.resourceId();
    });
}

void OFSendChallengeController::toggleSelectionOfUser(OFUser* user) {
    if (!user) return;
    // The record must be in the table now; a friend who is not listed can be neither ticked nor
    // unticked here.
    const std::optional<ui::IndexPath> path = firstIndexPathForResource(user);
    if (!path) return;  // not among the friends shown
    ui::TableView* table = tableView();
    // The cell may be null, for instance when the row is not on screen. The selection changes all
    // the same, and onCellResourceChanged sets the tick when a cell next gets this record.
    auto* cell = table ? dynamic_cast<OFSelectableUserCell*>(table->cellForRowAtIndexPath(*path)) : nullptr;
    if (isSelected(*user)) {
        std::erase_if(m_selectedUsers, [&](const core::Ref<OFUser>& chosen) {
            return chosen->resourceId() == user->resourceId();
        });
        if (cell) cell->setChecked(false);
    } else {
        // Appending keeps the order of choosing, which is also the order of the ids sent. Ticking
        // A, B, C, then unticking and reticking A gives B, C, A.
        m_selectedUsers.push_back(core::keepAlive(user));
        if (cell) cell->setChecked(true);
    }
    // Removes the table's own row highlight, since the check mark is what shows the choice.
    if (table) table->deselectRowAtIndexPath(*path, true);
}

void OFSendChallengeController::onCellWasClicked(core::Object* record, const ui::IndexPath& path) {
    auto* user = dynamic_cast<OFUser*>(record);
    ui::TableView* table = tableView();
    // Rows drawn by another kind of cell are ignored.
    if (user && table && dynamic_cast<OFSelectableUserCell*>(table->cellForRowAtIndexPath(path)))
        toggleSelectionOfUser(user);
}

void OFSendChallengeController::onCellResourceChanged(OFTableCellHelper* cell, core::Object* record) {
    auto* row = dynamic_cast<OFSelectableUserCell*>(cell);
    auto* user = dynamic_cast<OFUser*>(record);
    // A cell may have shown another friend before, so the tick is set both ways, not just switched
    // on.
    if (row && user) row->setChecked(isSelected(*user));
}

// --- sending ------------------------------------------------------------------------------------

std::string OFSendChallengeController::userMessage() const {
    const ui::TextField* field = headerMessageField(tableHeaderController());
    if (!field)
        return m_isCompleted ? OFCompletedChallengeHeaderController::kPlaceholder
                             : OFSendChallengeHeaderController::kPlaceholder;
    // An untouched field sends its placeholder, so the message is empty only if the placeholder
    // is.
    return field->text().empty() ? field->placeholder() : field->text();
}

void OFSendChallengeController::submitChallenge() {
    // An empty second argument means the challenge answers no earlier one.
    send(m_challengeData, "");
}

void OFSendChallengeController::submitChallengeBack() {
    // Sends the result data in place of the challenge data, with the received copy's id as the
    // challenge being answered.
    send(m_resultData, m_userChallenge ? m_userChallenge->resourceId().value_or("") : "");
}

void OFSendChallengeController::send(const std::string& data, const std::string& respondingTo) {
    // The selection is checked before the connection, so a player who is offline with nobody
    // ticked sees the friends alert first.
    if (m_selectedUsers.empty()) {
        showChallengeAlert(kNoFriendsTitle, kNoFriendsMessage);
        return;
    }
    // A function given through setReachability replaces the client's check. A missing service is
    // reported with the same offline alert.
    if (!(m_reachable ? m_reachable() : gameServerReachable()) || !m_challenges) {
        showChallengeAlert(kOfflineTitle, kOfflineMessage);
        return;
    }
    std::vector<std::string> ids;
    for (const core::Ref<OFUser>& user : m_selectedUsers) ids.push_back(user->resourceId().value_or(""));
    // Shown before the post starts; both answer methods hide it again.
    showLoadingScreen();
    m_challenges->sendChallenge(
        m_challengeDefinitionId, m_challengeText, data, userMessage(), m_hiddenText, ids, respondingTo,
        OFDelegate(this, CORE_SELECTOR(OFSendChallengeController, challengeSubmittedSuccess)),
        OFDelegate(this, CORE_SELECTOR(OFSendChallengeController, challengeSubmittedFailure)));
}

void OFSendChallengeController::challengeSubmittedSuccess(core::Object*, core::Object*) {
    hideLoadingScreen();
    // The game hears that the challenge was sent before cancel reports the screen as closed.
    OFGameDelegates::tellChallengeDelegate(OFChallengeDelegate::Operation::userSentChallenges);
    cancel();
}

void OFSendChallengeController::challengeSubmittedFailure(core::Object*, core::Object*) {
    // The selection and the page are left alone, so the player can press the button again.
    showChallengeAlert(kFailedTitle, kFailedMessage);
    hideLoadingScreen();
}

void OFSendChallengeController::cancel() {
    // The dashboard is dismissed before the game is told. The condition reads as (m_rechallenge ||
    // m_isCompleted), so either flag alone selects completedChallengeScreenClosed.
    OFDashboard::dismissDashboard();
    OFGameDelegates::tellChallengeDelegate(
        m_rechallenge || m_isCompleted ? OFChallengeDelegate::Operation::completedChallengeScreenClosed
                                       : OFChallengeDelegate::Operation::sendChallengeScreenClosed);
}

void OFSendChallengeController::tryChallengeAgain() {
    // Unlike cancel, this reports a restart and sends no screen-closed message.
    OFDashboard::dismissDashboard();
    OFGameDelegates::tellChallengeDelegate(OFChallengeDelegate::Operation::userRestartedChallenge);
}
