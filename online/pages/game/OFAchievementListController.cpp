/*
 * Fills one table page from two sources, and nearly every hook first asks isComparingToOtherUser
 * which one applies. The answer is worked out afresh at each call from the page's comparison user
 * and the current session, so no stored mode can go stale. Without a comparison,
 * doIndexActionWithPage answers at once from the local store and onDataLoaded rewraps that series
 * into sections. With one, the request goes to the service and its series reaches the base
 * unchanged. m_leading links loading to tapping: ownListSections sets it and onCellWasClicked
 * compares against it.
 */
#include "online/pages/game/OFAchievementListController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFAchievementListCells.h"
#include "online/pages/game/OFSelectAchievementToShareController.h"
#include "online/pages/shell/OFCommonTableCells.h"
#include "online/services/social/OFProfileRecords.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/NavigationController.h"

// The property names are the strings by which a page made by name receives its game fields, so
// renaming one breaks whoever sets it by that name. The constructor is protected, which is why the
// factory is a lambda inside this member function.
void OFAchievementListController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFAchievementListController, ui::TableViewController>(
            "OFAchievementListController",
            [] { return core::Ref<OFAchievementListController>(new OFAchievementListController); })
        .property("applicationName", &OFAchievementListController::setApplicationName)
        .property("applicationId", &OFAchievementListController::setApplicationId)
        .property("applicationIconUrl", &OFAchievementListController::setApplicationIconUrl)
        .property("doesUserHaveApplication", &OFAchievementListController::setDoesUserHaveApplication);
    // The row cells go into the same registry, so registering the page is enough for its rows to
    // be found by name too.
    OFAchievementListCells::registerClasses(registry);
}

// Copies the game's fields, so the page keeps no reference to the game afterwards. When the game
// has no stat for the local user, m_doesUserHaveApplication keeps the value it had before the
// call.
void OFAchievementListController::populateContextualDataFromPlayedGame(const OFPlayedGame& game) {
    m_applicationName = game.name;
    m_applicationId = game.clientApplicationId;
    m_applicationIconUrl = game.iconUrl;
    if (const OFUserGameStat* stat = game.getLocalUsersGameStat(clientContext()))
        m_doesUserHaveApplication = stat->userHasGame;
}

// --- session ------------------------------------------------------------------------------------

OFClientContext& OFAchievementListController::clientContext() {
    OFClientContext* current = OFClientContext::current();
    return current ? *current : ZaruZudiv::context();
}

std::string OFAchievementListController::localPlayerId() const {
    return clientContext().lastLoggedInUserId();
}

// A missing user, a user without an id, an empty id and the local player's own id each give false,
// and the page then shows the own list. With local id "7", a comparison user "7" gives false and
// "9" gives true. When nobody is logged in the local id is "", so a non-empty id counts as another
// player.
bool OFAchievementListController::isComparingToOtherUser() const {
    const OFUser* compared = getPageComparisonUser();
    const std::optional<std::string> id = compared ? compared->resourceId() : std::nullopt;
    return id && !id->empty() && *id != localPlayerId();
}

// --- loading ------------------------------------------------------------------------------------

void OFAchievementListController::viewDidLoad() {
    if (title().empty()) setTitle(kTitle);
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFAchievementService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

// The first load is simply page 1; both modes are told apart in doIndexActionWithPage.
void OFAchievementListController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFAchievementListController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                        const OFDelegate& failure) {
    // True here also means that the comparison user and its id exist, so the next line may
    // dereference both without another check.
    if (isComparingToOtherUser()) {
        requestComparedPage(*getPageComparisonUser()->resourceId(), page, success, failure);
        return;
    }
    // The own list comes whole in one series, so the page number plays no part in this branch. The
    // success delegate runs before this method returns, and `series` holds the records for the
    // length of that call.
    OFResourceRecords records;
    for (const core::Ref<OFAchievement>& achievement : localAchievements()) records.push_back(achievement);
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeriesFromArray(records);
    success.invoke(series.get());
}

std::vector<core::Ref<OFAchievement>> OFAchievementListController::localAchievements() {
    // A missing store gives an empty list and not a failure: the caller still invokes success, so
    // the page goes on to its empty state. The comparison path differs, since requestComparedPage
    // invokes failure.
    if (!m_service) {
        core::log("OFAchievementListController: no achievement store is open; the list is empty");
        return {};
    }
    return m_service->getAchievementsLocal();
}

void OFAchievementListController::requestComparedPage(const std::string& comparedUserId, uint32_t page,
                                                      const OFDelegate& success, const OFDelegate& failure) {
    if (!m_service) {
        core::log("OFAchievementListController: no achievement service is running; nothing to compare");
        // The failure delegate must be called even though no request was made, because otherwise
        // the load that asked for this page would never hear an answer.
        failure.invoke(nullptr);
        return;
    }
    m_service->getAchievementsForApplication(m_applicationId, comparedUserId, page, false, success, failure);
}

void OFAchievementListController::onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    // Compared pages go through as they came. A null series does too, because ownListSections
    // takes a reference and could not accept it.
    if (isComparingToOtherUser() || !series) {
        OFTableSequenceControllerHelper::onDataLoaded(series, incremental);
        return;
    }
    core::Ref<OFPaginatedSeries> sections = ownListSections(*series);
    OFTableSequenceControllerHelper::onDataLoaded(sections.get(), incremental);
}

// Builds one or two sections around the loaded series. With five records of which two stand at 100
// percent, the title reads "2/5 Achievements Unlocked"; if the client is online and the share cell
// loads, the share section is placed before the counted one.
core::Ref<OFPaginatedSeries> OFAchievementListController::ownListSections(OFPaginatedSeries& achievements) {
    // Counted from the records shown, so the title always matches the rows.
    int unlocked = 0;
    for (const core::Ref<core::Object>& record : achievements.objects())
        if (auto* achievement = dynamic_cast<OFAchievement*>(record.get()))
            if (achievement->percentComplete == 100.0) ++unlocked;
    const int total = int(achievements.count());
    const std::string title =
        std::to_string(unlocked) + "/" + std::to_string(total) + " Achievements Unlocked";
    core::Ref<OFTableSectionDescription> counted =
        OFTableSectionDescription::sectionWithTitle(title, &achievements);

    // Cleared before the conditions are tested, so a reload that no longer earns the row drops the
    // old cell. Otherwise a former share cell would be put into the new sections.
    m_leading = nullptr;
    if (unlocked > 0 && clientContext().isOnline()) {
        // Without its file (a bundle that lacks it) the list goes without the row.
        core::Ref<ui::TableViewCell> loaded =
            OFControllerLoader::loadCell(OFAchievementListCells::kLeadingCellName, this);
        // The cast gives null both when nothing was loaded and when the cell is not an
        // OFTableCellHelper, so the single check below covers both cases.
        m_leading = core::keepAlive(dynamic_cast<OFTableCellHelper*>(loaded.get()));
        if (!m_leading) core::log("OFAchievementListController: no share row could be loaded");
    }
    if (!m_leading) return OFPaginatedSeries::paginatedSeriesWithObject(counted.get());
    core::Ref<OFTableSectionDescription> share =
        OFTableSectionDescription::sectionWithTitleAndStaticCells(std::nullopt, {m_leading});
    return OFPaginatedSeries::paginatedSeriesFromArray({share, counted});
}

// --- rows ---------------------------------------------------------------------------------------

std::string OFAchievementListController::cellControllerNameFor(OFPaginatedSeries& records, size_t row) {
    if (dynamic_cast<OFAchievement*>(resourceFor(records, row)))
        return isComparingToOtherUser() ? OFAchievementCompareListCell::kCellName
                                        : OFAchievementProgressionList::kCellName;
    return OFTableSequenceControllerHelper::cellControllerNameFor(records, row);
}

bool OFAchievementListController::usePlainTableSectionHeaders() {
    return isComparingToOtherUser() ? OFTableSequenceControllerHelper::usePlainTableSectionHeaders() : true;
}

std::optional<std::string> OFAchievementListController::leadingCellControllerNameForSection(int) {
    // The own list names no leading cell here, because its share row is a static cell in a section
    // of its own made by ownListSections.
    if (!isComparingToOtherUser()) return std::nullopt;
    return std::string("DefaultLeading");
}

void OFAchievementListController::onLeadingCellWasLoaded(OFTableCellHelper* cell, int) {
    auto* leading = dynamic_cast<OFDefaultLeadingCell*>(cell);
    // The cell is filled only if it has the expected type and the page is still comparing; in
    // other cases it stays as loaded.
    if (!leading || !isComparingToOtherUser()) return;
    leading->enableLeftIconViewWithImageUrl(m_applicationIconUrl, kDefaultApplicationIcon);
    if (leading->headerLabel()) leading->headerLabel()->setText(m_applicationName);
    leading->populateRightIconsAsComparison(getPageComparisonUser());
}

std::string OFAchievementListController::noDataFoundMessage() {
    // Puts the game's name in place of the %@ in the message.
    return core::withObject(kNoAchievementsMessage, m_applicationName);
}

// Only the share row reacts. The path must lead to a static cell, and the first static cell of its
// section must be the very object held in m_leading, so a tap on an achievement row ends at the
// first test.
void OFAchievementListController::onCellWasClicked(core::Object*, const ui::IndexPath& path) {
    if (!m_leading || cellTypeAtIndexPath(path) != OFTableRowType::Static) return;
    const OFTableSectionDescription* section = sectionForIndexPath(path);
    if (!section || section->staticCells.empty() || section->staticCells.front().get() != m_leading.get())
        return;
    core::Ref<OFSelectAchievementToShareController> share =
        OFPages::load<OFSelectAchievementToShareController>();
    // The sharing page may fail to load, and without a navigation controller there is nothing to
    // push it on; in both cases the tap has no effect.
    if (!share) return;
    if (ui::NavigationController* stack = navigationController())
        stack->pushViewController(share.get(), true);
}

// The two users are not read here. The reload asks for the comparison user again through
// isComparingToOtherUser, so this one call also switches the page between its modes.
void OFAchievementListController::profileUsersChanged(OFUser*, OFUser*) {
    reloadDataFromServer();
}
