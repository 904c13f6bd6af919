/*
 * Lists one game's leaderboards and opens the scores page of the board that is tapped. Requests
 * run through a single fetch function, which wraps a leaderboard service or is set directly;
 * viewDidLoad looks up the running service only when none was given, so a source of one's own has
 * to be set before the view loads. The game held by the list goes into each request and on to each
 * scores page, whether that page is opened by a tap or by a dashboard launch.
 */
#include "online/pages/game/OFLeaderboardController.h"

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGamePageLook.h"
#include "online/pages/game/OFHighScoreController.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

void OFLeaderboardController::registerClasses(ui::ClassRegistry& registry) {
    // The constructor is protected, so the registry gets a factory written inside a member, where
    // it may be called.
    registry.add<OFLeaderboardController, ui::TableViewController>("OFLeaderboardController", [] {
        return core::Ref<OFLeaderboardController>(new OFLeaderboardController);
    });
}

bool OFLeaderboardController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The maker ignores the cell name it is asked for, since populateResourceMap maps only one
    // kind of row. A second kind would need a choice here.
    setCellMaker(
        [](const std::string&) { return core::Ref<OFTableCellHelper>(OFLeaderboardCell::cell().get()); });
    return true;
}

void OFLeaderboardController::setService(OFLeaderboardService* service) {
    if (!service) {
        m_fetch = nullptr;
        return;
    }
    // The function keeps its own reference, so the service lives as long as the fetch does.
    // Passing null drops the source.
    core::Ref<OFLeaderboardService> kept = core::keepAlive(service);
    m_fetch = [kept](const std::string& applicationId, const std::string& comparedUserId,
                     const OFDelegate& success, const OFDelegate& failure) {
        kept->getLeaderboardsForApplication(applicationId, comparedUserId, success, failure);
    };
}

void OFLeaderboardController::viewDidLoad() {
    if (title().empty()) setTitle(kTitle);
    // With no service running this leaves the fetch empty, and doIndexAction then reports the
    // failure.
    if (!m_fetch) setService(OFClientServices::get<OFLeaderboardService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFLeaderboardController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFLeaderboard>(kCellName);
}

void OFLeaderboardController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    OFUser* compared = getPageComparisonUser();
    const bool comparing = compared != nullptr;
    // The map is rebuilt only when comparing starts or stops, not when one compared player
    // replaces another. It is cleared first so that the mapping is not added a second time.
    if (comparing != m_isComparison) {
        m_isComparison = comparing;
        resourceMap()->clear();
        populateResourceMap(*resourceMap());
    }
    if (!m_fetch) {
        core::log("OFLeaderboardController: no leaderboard service is running; the list stays empty");
        // The failure delegate must still be called, or the caller would get no answer to its
        // request.
        failure.invoke(nullptr);
        return;
    }
    const std::string applicationId =
        m_gameProfileInfo ? m_gameProfileInfo->resourceId().value_or("") : std::string();
    // An empty string stands for a missing id in both places: no game set, or no player compared.
    m_fetch(applicationId, compared ? compared->resourceId().value_or("") : std::string(), success, failure);
}

std::string OFLeaderboardController::noDataFoundMessage() {
    return core::withObject(kNoLeaderboardsMessage, m_gameProfileInfo ? m_gameProfileInfo->name() : "");
}

core::Ref<ui::ViewController> OFLeaderboardController::scoresPage(OFLeaderboard& leaderboard) const {
    core::Ref<OFHighScoreController> page = OFPages::load<OFHighScoreController>();
    if (!page) return nullptr;  // a missing page is logged
    page->setLeaderboard(&leaderboard);
    // The game may be null here; it is passed on as it is.
    page->setGameProfileInfo(m_gameProfileInfo.get());
    return page;
}

std::optional<core::Ref<ui::ViewController>> OFLeaderboardController::scoresPageAfter(
    ui::ViewController& previous, const std::string& leaderboardId, OFLeaderboardService* leaderboards) {
    const auto* list = dynamic_cast<OFLeaderboardController*>(&previous);
    // Two different "no" answers leave this method: nullopt here, and further down a filled
    // optional that holds a null page, for a null service, an unknown id or a page that cannot be
    // made. Callers have to test both levels.
    if (!list) return std::nullopt;
    core::Ref<OFLeaderboard> leaderboard =
        leaderboards ? leaderboards->getLeaderboard(leaderboardId) : nullptr;
    return leaderboard ? list->scoresPage(*leaderboard) : nullptr;
}

void OFLeaderboardController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* leaderboard = dynamic_cast<OFLeaderboard*>(record);
    if (!leaderboard) return;
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    // Without a navigation stack the page is not even built, as nothing could show it.
    core::Ref<ui::ViewController> page = stack ? scoresPage(*leaderboard) : nullptr;
    if (page) stack->pushViewController(page.get(), true);
}

// Cells must be made here: the icon and title label are created after initWithStyle, and
// onResourceChanged uses the label without a null test. Null when the initialiser fails.
core::Ref<OFLeaderboardCell> OFLeaderboardCell::cell() {
    core::Ref<OFLeaderboardCell> cell =
        core::makeInitialised(new OFLeaderboardCell, [](OFLeaderboardCell& made) {
            return made.initWithStyle(ui::TableViewCellStyle::Default, OFLeaderboardController::kCellName);
        });
    if (!cell) return nullptr;
    cell->setFrame(gfx::makeRect(0, 0, 320, OFGamePageLook::kRowHeight));
    cell->m_leaderboardIcon = OFGamePageLook::rowIcon(OFGamePageLook::kLeaderboardIcon);
    cell->contentView()->addSubview(cell->m_leaderboardIcon.get());
    cell->m_titleLabel =
        OFGamePageLook::rowLabel(gfx::makeRect(48, 0, 240, OFGamePageLook::kRowHeight), 17, true);
    cell->contentView()->addSubview(cell->m_titleLabel.get());
    cell->contentView()->addSubview(OFGamePageLook::disclosureArrow(OFGamePageLook::kRowHeight).get());
    return cell;
}

void OFLeaderboardCell::configureSelf(bool, bool, bool odd) {
    OFGamePageLook::paintRow(*this, odd);
}

void OFLeaderboardCell::onResourceChanged(core::Object* record) {
    auto* leaderboard = dynamic_cast<OFLeaderboard*>(record);
    // A null record or one of another class clears the text, so a reused row does not keep the
    // previous board's name.
    m_titleLabel->setText(leaderboard ? leaderboard->name : std::string());
}
