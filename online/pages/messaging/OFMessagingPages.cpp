#include "online/pages/messaging/OFMessagingPages.h"

#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/messaging/OFInboxController.h"

void OFMessagingPages::registerClasses(ui::ClassRegistry& registry) {
    OFInboxController::registerClasses(registry);
    OFConversationController::registerClasses(registry);
}
