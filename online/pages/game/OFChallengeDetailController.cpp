/*
 * Loads the recipients of one challenge into a table, hands the player's own copy to the table
 * header, and runs the start of that challenge as a small state machine. onResourcesDownloaded
 * picks the record kept in m_userChallenge, which the header shows and acceptChallenge starts
 * from. A start can wait for two things, an open warning (m_oneShotAlertView) and the data
 * (m_challengeData), and m_starting marks it as under way. The alert callback and the download
 * callback each test the other's state, so whichever finishes last calls startChallenge.
 */
#include "online/pages/game/OFChallengeDetailController.h"

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/pages/game/OFChallengeDetailViews.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFGameSession.h"
#include "online/pages/social/OFProfileController.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"

void OFChallengeDetailController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFChallengeDetailController, ui::TableViewController>(
            "OFChallengeDetailController",
            [] { return core::Ref<OFChallengeDetailController>(new OFChallengeDetailController); })
        .property("challengeId", &OFChallengeDetailController::setChallengeId)
        .property("clientApplicationId", &OFChallengeDetailController::setClientApplicationId)
        .property("list", &OFChallengeDetailController::setList)
        .property("challengeCompleted", &OFChallengeDetailController::setChallengeCompleted);
    OFChallengeDetailHeaderController::registerClasses(registry);
    // The row cell is registered here as well, since the cell maker set in initWithStyle loads
    // rows by name.
    registry.add<OFChallengeDetailCell, ui::TableViewCell>("OFChallengeDetailCell");
}

// Replaces the way rows are made: each name goes to the controller loader with this page as owner.
// A loaded cell that is not an OFTableCellHelper comes out as a null reference.
bool OFChallengeDetailController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    setCellMaker([owner = this](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

void OFChallengeDetailController::viewDidLoad() {
    // A service given through setService before the view loads is kept; the running one is only
    // the fallback.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFChallengeService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFChallengeDetailController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // Set at each appearance and after the base's work, so it replaces a title given to the page
    // earlier.
    setTitle("Challenge");
}

std::optional<std::string> OFChallengeDetailController::tableHeaderControllerName() {
    return std::string(OFChallengeDetailHeaderController::kName);
}

// The header may be created before or after the records arrive. If a record is already here it is
// passed on now; if not, onResourcesDownloaded does so later. The page is set first because the
// header, when its view loads, asks it for the record.
void OFChallengeDetailController::onTableHeaderCreated(ui::ViewController* header) {
    if (auto* detail = dynamic_cast<OFChallengeDetailHeaderController*>(header)) {
        detail->setChallengeDetailController(this);
        if (m_userChallenge) detail->setChallengeToUser(*m_userChallenge);
    }
}

core::Ref<ui::View> OFChallengeDetailController::createPlainTableSectionHeader(int section) {
    core::Ref<ui::View> header = OFTableSequenceControllerHelper::createPlainTableSectionHeader(section);
    // The title label is found by tag 1. A section without a header, or one whose tagged view is
    // not a label, is returned as the base made it.
    if (auto* title = header ? dynamic_cast<ui::Label*>(header->viewWithTag(1)) : nullptr) {
        if (gfx::SystemFont* font = title->font())
            title->setFont(font->fontWithSize(std::min(font->pointSize(), 15.f)).get());
    }
    return header;
}

void OFChallengeDetailController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFChallengeToUser>(OFChallengeDetailCell::kCellName);
}

void OFChallengeDetailController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFChallengeDetailController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                        const OFDelegate& failure) {
    // Without a service the failure delegate is invoked straight away, so the load ends instead of
    // waiting for an answer that cannot come.
    if (!m_service) {
        core::log("OFChallengeDetailController: no challenge service is running; the list stays empty");
        failure.invoke(nullptr);
        return;
    }
    m_service->getUsersWhoReceivedChallengeWithId(m_challengeId, m_clientApplicationId, int(page), success,
                                                  failure);
}

// Chooses the record for the header. One sent as the answer's metadata comes first, then the first
// row of the series if it has the right type. When neither exists, m_userChallenge keeps its
// earlier value, so an empty answer does not clear a record set by the opener.
void OFChallengeDetailController::onResourcesDownloaded(OFPaginatedSeries* series) {
    const std::vector<OFChallengeToUser*> own = metaDataOfType<OFChallengeToUser>();
    if (!own.empty())
        m_userChallenge = core::keepAlive(own.front());
    else if (series && series->count() > 0)
        if (auto* first = dynamic_cast<OFChallengeToUser*>(series->objectAtIndex(0)))
            m_userChallenge = core::keepAlive(first);
    // The header may not exist yet, in which case onTableHeaderCreated hands it the record when it
    // is made.
    auto* header = dynamic_cast<OFChallengeDetailHeaderController*>(tableHeaderController());
    if (header && m_userChallenge) header->setChallengeToUser(*m_userChallenge);
}

void OFChallengeDetailController::onSectionsCreated(Sections& sections) {
    // The title is given only when there is exactly one section; with none, front() would have
    // nothing to return.
    if (sections.size() == 1) sections.front()->title = "People Who Received This Challenge";
}

std::string OFChallengeDetailController::noDataFoundMessage() {
    return core::format(
        "You have not received any challenges yet. You can send challenges to your friends from within %s.",
        OFGameSession::applicationDisplayName().c_str());
}

void OFChallengeDetailController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    if (auto* copy = dynamic_cast<OFChallengeToUser*>(record))
        OFProfileController::showProfileForUser(copy->recipient.get());
}

// --- starting -----------------------------------------------------------------------------------

bool OFChallengeDetailController::waitsForData() const {
    return m_userChallenge && m_userChallenge->challenge && m_userChallenge->challenge->usesChallengeData();
}

// Begins a start and decides what it must wait for. A repeatable challenge without data starts at
// once; with data it waits for the download. A single-attempt one waits for the dismissal of its
// warning, and also for the download if it has data.
void OFChallengeDetailController::acceptChallenge() {
    if (m_starting) return;  // one start at a time
    const OFChallenge* challenge = m_userChallenge ? m_userChallenge->challenge.get() : nullptr;
    if (!challenge) {
        core::log("OFChallengeDetailController: no challenge has been loaded to start");
        return;
    }
    m_starting = true;
    // An engaged m_challengeData means that the data has come, so what an earlier attempt left
    // must go before this one begins.
    m_challengeData.reset();
    showLoadingScreen();
    const OFChallengeDefinition* definition = challenge->challengeDefinition.get();
    // A challenge without a definition is treated as single-attempt, so the player is warned in
    // that case too.
    if (!definition || !definition->multiAttempt) {
        m_oneShotAlertView = ui::AlertView::alertWithTitle(kOneShotTitle, kOneShotMessage, this, "OK", {});
        if (m_oneShotAlertView) m_oneShotAlertView->show();
    }
    if (waitsForData()) {
        if (!m_service) {
            // Uses the same path as a failed request, which resets m_starting and takes the
            // loading screen away. A warning that is already open stays up, and dismissing it then
            // starts nothing.
            challengeDataDownloadFailed(nullptr, nullptr);
            return;
        }
        // The handle is kept in m_download while the request runs, and both answers clear it.
        m_download = m_service->downloadChallengeData(
            challenge->challengeDataUrl,
            OFDelegate(this, CORE_SELECTOR(OFChallengeDetailController, challengeDataDownloaded)),
            OFDelegate(this, CORE_SELECTOR(OFChallengeDetailController, challengeDataDownloadFailed)));
    } else if (!m_oneShotAlertView) {
        startChallenge();
    }
}

// An answer that comes when no start is under way is dropped. One that is not an OFDataObject is
// stored as an empty string, which still counts as data that has come, so the start is not held
// up. With the warning still open, the bytes wait for its dismissal.
void OFChallengeDetailController::challengeDataDownloaded(core::Object* data, core::Object*) {
    m_download = nullptr;
    if (!m_starting) return;
    auto* bytes = dynamic_cast<OFDataObject*>(data);
    m_challengeData = bytes ? bytes->bytes : std::string();
    if (!m_oneShotAlertView) startChallenge();
}

void OFChallengeDetailController::challengeDataDownloadFailed(core::Object*, core::Object*) {
    m_download = nullptr;
    if (!m_starting) return;
    m_starting = false;  // back to idle: a dismissal of the warning starts nothing
    hideLoadingScreen();
    if (core::Ref<ui::AlertView> alert =
            ui::AlertView::alertWithTitle(kDownloadFailedTitle, kDownloadFailedMessage, nullptr, "OK", {}))
        alert->show();
}

void OFChallengeDetailController::alertViewWillDismissWithButtonIndex(ui::AlertView* alert, int32_t) {
    // Compares identity, so only the one-shot warning is handled here. The failure alert is shown
    // without a delegate.
    if (alert != m_oneShotAlertView.get()) return;
    // Cleared before the tests below, because challengeDataDownloaded reads a null here as
    // "warning dismissed". If the player dismisses first, this method returns and the download
    // starts the challenge; if the data comes first, the call below does.
    m_oneShotAlertView = nullptr;
    if (!m_starting) return;
    if (waitsForData() && !m_challengeData) return;  // the download's success starts it
    startChallenge();
}

// Ends the waiting state first, so the page is idle again even when no game delegate takes the
// challenge.
void OFChallengeDetailController::startChallenge() {
    m_starting = false;
    hideLoadingScreen();
    std::optional<std::string> data = std::move(m_challengeData);
    // Moving from an optional leaves it engaged, so without this reset hasChallengeData would
    // still answer true.
    m_challengeData.reset();
    OFChallengeDelegate* game = OFGameDelegates::challenge();
    if (!m_userChallenge || !game || !game->implements(OFChallengeDelegate::Operation::userLaunchedChallenge))
        return;
    // A reference of its own keeps the record alive through the call to the game, even if closing
    // the dashboard releases this page. From here on only locals are used.
    const core::Ref<OFChallengeToUser> challenge = m_userChallenge;
    OFDashboard::dismissDashboard();
    // The game gets a pointer to a local string, valid only during the call, or null when the
    // challenge came without data. Data it needs later must be copied.
    game->userLaunchedChallenge(*challenge, data ? &*data : nullptr);
}
