/*
 * Registers the help page's class with its factory; it adds no properties.
 */
#include "online/pages/web/OFHelpController.h"

void OFHelpController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFHelpController, ui::ViewController>(
        "OFHelpController", [] { return core::Ref<OFHelpController>(new OFHelpController); });
}
