#pragma once
// The pages that show the service's HTML pages (online/pages/web/),
// registered for the controller loader: "Help", "ApplicationDescription",
// "FeaturedGames", and the web-navigation stack "WebNav" (the tabbed
// dashboard's opening page; never pushed as a page). Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFWebPages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFWebPages
