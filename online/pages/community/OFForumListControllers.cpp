/*
 * Fills the topic list and the thread list from the forum service and pushes the page that a
 * tapped row leads to. Both pages are loaded through OFPages, install the shared cell maker while
 * they initialise, and then answer the table base's hooks: the resource map picks the cell for a
 * record, the index action starts the request, and the two delegates carry the outcome back. A
 * tapped topic is handed to the thread list, which needs it for its title, its requests and the
 * new-thread form, so it has to be set before that page shows.
 */
#include "online/pages/community/OFForumListControllers.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFChatRoomSelection.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumCells.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "online/pages/community/OFPostNewMessage.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

void OFUseLoaderCells(OFTableControllerHelper& owner) {
    // Captures the page as a plain pointer, so the maker must not be called once the page is gone.
    owner.setCellMaker([page = &owner](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, page);
        // A failed load, or a cell that is no OFTableCellHelper, comes out of the cast as an empty
        // reference.
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
}

messaging::OFForumService* OFRunningForumService(const char* page) {
    // The result may be null, and callers test it before use; `page` serves only to name the
    // caller in the log.
    messaging::OFForumService* service = OFClientServices::get<messaging::OFForumService>();
    if (!service) core::log("%s: no forum service is running; the list stays empty", page);
    return service;
}

// --- topics -------------------------------------------------------------------------------------

void OFForumTopicListController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFForumTopicListController, ui::TableViewController>("OFForumTopicListController", [] {
        return core::Ref<OFForumTopicListController>(new OFForumTopicListController);
    });
    // Registered from here because the constructor is protected and this class is its friend. The
    // action takes a plain core::Object, hence setTopicObject, which casts it.
    registry
        .add<OFForumThreadListController, ui::TableViewController>(
            "OFForumThreadListController",
            [] { return core::Ref<OFForumThreadListController>(new OFForumThreadListController); })
        .action("setTopic", &OFForumThreadListController::setTopicObject);
}

core::Ref<OFForumTopicListController> OFForumTopicListController::topicBrowser() {
    return OFPages::load<OFForumTopicListController>();
}

bool OFForumTopicListController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFForumTopicListController::viewWillAppear(bool animated) {
    setTitle("Forums & Chat");
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFForumTopicListController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFForumTopic>(OFForumTopicCell::kCellName);
}

void OFForumTopicListController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    messaging::OFForumService* service = OFRunningForumService("OFForumTopicListController");
    if (!service) {
        // Without this call neither delegate would fire, and whoever asked for the list would get
        // no answer.
        failure.invoke(nullptr);
        return;
    }
    // The id is sought in steps: the context game, else the local game's profile, and if the game
    // found has no id, the client application id. A context game without an id therefore goes
    // straight to the application id, not to the local profile. When all are missing, an empty id
    // is sent.
    core::Ref<OFResource> game = core::keepAlive(getPageContextGame());
    if (!game) game = ZaruZudiv::localGameProfileInfo();
    std::string id = game ? game->resourceId().value_or("") : std::string();
    if (id.empty()) id = ZaruZudiv::clientApplicationId().value_or("");
    service->getTopicsForApplication(id, success, failure);
}

void OFForumTopicListController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* topic = dynamic_cast<messaging::OFForumTopic*>(record);
    if (!topic) return;
    // Only the chat entry comes without an id, so a missing id selects the chat rooms below.
    if (topic->resourceId()) {
        OFCommunityLook::pushOnStackOf(*this, OFForumThreadListController::threadBrowser(topic).get());
        return;
    }
    core::Ref<OFSelectChatRoomDefinitionController> rooms =
        OFPages::load<OFSelectChatRoomDefinitionController>();
    if (!rooms) return;
    // Set before the push, so the page has its choice of rooms when it first shows.
    rooms->setIncludeGlobalRooms(true);
    rooms->setIncludeApplicationRooms(false);
    rooms->setIncludeDeveloperRooms(false);
    OFCommunityLook::pushOnStackOf(*this, rooms.get());
}

// --- threads ------------------------------------------------------------------------------------

core::Ref<OFForumThreadListController> OFForumThreadListController::threadBrowser(
    messaging::OFForumTopic* topic) {
    core::Ref<OFForumThreadListController> page = OFPages::load<OFForumThreadListController>();
    if (page) page->setTopic(topic);
    return page;
}

bool OFForumThreadListController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFForumThreadListController::viewWillAppear(bool animated) {
    setTitle(m_topic ? m_topic->title : std::string());
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithSystemItem(
            ui::BarButtonSystemItem::Compose, this,
            core::CallSelector(CORE_SELECTOR(OFForumThreadListController, post)))
            .get());
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFForumThreadListController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // Cleared only once the page is on screen: shouldAlwaysRefreshWhenShown has to answer true
    // while the page is coming back from the form, or the new thread would not be fetched.
    m_justPostedNewThread = false;
}

void OFForumThreadListController::post() {
    // Set when the form opens, not when a thread is made, so leaving the form without posting
    // reloads the list as well.
    m_justPostedNewThread = true;
    OFCommunityLook::pushOnStackOf(*this, OFPostNewMessage::postNewMessageInTopic(m_topic.get()).get());
}

void OFForumThreadListController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFForumThread>(OFForumThreadCell::kCellName);
}

void OFForumThreadListController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Pages count from 1, so the first load asks for page 1.
    doIndexActionWithPage(1, success, failure);
}

void OFForumThreadListController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                        const OFDelegate& failure) {
    messaging::OFForumService* service = OFRunningForumService("OFForumThreadListController");
    if (!service || !m_topic) {
        failure.invoke(nullptr);
        return;
    }
    service->getThreadsForTopic(m_topic->resourceId().value_or(""), static_cast<int>(page), success, failure);
}

void OFForumThreadListController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    // The topic goes along with the thread because the posts page needs it for replies and
    // subscription calls.
    if (auto* thread = dynamic_cast<messaging::OFForumThread*>(record))
        OFCommunityLook::pushOnStackOf(*this,
                                       OFForumThreadViewController::threadView(thread, m_topic.get()).get());
}
