#include "online/pages/OFPages.h"

#include "online/pages/messaging/OFMessagingPages.h"
#include "online/pages/shell/OFShellPages.h"
#include "online/pages/web/OFWebPages.h"

void OFPages::registerClasses(ui::ClassRegistry& registry) {
    OFMessagingPages::registerClasses(registry);
    OFShellPages::registerClasses(registry);
    OFWebPages::registerClasses(registry);
}
