#include "online/pages/messaging/OFMessagingPages.h"

#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/messaging/OFInboxController.h"
#include "online/pages/messaging/OFInboxTopLevelController.h"

void OFMessagingPages::registerClasses(ui::ClassRegistry& registry) {
    OFInboxController::registerClasses(registry);
    OFInboxTopLevelController::registerClasses(registry);
    OFConversationController::registerClasses(registry);
}
