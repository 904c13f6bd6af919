#pragma once
// The forum, announcement and chat pages in a framed page stack over the
// game's menu, answering from the community sample records (no server):
// "dashboard-forums" (the topics with the chat entry), "dashboard-forum-threads"
// (General's threads under the compose button), "dashboard-forum-compose" (a
// new thread written, the keyboard up), "dashboard-forum-thread" (a followed
// thread's posts under its button), "dashboard-announcements" (the game's
// announcements, the sticky one first), "dashboard-announcement" (the text,
// the buy button and the discussion), "dashboard-chat-rooms" (the room last
// visited above the kinds of rooms), "dashboard-chat-room-instances" (the
// Racers rooms, one full) and "dashboard-chat-room" (a room's lines with the
// keyboard up under the message bar).
#include "app/SceneRegistry.h"

namespace app {

void registerCommunityScenes(SceneRegistry& registry);

}  // namespace app
