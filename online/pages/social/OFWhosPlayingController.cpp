/*
 * Lists who plays a given game. The opener sets the properties, viewDidLoad finds the friends
 * service, and the index actions ask it for the players that m_userId follows in the game
 * m_applicationId. Each OFGamePlayer that comes back is mapped to an OFWhosPlayingCell, made
 * through the cell maker set in initWithStyle. While the page is on screen it listens for friends'
 * presence and fetches the list again on a change.
 */
#include "online/pages/social/OFWhosPlayingController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFUserCells.h"
#include "online/services/users/OFCredentials.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/Label.h"

void OFWhosPlayingController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFWhosPlayingController, ui::TableViewController>(
            "OFWhosPlayingController",
            [] { return core::Ref<OFWhosPlayingController>(new OFWhosPlayingController); })
        .property("applicationName", &OFWhosPlayingController::setApplicationName)
        .property("applicationId", &OFWhosPlayingController::setApplicationId)
        .property("applicationIconUrl", &OFWhosPlayingController::setApplicationIconUrl)
        .property("userId", &OFWhosPlayingController::setUserId);
}

bool OFWhosPlayingController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // Cells are loaded by name with this page as owner. The cast gives null when the name loads
    // nothing or a cell that is no OFTableCellHelper. The lambda holds a plain pointer to the
    // page, so it must not outlive it.
    setCellMaker([owner = this](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

void OFWhosPlayingController::viewDidLoad() {
    if (title().empty()) setTitle(kTitle);
    // A service given through setService beforehand stays. This runs before the base's
    // viewDidLoad, so that service() already has its answer when the base's code runs.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFFriendsService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFWhosPlayingController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // Paired with the removal in viewWillDisappear: without it, a hidden page would go on
    // reloading at each presence change.
    core::NotificationCenter::defaultCenter().addObserver(
        this, CORE_SELECTOR(OFWhosPlayingController, friendPresenceChanged),
        OFNSNotificationFriendPresenceChanged);
}

void OFWhosPlayingController::viewWillDisappear(bool animated) {
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
    core::NotificationCenter::defaultCenter().removeObserver(this);
}

void OFWhosPlayingController::friendPresenceChanged(core::Object*) {
    // The notification's object is not read; the whole list is fetched again, since the rows'
    // texts and online labels depend on presence.
    reloadDataFromServer();
}

void OFWhosPlayingController::populateResourceMap(OFResourceControllerMap& map) {
    // The name given here must be one that registerClasses knows, as the cell maker loads the row
    // by it.
    map.addResource<OFGamePlayer>(OFWhosPlayingCell::kCellName);
}

void OFWhosPlayingController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Page numbers start at 1, so the plain index is the first page.
    doIndexActionWithPage(1, success, failure);
}

void OFWhosPlayingController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                    const OFDelegate& failure) {
    if (!m_service) {
        core::log("OFWhosPlayingController: no friends service is running; the list stays empty");
        // The caller still gets its answer: without this call it would wait for a download that
        // was never started.
        failure.invoke(nullptr);
        return;
    }
    m_service->getUsersWithAppFollowedByUser(m_applicationId, m_userId, static_cast<int>(page), success,
                                             failure);
}

core::Ref<ui::View> OFWhosPlayingController::createPlainTableSectionHeader(int section) {
    // With two sections, 0 and 1 pass while -1 and 2 get no header.
    if (section < 0 || static_cast<size_t>(section) >= sections().size()) return nullptr;
    core::Ref<ui::View> header = OFControllerLoader::loadView(kSectionHeaderView, this);
    if (!header) return nullptr;
    if (auto* title = dynamic_cast<ui::Label*>(header->viewWithTag(1)))
        title->setText(sections()[static_cast<size_t>(section)]->title.value_or(""));
    return header;
}

core::Ref<ui::ViewController> OFWhosPlayingController::noDataFoundViewController() {
    // The credentials come from the metadata of the download, so this has a useful answer after
    // the list has loaded.
    const std::vector<OFUsersCredential*> linkable = metaDataOfType<OFUsersCredential>();
    if (linkable.empty()) return nullptr;
    core::Ref<OFFullScreenImportFriendsMessage> message = OFPages::load<OFFullScreenImportFriendsMessage>();
    if (!message) return nullptr;
    std::vector<core::Ref<OFUsersCredential>> missing;
    // The metadata gives plain pointers; the message is handed counted references instead.
    for (OFUsersCredential* credential : linkable) missing.push_back(core::keepAlive(credential));
    message->setMissingCredentials(missing, kEmptyMessage);
    message->setOwner(this);  // the import page is pushed onto this page's stack
    return message;
}

void OFWhosPlayingController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    // A record that is not an OFGamePlayer opens nothing.
    if (auto* player = dynamic_cast<OFGamePlayer*>(record))
        OFProfileController::showProfileForUser(player->user.get());
}
