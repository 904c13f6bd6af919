#pragma once
// The messaging area's pages, one line each, for the controller loader
// (OFControllerLoader finds "<prefix><name>Controller" in the class
// registry). OFPages::registerClasses calls it with every other area's.
// Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFMessagingPages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFMessagingPages
