#pragma once
// The game area's pages, one line each, for the controller loader: the game's
// profile page, its leaderboards, high scores and achievements. OFPages::registerClasses calls it with every
// other area's. Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFGamePages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFGamePages
