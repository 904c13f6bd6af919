/*
 * Runs a challenge table page whose m_listType selects pending copies, challenge types with
 * results, or the history of one type. That one value decides the header, the request, the section
 * title, the text of an empty list and what a tap opens, so a new list type has to be handled in
 * each of those places. The tabs change the type in place and reload, while tapping a type pushes
 * a second instance of this controller set to its history. The services must be set before a
 * request is made; the records that come back are matched to cells through the resource map.
 */
#include "online/pages/game/OFChallengeListController.h"

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFChallengeDetailController.h"
#include "online/pages/game/OFChallengeListCells.h"
#include "online/pages/game/OFGameSession.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/controls/Label.h"

void OFChallengeListController::registerClasses(ui::ClassRegistry& registry) {
    // The tab header's classes are registered along with the page because
    // tableHeaderControllerName asks for that header by name.
    OFTabbedPageHeaderController::registerClasses(registry);  // the page's tabs
    // The property and action names are looked up as text. The two action names must stay equal to
    // the strings given to addTab in onTableHeaderCreated, and the compiler will not notice if
    // they drift apart.
    registry
        .add<OFChallengeListController, ui::TableViewController>(
            "OFChallengeListController",
            [] { return core::Ref<OFChallengeListController>(new OFChallengeListController); })
        .property("clientApplicationId", &OFChallengeListController::setClientApplicationId)
        .property("listType", &OFChallengeListController::setListType)
        .action("onPendingSelected", &OFChallengeListController::onPendingSelected)
        .action("onHistorySelected", &OFChallengeListController::onHistorySelected);
    registry.add<OFChallengeToUserCell, ui::TableViewCell>("OFChallengeToUserCell");
    registry.add<OFChallengeSentCell, ui::TableViewCell>("OFChallengeSentCell");
    registry.add<OFChallengeDefinitionStatsCell, ui::TableViewCell>("OFChallengeDefinitionStatsCell");
}

bool OFChallengeListController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The closure takes a plain pointer, so it adds no reference to the controller and must not be
    // run after the controller is gone.
    setCellMaker([owner = this](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        // A loaded cell that is not an OFTableCellHelper becomes a null reference here, the same
        // result as a cell that failed to load.
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

void OFChallengeListController::setServices(OFChallengeService* challenges,
                                            OFChallengeDefinitionService* definitions) {
    // Services handed over before the view loads take precedence, because viewDidLoad looks up
    // only those still unset.
    m_challenges = core::keepAlive(challenges);
    m_definitions = core::keepAlive(definitions);
}

void OFChallengeListController::viewDidLoad() {
    // A title set before the view loads is kept; the default fills in only for an empty one.
    if (title().empty()) setTitle(kTitle);
    if (!m_challenges) m_challenges = core::keepAlive(OFClientServices::get<OFChallengeService>());
    if (!m_definitions)
        m_definitions = core::keepAlive(OFClientServices::get<OFChallengeDefinitionService>());
    // Called last so that any loading the base class starts finds the title and both services in
    // place.
    OFTableSequenceControllerHelper::viewDidLoad();
}

// --- tabs and headers ---------------------------------------------------------------------------

std::optional<std::string> OFChallengeListController::tableHeaderControllerName() {
    // The history of one type is pushed on top of the types list, so it has no tabs; going back
    // returns to the page that has them.
    if (m_listType == TypeHistory) return std::nullopt;
    return std::string("TabbedPageHeader");
}

void OFChallengeListController::onTableHeaderCreated(ui::ViewController* header) {
    auto* tabs = dynamic_cast<OFTabbedPageHeaderController*>(header);
    if (!tabs) return;
    // The target is set before the tabs are added, since their callback names refer to methods of
    // this controller.
    tabs->setCallbackTarget(this);
    tabs->addTab("Pending", "onPendingSelected");
    tabs->addTab("History", "onHistorySelected");
    // A page opened directly on the types list has to show the matching tab, which is the one
    // labelled "History".
    if (m_listType == Types) tabs->showTab("History");
}

void OFChallengeListController::onPendingSelected() {
    // The type is changed before the reload because the request is chosen from it.
    m_listType = Pending;
    reloadDataFromServer();
}

void OFChallengeListController::onHistorySelected() {
    // The "History" tab leads to the list of types, not to a list of past challenges; those appear
    // one level deeper, after a type is tapped.
    m_listType = Types;
    reloadDataFromServer();
}

core::Ref<ui::View> OFChallengeListController::createPlainTableSectionHeader(int section) {
    // Only the types list uses the custom header view; the other lists keep the base class's
    // header.
    if (m_listType != Types) return OFTableSequenceControllerHelper::createPlainTableSectionHeader(section);
    // The cast to size_t is made only after negative values are ruled out, as -1 would otherwise
    // turn into a huge index.
    if (section < 0 || size_t(section) >= sections().size()) return nullptr;
    core::Ref<ui::View> header = OFControllerLoader::loadView("ChallengeListSectionHeaderView", this);
    // If the custom view cannot be loaded, the section still gets the base class's header.
    if (!header) return OFTableSequenceControllerHelper::createPlainTableSectionHeader(section);
    if (auto* title = dynamic_cast<ui::Label*>(header->viewWithTag(1)))
        title->setText(sections()[size_t(section)]->title.value_or(""));
    return header;
}

// --- loading ------------------------------------------------------------------------------------

void OFChallengeListController::populateResourceMap(OFResourceControllerMap& map) {
    // The class of each record picks its row, so a single list may mix received copies and sent
    // challenges.
    map.addResource<OFChallengeToUser>(OFChallengeToUserCell::kCellName);
    map.addResource<OFChallenge>(OFChallengeSentCell::kCellName);
    map.addResource<OFChallengeDefinitionStats>(OFChallengeDefinitionStatsCell::kCellName);
}

std::string OFChallengeListController::comparedUserId() const {
    // Empty means no comparison: either no user is being compared or that user has no id. The
    // value is read afresh for each request and not stored, so a reload picks up a changed user.
    const OFUser* compared = getPageComparisonUser();
    return compared ? compared->resourceId().value_or("") : std::string();
}

void OFChallengeListController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Pages are counted from 1, so a plain load is a request for the first page.
    doIndexActionWithPage(1, success, failure);
}

void OFChallengeListController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                      const OFDelegate& failure) {
    const std::string compared = comparedUserId();
    const bool definitionsNeeded = m_listType == Types;
    // Only the service that this list uses has to exist: the types list can load without the
    // challenge service, and the other lists without the definition service.
    if (definitionsNeeded ? !m_definitions : !m_challenges) {
        core::log("OFChallengeListController: no challenge service is running; the list stays empty");
        // Failure is reported with a null argument, so the code behind the delegate must cope with
        // having no reply to read.
        failure.invoke(nullptr);
        return;
    }
    switch (m_listType) {
        case Pending:
            // Both the game id and the compared user's id go along with each kind of request; the
            // argument order differs between these calls, so check it when copying one.
            m_challenges->getPendingChallenges(m_clientApplicationId, int(page), compared, success, failure);
            break;
        case Types:
            m_definitions->getChallengeDefinitionStatsForLocalUser(int(page), m_clientApplicationId, compared,
                                                                   success, failure);
            break;
        case TypeHistory: {
            // The stats' own id; a reply that gives it none names the type by its definition.
            std::string type =
                m_challengeDefinitionStats ? m_challengeDefinitionStats->resourceId().value_or("") : "";
            if (type.empty() && m_challengeDefinitionStats && m_challengeDefinitionStats->challengeDefinition)
                type = m_challengeDefinitionStats->challengeDefinition->resourceId().value_or("");
            // The type id is still empty here when no stats were set, or when neither they nor
            // their definition has an id.
            m_challenges->getChallengeHistoryForType(type, m_clientApplicationId, int(page), compared,
                                                     success, failure);
            break;
        }
        default:
            break;  // no such list: no request
    }
}

void OFChallengeListController::onSectionsCreated(Sections& sections) {
    // A title is given only when there is exactly one section. With several, each keeps the title
    // it already has, and with none front() would have nothing to return.
    if (sections.size() != 1) return;
    switch (m_listType) {
        case Pending:
            sections.front()->title = "Pending Challenges";
            break;
        case TypeHistory:
            sections.front()->title = "Challenge History";
            break;
        case Types:
            sections.front()->title = "Challenge Types";
            break;
        default:
            break;
    }
}

std::string OFChallengeListController::noDataFoundMessage() {
    // The comparison texts come first, so they apply whichever game the list is for. Pending and
    // history name the other player; the remaining case, the types list, names the running game.
    if (const OFUser* compared = getPageComparisonUser()) {
        if (m_listType == Pending)
            return core::withObject("There are no pending challenges between you and %@.", compared->name());
        if (m_listType == TypeHistory)
            return core::withObject("There have not been any challenges between you and %@.",
                                    compared->name());
        return core::withObject("There are no available challenge types for %@ at this moment.",
                                OFGameSession::applicationDisplayName());
    }
    // Reached only without a comparison. These texts are for a list that belongs to a game other
    // than the running one; an empty game id does not count as another game.
    if (!m_clientApplicationId.empty() && m_clientApplicationId != OFGameSession::localGameId())
        return m_listType == Pending ? "You have no pending challenges for this game."
                                     : "You have not sent or received any challenges of this type.";
    return core::withObject("You don't have any pending challenges for %@.",
                            OFGameSession::applicationDisplayName());
}

// --- taps ---------------------------------------------------------------------------------------

void OFChallengeListController::pushDetail(const std::string& challengeId, bool completed) {
    core::Ref<OFChallengeDetailController> detail = OFPages::load<OFChallengeDetailController>();
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    // Both the page and the navigation stack are needed; if either is missing the tap does
    // nothing.
    if (!detail || !stack) return;
    // All values are set before the push, so the detail page has them by the time it is shown.
    detail->setClientApplicationId(m_clientApplicationId);
    detail->setChallengeId(challengeId);
    // Pending gives 0 and every other list type gives 1.
    detail->setList(m_listType == Pending ? 0 : 1);
    detail->setChallengeCompleted(completed);
    stack->pushViewController(detail.get(), true);
}

void OFChallengeListController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    if (m_listType == Types) {
        auto* stats = dynamic_cast<OFChallengeDefinitionStats*>(record);
        if (!stats) return;
        // The history is another instance of this class, so this page keeps its own type and rows
        // for when the player comes back.
        core::Ref<OFChallengeListController> history = OFPages::load<OFChallengeListController>();
        OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
        if (!history || !stack) return;
        history->setClientApplicationId(m_clientApplicationId);
        history->setListType(TypeHistory);
        // The new page takes the type's id for its request from these stats, so they must be set
        // before it loads.
        history->setChallengeDefinitionStats(stats);
        stack->pushViewController(history.get(), true);
        return;
    }
    if (auto* copy = dynamic_cast<OFChallengeToUser*>(record)) {
        // A copy without a challenge, or a challenge without an id, yields an empty id, and the
        // detail page is still opened with it.
        const std::string id = copy->challenge ? copy->challenge->resourceId().value_or("") : "";
        // Completion is passed on only from the history list; from the pending list it is false
        // even if the copy is marked completed.
        pushDetail(id, m_listType == TypeHistory && copy->isCompleted);
    } else if (auto* sent = dynamic_cast<OFChallenge*>(record); sent && m_listType == TypeHistory) {
        // A sent challenge opens only from the history list, and it is never passed as completed
        // since the record is the challenge itself and not one player's copy.
        pushDetail(sent->resourceId().value_or(""), false);
    }
}

void OFChallengeListController::profileUsersChanged(OFUser*, OFUser*) {
    // The users themselves are not needed here, because the reload asks for the compared user
    // again through comparedUserId.
    reloadDataFromServer();
}
