/*
 * Enters the community pages and rows in the class registry by calling one registration function
 * per family.
 */
#include "online/pages/community/OFCommunityPages.h"

#include "online/pages/community/OFAnnouncementControllers.h"
#include "online/pages/community/OFChatRoomController.h"
#include "online/pages/community/OFChatRoomSelection.h"
#include "online/pages/community/OFForumCells.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "online/pages/community/OFPostNewMessage.h"

void OFCommunityPages::registerClasses(ui::ClassRegistry& registry) {
    // One call may cover several classes: this one registers the forum's four cells, and the chat
    // selection call further down registers two pages and two cells.
    OFForumTopicCell::registerClasses(registry);
    OFForumTopicListController::registerClasses(registry);
    OFForumThreadViewController::registerClasses(registry);
    OFPostNewMessage::registerClasses(registry);
    OFAnnouncementBrowserController::registerClasses(registry);
    OFSelectChatRoomDefinitionController::registerClasses(registry);
    OFChatRoomController::registerClasses(registry);
}
