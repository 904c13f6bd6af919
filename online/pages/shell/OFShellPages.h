#pragma once
// The shell area's pages, one line each, for the controller loader: the
// error and message screens ("DeadEndError", "MustBeOnlineError",
// "ServerMaintenanceNotice", "ShowMessageAndReturn"), the common table
// cells ("DefaultLeading", "PlainMessageTrailing", "TrailingViewAll") and
// the table header "PlainTableHeader". OFPages::registerClasses calls it
// with every other area's. Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFShellPages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFShellPages
