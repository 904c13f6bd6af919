/*
 * Lets a player reach a chat room by way of room kinds and their instances, with both pages
 * sharing one join path to the chat page. A tapped kind asks the instance service for its
 * instances; the reply either joins the single one or hands the list to a second page, which
 * serves it without another request. Joins are asynchronous: the loading screen goes up before the
 * request and each callback takes it down. The joined room is read back from the service's
 * lastRoom(), which also feeds the section at the top when the first page reappears.
 */
#include "online/pages/community/OFChatRoomSelection.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/messaging/OFChatServices.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFChatRoomController.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumListControllers.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/tables/TableView.h"

namespace {

using messaging::OFChatRoomInstance;

template <class Cell>
core::Ref<Cell> makeRoomRow() {
    // The cells' default constructors are protected, and the friendship they grant covers the
    // controller, not this free function. A local subclass may call them, so the factory builds
    // one and hands it out as a Cell.
    struct Made : Cell {};
    return core::Ref<Cell>(static_cast<Cell*>(new Made));
}

messaging::OFChatRoomInstanceService* runningInstanceService() {
    // The result may be null, so callers test it before use; the log line here spares them a
    // message of their own.
    auto* service = OFClientServices::get<messaging::OFChatRoomInstanceService>();
    if (!service) core::log("Chat rooms: no chat room instance service is running");
    return service;
}

// The instances of a reply, in order.
std::vector<core::Ref<OFChatRoomInstance>> instancesOf(core::Object* series) {
    // A null reply, or one that is not a paginated series, gives an empty list, and records of
    // another type are skipped. The Refs let the rooms outlive the reply that brought them.
    std::vector<core::Ref<OFChatRoomInstance>> rooms;
    if (auto* page = dynamic_cast<OFPaginatedSeries*>(series))
        for (const auto& record : *page)
            if (auto* room = dynamic_cast<OFChatRoomInstance*>(record.get()))
                rooms.push_back(core::keepAlive(room));
    return rooms;
}

// A row of a room: its icon (tag `iconTag`) and name (tag 1).
void addRoomViews(ui::View* content, int iconTag) {
    // The two cells pass different icon tags, 5 for a kind and 4 for an instance. Each cell's
    // onResourceChanged looks its icon up by that same number, so change both places together.
    core::Ref<ui::ImageView> icon = ui::ImageView::imageViewWithFrame(gfx::makeRect(10, 8, 28, 28));
    icon->setTag(iconTag);
    content->addSubview(icon.get());
    OFCommunityLook::addLabel(content, gfx::makeRect(48, 11, 190, 22), 16, true)->setTag(1);
}

template <class View>
View* tagged(ui::View* content, int tag) {
    // Gives null when no view has the tag or when it is of another class, which is why callers
    // test the result.
    return dynamic_cast<View*>(content->viewWithTag(tag));
}

}  // namespace

// --- registration -------------------------------------------------------------------------------

void OFSelectChatRoomDefinitionController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFSelectChatRoomDefinitionController, ui::TableViewController>(
         "OFSelectChatRoomDefinitionController",
         [] {
             // The constructor is protected, but a lambda written inside a member function has
             // that member's access, so no helper subclass is needed here. The instance page below
             // works the same way through its friend declaration.
             return core::Ref<OFSelectChatRoomDefinitionController>(new OFSelectChatRoomDefinitionController);
         })
        .property("includeGlobalRooms", &OFSelectChatRoomDefinitionController::setIncludeGlobalRooms)
        .property("includeApplicationRooms",
                  &OFSelectChatRoomDefinitionController::setIncludeApplicationRooms)
        .property("includeDeveloperRooms", &OFSelectChatRoomDefinitionController::setIncludeDeveloperRooms)
        .action("onClickedButton", &OFSelectChatRoomDefinitionController::onClickedButton);
    r.add<OFSelectChatRoomInstanceController, ui::TableViewController>(
        "OFSelectChatRoomInstanceController",
        [] { return core::Ref<OFSelectChatRoomInstanceController>(new OFSelectChatRoomInstanceController); });
    r.add<OFChatRoomDefinitionCell, ui::TableViewCell>(
        "OFChatRoomDefinitionCell", [] { return makeRoomRow<OFChatRoomDefinitionCell>(); });
    r.add<OFChatRoomInstanceCell, ui::TableViewCell>("OFChatRoomInstanceCell",
                                                     [] { return makeRoomRow<OFChatRoomInstanceCell>(); });
}

// --- the room kinds -----------------------------------------------------------------------------

bool OFSelectChatRoomDefinitionController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFSelectChatRoomDefinitionController::viewDidLoad() {
    OFChatRoomController::startChatMessageService();  // lines are polled from the first join on
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFSelectChatRoomDefinitionController::viewWillAppear(bool animated) {
    setTitle("Chat Rooms");
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    auto* service = OFClientServices::get<messaging::OFChatRoomInstanceService>();
    OFChatRoomInstance* last = service ? service->lastRoom() : nullptr;
    // Without a loaded section there is nothing to put the last room above, so this appearance
    // leaves the list alone and a later one tries again.
    if (!last || m_sections.empty()) return;
    OFTableSectionDescription* first = m_sections.front().get();
    // The "Last Visited Room" section is recognised by its content, not its title: exactly one
    // record, and that an instance, since the kinds are definitions. After joining A and then B,
    // the first section already holds A, so its page is swapped for one with B and the number of
    // sections stays the same. If the first section holds kinds, a new section goes in at index 0.
    if (first->page && first->page->count() == 1 &&
        dynamic_cast<OFChatRoomInstance*>(first->page->objectAtIndex(0))) {
        first->setPage(OFPaginatedSeries::paginatedSeriesWithObject(last).get());
    } else {
        insertSection(OFTableSectionDescription::sectionWithTitle(
                          kLastVisitedTitle, OFPaginatedSeries::paginatedSeriesWithObject(last).get())
                          .get(),
                      0);
    }
    if (ui::TableView* table = tableView()) table->reloadData();
}

// Both record types need a cell because this one table mixes the kinds with the last visited
// instance.
void OFSelectChatRoomDefinitionController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFChatRoomDefinition>(OFChatRoomDefinitionCell::kCellName);
    map.addResource<OFChatRoomInstance>(OFChatRoomInstanceCell::kCellName);
}

void OFSelectChatRoomDefinitionController::doIndexAction(const OFDelegate& success,
                                                         const OFDelegate& failure) {
    auto* service = OFClientServices::get<messaging::OFChatRoomDefinitionService>();
    // The failure delegate has to be called even though no request was sent, or the caller would
    // go on waiting for an answer.
    if (!service) {
        core::log("OFSelectChatRoomDefinitionController: no chat room definition service is running");
        failure.invoke(nullptr);
        return;
    }
    // The flags go in the order global, developer, application, which differs from the order in
    // which the class declares them. All are plain bools, so a swap would compile and quietly ask
    // for the wrong rooms.
    service->getPage(1, m_includeGlobalRooms, m_includeDeveloperRooms, m_includeApplicationRooms, true,
                     success, failure);
}

void OFSelectChatRoomDefinitionController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    if (auto* room = dynamic_cast<OFChatRoomInstance*>(record)) {
        // Showing the loading screen before the call is sound because every way out of
        // attemptToJoinRoom, early or through a callback, hides it again.
        showLoadingScreen();
        attemptToJoinRoom(room);
        return;
    }
    auto* definition = dynamic_cast<messaging::OFChatRoomDefinition*>(record);
    messaging::OFChatRoomInstanceService* service = runningInstanceService();
    // This test comes before showLoadingScreen, since after an early return no callback would come
    // to hide it.
    if (!definition || !service) return;
    // The name is kept here because the callback receives only the instances, and the list page
    // takes this name as its title.
    m_loadingDefinitionName = definition->roomName;
    showLoadingScreen();
    service->getPage(
        1, definition->resourceId().value_or(""),
        OFDelegate(this, CORE_SELECTOR(OFSelectChatRoomDefinitionController, onLoadedInstances)),
        OFDelegate(this, CORE_SELECTOR(OFSelectChatRoomDefinitionController, onFailedLoadingInstances)));
}

bool OFSelectChatRoomDefinitionController::hideLoadingScreenIfInHiddenTab() {
    // True means the caller must stop: the player has moved to another tab, the loading screen is
    // already down, and nothing should be pushed.
    if (!isInHiddenTab()) return false;
    hideLoadingScreen();
    return true;
}

void OFSelectChatRoomDefinitionController::onLoadedInstances(core::Object* series, core::Object*) {
    if (hideLoadingScreenIfInHiddenTab()) return;
    // The number of usable instances decides: 0 takes the failure path, 1 is joined straight away,
    // and 3, say, open a list of three to choose from.
    std::vector<core::Ref<OFChatRoomInstance>> rooms = instancesOf(series);
    if (rooms.empty()) {
        onFailedLoadingInstances(nullptr, nullptr);
    } else if (rooms.size() == 1) {
        attemptToJoinRoom(rooms.front().get());  // the loading screen stays up
    } else {
        hideLoadingScreen();
        core::Ref<OFSelectChatRoomInstanceController> list =
            OFPages::load<OFSelectChatRoomInstanceController>();
        if (!list) return;
        // The instances must be set before the push, because the list page's doIndexAction answers
        // from them alone. The move empties the local vector, so it must not be read afterwards.
        list->setPreLoadedChatRoomInstances(std::move(rooms));
        list->setTitle(m_loadingDefinitionName);
        OFCommunityLook::pushOnStackOf(*this, list.get());
    }
}

// Serves both a failed request and a reply with no instances, which calls it directly with null
// arguments.
void OFSelectChatRoomDefinitionController::onFailedLoadingInstances(core::Object*, core::Object*) {
    hideLoadingScreen();
    OFCommunityLook::pushDeadEndUnlessShowingError(*this, kDownloadFailedMessage);
}

void OFSelectChatRoomDefinitionController::attemptToJoinRoom(OFChatRoomInstance* room) {
    if (hideLoadingScreenIfInHiddenTab()) return;
    messaging::OFChatRoomInstanceService* service = runningInstanceService();
    // A missing service or a null room goes through the failure callback, not a bare return, so
    // that the loading screen raised by the caller comes down.
    if (!service || !room) {
        onFailedToJoinRoom(nullptr, nullptr);
        return;
    }
    service->attemptToJoinRoom(
        *room, false, OFDelegate(this, CORE_SELECTOR(OFSelectChatRoomDefinitionController, onJoinedRoom)),
        OFDelegate(this, CORE_SELECTOR(OFSelectChatRoomDefinitionController, onFailedToJoinRoom)));
}

// Ignores the reply's arguments and takes the room from lastRoom(), so it relies on the service
// having recorded the room before this callback runs. If there is none, pushChatRoom does nothing
// and the player stays on this page.
void OFSelectChatRoomDefinitionController::onJoinedRoom(core::Object*, core::Object*) {
    if (hideLoadingScreenIfInHiddenTab()) return;
    hideLoadingScreen();
    auto* service = OFClientServices::get<messaging::OFChatRoomInstanceService>();
    OFSelectChatRoomInstanceController::pushChatRoom(service ? service->lastRoom() : nullptr, *this);
}

void OFSelectChatRoomDefinitionController::onFailedToJoinRoom(core::Object*, core::Object*) {
    hideLoadingScreen();
    // With an error screen already showing, a second one is not stacked on top of it.
    if (!OFCommunityLook::isShowingErrorScreen(*this))
        OFSelectChatRoomInstanceController::pushRoomFullScreen(*this);
}

void OFSelectChatRoomDefinitionController::onClickedButton() {
    auto* service = OFClientServices::get<messaging::OFChatRoomInstanceService>();
    // Returns before the loading screen goes up when there is no room to go back to; otherwise the
    // join runs exactly as for a tapped instance.
    if (!service || !service->lastRoom()) return;
    showLoadingScreen();
    attemptToJoinRoom(service->lastRoom());
}

// --- the instances of one kind ------------------------------------------------------------------

void OFSelectChatRoomInstanceController::pushRoomFullScreen(ui::ViewController& page) {
    // The Ref returned by loadErrorScreen is a temporary that lives until the end of this
    // statement, so the screen exists throughout the push.
    OFCommunityLook::pushOnStackOf(page,
                                   OFDashboard::loadErrorScreen("DeadEndError", kRoomFullMessage).get());
}

void OFSelectChatRoomInstanceController::pushChatRoom(OFChatRoomInstance* room, ui::ViewController& page) {
    if (!room) return;
    core::Ref<OFChatRoomController> chat = OFPages::load<OFChatRoomController>();
    if (!chat) return;
    // The room is set before the push so that the chat page already has it when it starts to
    // appear.
    chat->setRoomInstance(room);
    OFCommunityLook::pushOnStackOf(page, chat.get());
}

bool OFSelectChatRoomInstanceController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFSelectChatRoomInstanceController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFChatRoomInstance>(OFChatRoomInstanceCell::kCellName);
}

void OFSelectChatRoomInstanceController::doIndexAction(const OFDelegate& success, const OFDelegate&) {
    // Answers at once from the instances handed over earlier, with no request to the service. The
    // failure delegate goes unnamed because nothing here can fail.
    OFResourceRecords records(m_instances.begin(), m_instances.end());
    success.invoke(OFPaginatedSeries::paginatedSeriesFromArray(records).get());
}

void OFSelectChatRoomInstanceController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* room = dynamic_cast<OFChatRoomInstance*>(record);
    messaging::OFChatRoomInstanceService* service = runningInstanceService();
    // As on the kinds page, the checks precede the loading screen, which only the two join
    // callbacks take down.
    if (!room || !service) return;
    showLoadingScreen();
    service->attemptToJoinRoom(
        *room, false, OFDelegate(this, CORE_SELECTOR(OFSelectChatRoomInstanceController, onJoinedRoom)),
        OFDelegate(this, CORE_SELECTOR(OFSelectChatRoomInstanceController, onFailedToJoinRoom)));
}

void OFSelectChatRoomInstanceController::onJoinedRoom(core::Object*, core::Object*) {
    // Hidden before the tab is tested, so the loading screen is gone whether or not the chat page
    // follows.
    hideLoadingScreen();
    if (isInHiddenTab()) return;
    auto* service = OFClientServices::get<messaging::OFChatRoomInstanceService>();
    pushChatRoom(service ? service->lastRoom() : nullptr, *this);
}

void OFSelectChatRoomInstanceController::onFailedToJoinRoom(core::Object*, core::Object*) {
    hideLoadingScreen();
    if (!OFCommunityLook::isShowingErrorScreen(*this)) pushRoomFullScreen(*this);
}

// --- cells --------------------------------------------------------------------------------------

std::string OFChatRoomDefinitionCell::getChatIconForChatType(const std::string&, bool full) {
    return core::withObject("OFIconChat%@.png", full ? "Full" : "");
}

bool OFChatRoomDefinitionCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 44));
    addRoomViews(contentView(), 5);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return true;
}

void OFChatRoomDefinitionCell::onResourceChanged(core::Object* record) {
    // The cast is to OFChatRoom because only the name and type are read. Any other record leaves
    // the row as it was.
    auto* room = dynamic_cast<messaging::OFChatRoom*>(record);
    if (!room) return;
    if (auto* name = tagged<ui::Label>(contentView(), 1)) name->setText(room->roomName);
    if (auto* icon = tagged<ui::ImageView>(contentView(), 5))
        icon->setImage(ui::Image::named(getChatIconForChatType(room->roomType, false)).get());
}

bool OFChatRoomInstanceCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 44));
    addRoomViews(contentView(), 4);
    // The label spans x 236 to 306 in the 320 wide row; right alignment keeps the counts of
    // neighbouring rows in line whatever their number of digits.
    core::Ref<ui::Label> count =
        OFCommunityLook::addLabel(contentView(), gfx::makeRect(236, 12, 70, 20), 14, true);
    count->setTextAlignment(gfx::TextAlignment::Right);
    count->setTag(2);
    return true;
}

void OFChatRoomInstanceCell::onResourceChanged(core::Object* record) {
    auto* room = dynamic_cast<OFChatRoomInstance*>(record);
    if (!room) return;
    // With 20 of 20 users the row reads "20/20" in the full-room colour with the full icon; with
    // 19 it reads "19/20" in the muted one. Colour and icon are set in both cases because a row
    // may have shown another room before.
    const bool full = room->numUsersInRoom == room->maxNumUsersInRoom;
    if (auto* name = tagged<ui::Label>(contentView(), 1)) name->setText(room->roomName);
    if (auto* count = tagged<ui::Label>(contentView(), 2)) {
        count->setText(core::format("%d/%d", room->numUsersInRoom, room->maxNumUsersInRoom));
        count->setTextColor(full ? OFCommunityLook::kFullRoomInk : OFCommunityLook::kMutedInk);
    }
    if (auto* icon = tagged<ui::ImageView>(contentView(), 4))
        icon->setImage(
            ui::Image::named(OFChatRoomDefinitionCell::getChatIconForChatType(room->roomType, full)).get());
}
