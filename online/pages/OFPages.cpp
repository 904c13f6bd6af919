#include "online/pages/OFPages.h"

#include "online/pages/messaging/OFMessagingPages.h"

void OFPages::registerClasses(ui::ClassRegistry& registry) {
    OFMessagingPages::registerClasses(registry);
}
