/*
 * Builds a menu of static rows about a game and turns a tap into a page push. A row carries either
 * a page name, which is loaded and pushed, or the name of a registered action, which is run on the
 * controller; createCell stores them and onCellWasClicked picks between them. The rows are chosen
 * from rules() when they are built, while the announcement badge is filled on appearance. The
 * flags and the badge concern the running game, but the visit and the suggestions forum follow the
 * game of the page's stack.
 */
#include "online/pages/game/OFFanClubController.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/messaging/ForumRecords.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGameDiscoveryCells.h"
#include "online/pages/game/OFGamePageLook.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"
#include "online/services/community/OFAnnouncementService.h"
#include "platform/core/Log.h"
#include "platform/ui/tables/TableView.h"

// ---- the row

void OFFanClubCell::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFFanClubCell, ui::View>("OFFanClubCell",
                                          [] { return core::Ref<OFFanClubCell>(new OFFanClubCell); });
}

// When the base init fails the icon, title and badge stay null, which is why the controller tests
// them before use.
void OFFanClubCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier)) return;
    setFrame(gfx::makeRect(0, 0, OFGamePageLook::kRowWidth, kHeight));
    m_iconView = OFGamePageLook::rowIcon("", kHeight);
    // The title ends before the badge, which shows over the row's end:
    // "Developer Announcements" shrinks to the room left rather than run
    // under the badge's count or be cut short.
    m_titleLabel = OFGamePageLook::rowLabel(
        gfx::makeRect(kTitleLeft, 0, kBadgeLeft - kTitleBadgeGap - kTitleLeft, kHeight), 14, true);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumFontSize(11);
    m_badgeView = OFBadgeView::redBadge();
    m_badgeView->setFrame(gfx::makeRect(kBadgeLeft, (kHeight - OFBadgeView::kMinimumSide) / 2,
                                        OFBadgeView::kMinimumSide, OFBadgeView::kMinimumSide));
    contentView()->addSubview(m_iconView.get());
    contentView()->addSubview(m_titleLabel.get());
    contentView()->addSubview(m_badgeView.get());
    contentView()->addSubview(OFGamePageLook::disclosureArrow(kHeight).get());
}

void OFFanClubCell::configureSelf(bool, bool, bool odd) {
    OFGamePageLook::paintRow(*this, odd);
}

// ---- the page

core::Ref<OFGameProfilePageInfo> OFFanClubController::localGame() {
    OFClientContext* client = OFClientContext::current();
    return client ? client->localGameProfileInfo() : nullptr;
}

// A context game without an id is passed over like a missing one; the result is an empty string
// when the local game has no id either.
std::string OFFanClubController::gameIdOf(const ui::ViewController& page) {
    if (OFResource* game = OFPageContext::contextGame(page); game && game->resourceId())
        return *game->resourceId();
    const core::Ref<OFGameProfilePageInfo> local = localGame();
    return local ? local->resourceId().value_or("") : std::string();
}

// The action names have to match the strings buildTableSectionDescriptions gives its rows: they
// are looked up at run time, so the compiler does not catch a mismatch.
void OFFanClubController::registerClasses(ui::ClassRegistry& registry) {
    OFFanClubCell::registerClasses(registry);
    registry
        .add<OFFanClubController, ui::TableViewController>(
            "OFFanClubController", [] { return core::Ref<OFFanClubController>(new OFFanClubController); })
        .action("inviteFriends", &OFFanClubController::inviteFriends)
        .action("createSuggestionBrowser", &OFFanClubController::createSuggestionBrowser)
        .action("createDeveloperRecommendationsBrowser",
                &OFFanClubController::createDeveloperRecommendationsBrowser);
}

// Given rules replace all three flags at once and count only if set before the rows are built.
// Without a local game record the invitation and More Games rows are left out, and the content
// rule alone decides on the suggestion row.
OFFanClubController::Rules OFFanClubController::rules() const {
    if (m_rules) return *m_rules;
    const core::Ref<OFGameProfilePageInfo> local = localGame();
    return Rules{.hasiPurchase = local && local->hasiPurchase(),
                 .allowUserGeneratedContent = ZaruZudiv::allowUserGeneratedContent(),
                 .hasFeaturedApplication = local && local->hasFeaturedApplication()};
}

// Callers fill either controllerName or action and leave the other empty. A cell that cannot be
// loaded, or is of another class, adds no row, and the following rows move up.
void OFFanClubController::createCell(std::vector<core::Ref<core::Object>>& cells, const std::string& title,
                                     const char* icon, const std::string& controllerName,
                                     const std::string& action) {
    core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(OFFanClubCell::kCellName, this);
    auto* cell = dynamic_cast<OFFanClubCell*>(loaded.get());
    if (!cell) return;
    if (cell->titleLabel()) cell->titleLabel()->setText(title);
    cell->setControllerName(controllerName);
    cell->setCreateControllerSelector(action);
    if (cell->iconView()) cell->iconView()->setImage(icon ? ui::Image::named(icon).get() : nullptr);
    cells.push_back(core::keepAlive(static_cast<core::Object*>(cell)));
}

OFTableControllerHelper::Sections OFFanClubController::buildTableSectionDescriptions() {
    const Rules allowed = rules();
    std::vector<core::Ref<core::Object>> cells;
    createCell(cells, "Add Game as Favorite", "OFFanClubIconStar.png", kFavoritePage, "");
    if (allowed.hasiPurchase)
        createCell(cells, "Invite a Friend to Play", "OFFanClubIconSendInvite.png", "", "inviteFriends");
    // Its index is 1 without the invitation row and 2 with it, so viewWillAppear looks for this
    // row by its page name, not by position.
    createCell(cells, "Developer Announcements", "OFFanClubIconDevAnnouncements.png", kAnnouncementsPage, "");
    createCell(cells, "Subscribe to Newsletter", "OFFanClubIconNewsLetter.png", "NewsLetter", "");
    if (allowed.allowUserGeneratedContent)
        createCell(cells, "Suggest a Feature", "OFFanClubIconIdea.png", "", "createSuggestionBrowser");
    if (allowed.hasFeaturedApplication)
        createCell(cells, "More Games", "OFFanClubIconMoreGames.png", "",
                   "createDeveloperRecommendationsBrowser");
    return {OFTableSectionDescription::sectionWithTitleAndStaticCells(std::nullopt, std::move(cells))};
}

void OFFanClubController::viewDidLoad() {
    if (title().empty()) setTitle(kTitle);
    // A service set earlier by setService is kept; viewWillAppear reports the visit through it.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFClientApplicationService>());
    OFTableStaticControllerHelper::viewDidLoad();
}

void OFFanClubController::viewWillAppear(bool animated) {
    OFTableStaticControllerHelper::viewWillAppear(animated);
    if (!m_registeredView) {
        // Marked before the service is checked, so a page without one logs once and does not try
        // again on later appearances.
        m_registeredView = true;
        if (m_service)
            m_service->viewedFanClub(gameIdOf(*this));
        else
            core::log("OFFanClubController: no client-application service; the visit is not reported");
    }
    if (sections().empty()) return;
    const core::Ref<OFGameProfilePageInfo> local = localGame();
    // With no context game gameIdOf returns the local id itself, so such a page counts as the
    // running game's own. On another game's page, say id 7 against a local 5, the badge is left
    // alone. This variable hides the localGame() function from here on, so the call has to come
    // first.
    const bool localGame = local && local->resourceId() && gameIdOf(*this) == *local->resourceId();
    if (!localGame) return;
    OFAnnouncementService* announcements = OFClientServices::get<OFAnnouncementService>();
    for (const auto& object : sections()[0]->staticCells) {
        auto* cell = dynamic_cast<OFFanClubCell*>(object.get());
        if (!cell || cell->controllerName() != kAnnouncementsPage) continue;
        if (cell->badgeView())
            cell->badgeView()->setValue(announcements ? int(announcements->unreadAnnouncements()) : 0);
        break;
    }
}

void OFFanClubController::onCellWasClicked(core::Object*, const ui::IndexPath& path) {
    // The record is ignored and the row found by its path. The sign is tested before the cast,
    // which would turn a negative row into a huge index.
    if (sections().empty() || path.section != 0 || path.row < 0 ||
        static_cast<size_t>(path.row) >= sections()[0]->staticCells.size())
        return;
    auto* cell =
        dynamic_cast<OFFanClubCell*>(sections()[0]->staticCells[static_cast<size_t>(path.row)].get());
    if (!cell) return;
    if (!cell->createControllerSelector().empty()) {
        // The action may change the stack that holds this page; the extra reference keeps the page
        // alive for the deselection after it.
        const core::Ref<OFFanClubController> keep = core::keepAlive(this);
        ui::ClassRegistry::shared().perform(*this, cell->createControllerSelector(), nullptr);
        if (tableView()) tableView()->deselectRowAtIndexPath(path, true);
        return;
    }
    pushByName(cell->controllerName());
}

// Takes null so that callers can hand over a failed load unchecked. They pass the pointer of a
// temporary reference, which lives until this call returns.
void OFFanClubController::push(ui::ViewController* page) {
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    if (page && stack) stack->pushViewController(page, true);
}

void OFFanClubController::pushByName(const std::string& name) {
    push(OFDashboard::loadController(name).get());
}

void OFFanClubController::inviteFriends() {
    push(OFPages::load<OFSelectInviteTypeController>().get());
}

void OFFanClubController::createSuggestionBrowser() {
    // The forums are an area above: the thread list by name, given its topic
    // through its registered action.
    core::Ref<ui::ViewController> list = OFDashboard::loadController("ForumThreadList");
    if (!list) return;
    // The cast gives null for a missing context game or another kind of resource; the topic is
    // then asked for with no forum id.
    auto* game = dynamic_cast<OFGameProfilePageInfo*>(OFPageContext::contextGame(*this));
    const core::Ref<messaging::OFForumTopic> topic = messaging::OFForumTopic::suggestionsTopic(
        game ? std::optional(game->suggestionsForumId()) : std::nullopt);
    // Set before the push, so the list has its topic when it comes on screen.
    ui::ClassRegistry::shared().perform(*list, "setTopic", topic.get());
    push(list.get());
}

void OFFanClubController::createDeveloperRecommendationsBrowser() {
    OFGameDiscoveryCells::pushDiscoveryPage(OFPageContext::dashboardNavigationController(*this),
                                            kMoreGamesPage, "More Games");
}
