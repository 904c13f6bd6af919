/*
 * Registers the shell screens, cells and table header by handing one registry to each class's own
 * registration; a page can be loaded by name only once this has run.
 */
#include "online/pages/shell/OFShellPages.h"

#include "online/pages/shell/OFCommonTableCells.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFPlainTableHeaderController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"

void OFShellPages::registerClasses(ui::ClassRegistry& registry) {
    OFDeadEndErrorController::registerClasses(registry);
    OFShowMessageAndReturnController::registerClasses(registry);
    OFCommonTableCells::registerClasses(registry);
    OFPlainTableHeaderController::registerClasses(registry);
}
