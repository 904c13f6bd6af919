#pragma once
// Every page class of the dashboard, area by area (online/pages/<area>/),
// registered for the controller loader: after registerClasses,
// OFDashboard::loadController("Inbox") makes the inbox. The running client
// calls it once when it installs the dashboard; a second call replaces the
// same entries. docs/online-pages.md says how a page joins.
// Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFPages {

void registerClasses(ui::ClassRegistry& registry = ui::ClassRegistry::shared());

}  // namespace OFPages
