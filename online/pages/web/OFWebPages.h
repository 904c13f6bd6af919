#pragma once
// The pages that show the service's HTML pages (online/pages/web/),
// registered for the controller loader: "Help", "ApplicationDescription",
// "FeaturedGames". The web-navigation stack (OFWebNavController) is made
// by its creator, not by name. Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFWebPages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFWebPages
