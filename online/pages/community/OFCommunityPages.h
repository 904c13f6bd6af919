#pragma once
// The community area's pages, one line each, for the controller loader:
// the forums (topics, threads, a thread's posts, the post form and their
// rows), announcements, choosing a chat room and the chat room.
// OFPages::registerClasses calls it with every other area's. Main thread.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFCommunityPages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFCommunityPages
