#pragma once
// The social area's pages, one line each, for the controller loader: a
// player's profile page, the rows that show a player, friend import. OFPages::registerClasses calls it with
// every other area's. Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFSocialPages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFSocialPages
