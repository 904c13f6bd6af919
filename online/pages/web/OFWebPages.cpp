/*
 * Gathers the web pages' class registrations into one call, which passes the caller's registry to
 * each of the four controllers in turn.
 */
#include "online/pages/web/OFWebPages.h"

#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/pages/web/OFHelpController.h"
#include "online/pages/web/OFWebNavController.h"

void OFWebPages::registerClasses(ui::ClassRegistry& registry) {
    OFHelpController::registerClasses(registry);
    OFApplicationDescriptionController::registerClasses(registry);
    OFFeaturedGamesController::registerClasses(registry);
    OFWebNavController::registerClasses(registry);
}
