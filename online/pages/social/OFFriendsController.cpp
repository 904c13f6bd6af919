/*
 * Shows the followed players and the pending requests as two tabs of one table, with m_curTabType
 * deciding which. A tab tap sets that field and reloads; doIndexActionWithPage reads it to pick
 * the service call, and onResourcesDownloaded reads it again to store the matching count and
 * choose the bar button. Removals go to the service and come back through a delegate that reloads
 * the list. The friend count is kept in the page, while the pending count is shared through
 * ZaruZudiv.
 */
#include "online/pages/social/OFFriendsController.h"

#include <algorithm>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFUserCells.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

namespace {

// The pending-friends count moved by `by`, never below 0.
void movePendingFriendsCount(int64_t by) {
    // A count of 0 moved by -1 stays 0; a count of 3 moved by +1 becomes 4.
    ZaruZudiv::setPendingFriendsCount(std::max<int64_t>(ZaruZudiv::pendingFriendsCount() + by, 0));
}

}  // namespace

// --- registration and set-up --------------------------------------------------------------------

void OFFriendsController::registerClasses(ui::ClassRegistry& registry) {
    // The tabbed header may already be in the registry through another page, so it is added only
    // when absent, and before the header class below that names it as its base.
    if (!registry.find("OFTabbedPageHeaderController"))
        OFTabbedPageHeaderController::registerClasses(registry);
    registry.add<OFFriendsHeaderController, OFTabbedPageHeaderController>("OFFriendsHeaderController");
    registry
        .add<OFFriendsController, ui::TableViewController>(
            "OFFriendsController",
            [] {
                // Observing starts in the factory, not in viewDidLoad, so count changes are caught
                // even while the view has not been loaded.
                core::Ref<OFFriendsController> page(new OFFriendsController);
                page->observeCounts();
                return page;
            })
        .action("onFollowingSelected", &OFFriendsController::onFollowingSelected)
        .action("onFollowersSelected", &OFFriendsController::onFollowersSelected);
}

// The callbacks capture the bare page pointer, so they must not outlive the page; the destructor
// unregisters them.
void OFFriendsController::observeCounts() {
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    center.addObserver(this, OFNSNotificationPendingFriendCountChanged, nullptr, [this](core::Notification*) {
        // A page without a header (another player's friends) gives a null cast here, and the badge
        // update is skipped.
        if (auto* header = dynamic_cast<OFTabbedPageHeaderController*>(tableHeaderController()))
            header->setBadgeValueForTabNamed(int(std::max<int64_t>(ZaruZudiv::pendingFriendsCount(), 0)),
                                             kFollowersTabName);
    });
    // Only the number moves at once; the rows are fetched again when the page next appears.
    center.addObserver(this, OFNSNotificationAddFriend, nullptr, [this](core::Notification*) {
        m_friendCount += 1;
        m_refreshOnNextDidAppear = true;
    });
    center.addObserver(this, OFNSNotificationRemoveFriend, nullptr, [this](core::Notification*) {
        // A removal reported before any Friends download finds 0 here and leaves it at 0.
        m_friendCount = std::max(m_friendCount - 1, 0);
        m_refreshOnNextDidAppear = true;
    });
}

OFFriendsController::~OFFriendsController() {
    // Drops every observation of this page, including the presence one if the page goes away while
    // it is showing.
    core::NotificationCenter::defaultCenter().removeObserver(this);
}

// The header, editing, the Add button, the import page and the wording of the title and messages
// all hang on this answer.
bool OFFriendsController::localUsersFriends() const {
    const OFUser* user = getPageContextUser();
    return !user || user->isLocalUser();
}

// --- appearing ----------------------------------------------------------------------------------

void OFFriendsController::viewDidLoad() {
    // A service handed over through setService before the view loads is kept.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFFriendsService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFFriendsController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle(localUsersFriends() ? "Ruzez Friends" : "Friends");
    // Registered on appearing and removed by name in viewDidDisappear, so a hidden page does not
    // download its list at each presence change.
    core::NotificationCenter::defaultCenter().addObserver(
        this, OFNSNotificationFriendPresenceChanged, nullptr,
        [this](core::Notification*) { reloadDataFromServer(); });
}

// m_alwaysRefresh is what shouldAlwaysRefreshWhenShown answers, so it is raised just around the
// base call to force one refresh. When no refresh was requested the field is left alone, which
// keeps the value noDataFoundViewController may have set.
void OFFriendsController::viewDidAppear(bool animated) {
    if (m_refreshOnNextDidAppear) m_alwaysRefresh = true;
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    if (m_refreshOnNextDidAppear) m_alwaysRefresh = false;
    m_refreshOnNextDidAppear = false;
}

void OFFriendsController::viewDidDisappear(bool animated) {
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
    // Removed by name: removing the page entirely would also end the count observations, which
    // have to go on while another page covers this one.
    core::NotificationCenter::defaultCenter().removeObserver(this, OFNSNotificationFriendPresenceChanged);
}

// --- the lists ----------------------------------------------------------------------------------

void OFFriendsController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(OFUserCell::kCellName);
}

void OFFriendsController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Pages count from 1.
    doIndexActionWithPage(1, success, failure);
}

// Only the Pending tab passes `page` on. The Friends tab asks for the whole alphabetical list in
// one go, which agrees with allowPagination answering true for Pending alone.
void OFFriendsController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                const OFDelegate& failure) {
    const OFUser* user = getPageContextUser();
    if (!m_service) {
        core::log("OFFriendsController: no friends service is running; the list stays empty");
        // The caller is answered even when no request can be sent, so it is not left waiting for a
        // download.
        failure.invoke(nullptr);
        return;
    }
    const std::string userId = user ? user->userId() : std::string();
    if (m_curTabType == kPendingTab)
        m_service->getUsersFollowingUser(userId, true, static_cast<int>(page), success, failure);
    else
        m_service->getAllUsersFollowedByUserAlphabetical(userId, success, failure);
}

core::Ref<ui::View> OFFriendsController::createPlainTableSectionHeader(int section) {
    // The negative test comes before the cast, since -1 as a size_t would be a huge index. With no
    // sections, each index gives null.
    if (section < 0 || static_cast<size_t>(section) >= sections().size()) return nullptr;
    return titledSectionHeader(kSectionHeaderView,
                               sections()[static_cast<size_t>(section)]->title.value_or(""));
}

std::optional<std::string> OFFriendsController::tableHeaderControllerName() {
    // Without a header there are no tabs, so another player's page stays on the Friends tab it
    // starts with.
    if (!localUsersFriends()) return std::nullopt;
    return std::string(kHeaderName);
}

// Runs for each new header, and onResourcesDownloaded discards the old one after a download, so
// everything the header shows has to be set here again. The action strings must match the names
// given in registerClasses.
void OFFriendsController::onTableHeaderCreated(ui::ViewController* controller) {
    auto* header = dynamic_cast<OFFriendsHeaderController*>(controller);
    if (!header) return;
    header->setCallbackTarget(this);
    header->addTab(kFollowingTabName, "onFollowingSelected");
    header->addTab(kFollowersTabName, "onFollowersSelected");
    header->setIsDisplayingForLocalUser(localUsersFriends());
    header->setBadgeValueForTabNamed(int(std::max<int64_t>(ZaruZudiv::pendingFriendsCount(), 0)),
                                     kFollowersTabName);
    // A new header does not know which tab was in use; this selects it again from m_curTabType.
    header->showTab(m_curTabType == kPendingTab ? kFollowersTabName : kFollowingTabName);
}

void OFFriendsController::onResourcesDownloaded(OFPaginatedSeries* series) {
    discardTableHeader();  // made again with the current badge
    if (m_curTabType == kFriendsTab) {
        // The friends come as one unpaged list, so the size of the series is the full count; no
        // series counts as 0.
        m_friendCount = series ? static_cast<int>(series->count()) : 0;
        setRightButton(localUsersFriends() ? ui::BarButtonItem::itemWithSystemItem(
                                                 ui::BarButtonSystemItem::Add, this,
                                                 CORE_SELECTOR(OFFriendsController, findFriendsPressed))
                                                 .get()
                                           : nullptr);
        return;
    }
    // The pending list comes in pages, so the total is taken from the series header and not from
    // the rows at hand: with 25 requests and 10 on the first page, the count is 25. Without a
    // header the known count stands.
    if (series && series->header()) ZaruZudiv::setPendingFriendsCount(series->header()->totalObjects());
    // The Edit button is offered only while there is a request to delete.
    if (ZaruZudiv::pendingFriendsCount() > 0)
        updateEditButtonState();
    else
        setRightButton(nullptr);
}

// --- editing and removing -----------------------------------------------------------------------

void OFFriendsController::setRightButton(ui::BarButtonItem* item) {
    navigationItem()->setRightBarButtonItem(item);
}

// Derives the button from the table's present state, so it has to run after the state changes, as
// in toggleEditing. A missing table counts as not editing.
void OFFriendsController::updateEditButtonState() {
    ui::TableView* table = tableView();
    const bool editing = table && table->isEditing();
    setRightButton(ui::BarButtonItem::itemWithSystemItem(
                       editing ? ui::BarButtonSystemItem::Done : ui::BarButtonSystemItem::Edit, this,
                       CORE_SELECTOR(OFFriendsController, toggleEditing))
                       .get());
}

void OFFriendsController::toggleEditing() {
    if (ui::TableView* table = tableView()) table->setEditing(!table->isEditing(), true);
    updateEditButtonState();
}

// Leaves the bar button alone; the Friends download that follows a switch to that tab replaces it.
void OFFriendsController::leaveEditing() {
    if (ui::TableView* table = tableView(); table && table->isEditing()) table->setEditing(false, true);
}

// The tab decides what removal means: on Friends the local player stops following the user, on
// Pending the user is removed as a follower. Success and failure both end in a reload, so the rows
// again match the server's.
void OFFriendsController::onResourceWasDeleted(core::Object* record) {
    auto* user = dynamic_cast<OFUser*>(record);
    if (!user) return;
    showLoadingScreen();
    const OFDelegate failed(this, CORE_SELECTOR(OFFriendsController, failedRemoving));
    if (!m_service || (m_curTabType != kFriendsTab && m_curTabType != kPendingTab)) {
        hideLoadingScreen();
        // With no service the failure path is run by hand, so the list reloads just as after a
        // failed request.
        if (!m_service) failed.invoke(nullptr);
        return;
    }
    // The user travels with the delegate and arrives as the second argument of removedFriend,
    // which needs it for the pending count and the notification. The Pending branch only counts
    // down, so it passes none.
    if (m_curTabType == kFriendsTab)
        m_service->makeLocalUserStopFollowing(
            user->userId(), OFDelegate(this, CORE_SELECTOR(OFFriendsController, removedFriend), user),
            failed);
    else
        m_service->removeLocalUsersFollower(
            user->userId(), OFDelegate(this, CORE_SELECTOR(OFFriendsController, removedPendingFriend)),
            failed);
}

// An ex-friend who still follows the player becomes a pending request.
void OFFriendsController::removedFriend(core::Object*, core::Object* removed) {
    auto* user = dynamic_cast<OFUser*>(removed);
    // With 2 requests pending, removing a friend who follows back makes it 3; removing one who
    // does not leaves it at 2.
    if (user && user->followsLocalUser()) movePendingFriendsCount(+1);
    if (user) ZaruZudivNotifications::postRemoveFriend(*user);
    reloadDataFromServer();
}

// The last request going while the player has no friends: back to the
// Friends tab.
void OFFriendsController::removedPendingFriend(core::Object*, core::Object*) {
    // Tested before the count moves, so 1 means that the request just removed was the last. The
    // tab has to change before the reload, which then fetches the friends; with 2 pending the page
    // stays on this tab and the count becomes 1.
    if (m_friendCount == 0 && ZaruZudiv::pendingFriendsCount() == 1) {
        m_curTabType = kFriendsTab;
        leaveEditing();
    }
    movePendingFriendsCount(-1);
    reloadDataFromServer();
}

void OFFriendsController::failedRemoving(core::Object*, core::Object*) {
    reloadDataFromServer();
}

// --- tabs, taps and import ----------------------------------------------------------------------

void OFFriendsController::onFollowingSelected() {
    // Set before the reload, because both the request and the handling of its result read the tab.
    m_curTabType = kFriendsTab;
    leaveEditing();
    reloadDataFromServer();
}

void OFFriendsController::onFollowersSelected() {
    m_curTabType = kPendingTab;
    reloadDataFromServer();
}

void OFFriendsController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* user = dynamic_cast<OFUser*>(record);
    if (!user) return;
    OFProfileController::showProfileForUser(user);
    // The friendship may change on the profile page, so the list is fetched again on return.
    m_refreshOnNextDidAppear = true;
}

void OFFriendsController::findFriendsPressed() {
    m_refreshOnNextDidAppear = true;
    core::Ref<OFImportFriendsController> page = OFPages::load<OFImportFriendsController>();
    if (page && navigationController()) navigationController()->pushViewController(page.get(), true);
    // The page comes back on the Friends tab, out of edit mode, where imported friends would be
    // listed.
    m_curTabType = kFriendsTab;
    leaveEditing();
}

// The wording depends on two things: the current tab and whose friends are shown.
std::string OFFriendsController::noDataFoundMessage() {
    const bool local = localUsersFriends();
    if (m_curTabType == kPendingTab)
        return local ? "Here's where you'll find any pending friend requests.  You can choose to either add "
                       "them "
                       "to your Friends list or delete the request."
                     : "This user has no pending friends.";
    return local ? "You have not added any ZaruZudiv friends yet. Check the Pending tab to see who wants to "
                   "friend you!"
                 : "This user has not added any ZaruZudiv friends yet.";
}

core::Ref<ui::ViewController> OFFriendsController::noDataFoundViewController() {
    // The import page replaces the empty list only for the local player, on the Friends tab, with
    // a friend count of 0; otherwise null is returned.
    if (!localUsersFriends() || m_friendCount != 0 || m_curTabType != kFriendsTab) return nullptr;
    leaveEditing();
    // Stays raised until a viewDidAppear that had a refresh requested lowers it, so the list is
    // fetched anew on showing while the import page stands in for it.
    m_alwaysRefresh = true;
    core::Ref<OFImportFriendsController> page = OFPages::load<OFImportFriendsController>();
    // The import page sits inside this one, so its importer is told to work from this page and its
    // navigation stack.
    if (page) page->setController(this);
    return page;
}
