#include "online/pages/web/OFWebPages.h"

#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/pages/web/OFHelpController.h"

void OFWebPages::registerClasses(ui::ClassRegistry& registry) {
    OFHelpController::registerClasses(registry);
    OFApplicationDescriptionController::registerClasses(registry);
    OFFeaturedGamesController::registerClasses(registry);
}
