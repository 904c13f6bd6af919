#pragma once
// The forum, announcement and chat pages in a framed page stack over the
// game's menu, answering from the community sample records (no server):
// "dashboard-forums" (the topics with the chat entry), "dashboard-forum-thread"
// (a followed thread's posts under its button), "dashboard-announcement" (the
// text, the buy button and the discussion), "dashboard-chat-rooms" (the room
// last visited above the kinds of rooms) and "dashboard-chat-room" (a room's
// lines with the keyboard up under the message bar).
#include "app/SceneRegistry.h"

namespace app {

void registerCommunityScenes(SceneRegistry& registry);

}  // namespace app
