#pragma once
// The account area's pages, one line each, for the controller loader: the
// first-run approval flow and the account set-up screens. OFPages::registerClasses calls it with every other
// area's. Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFAccountPages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFAccountPages
