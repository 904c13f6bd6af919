#pragma once
// Sample records of the community area, made in memory for the scenes, the
// tests and the benchmark (realistic enough to show, no server): a game's
// forum topics with the chat entry, a topic's threads, a thread's posts, an
// announcement with its discussion, the chat room kinds and a room's chat
// lines. Main thread only.
#include <cstddef>
#include <string>
#include <vector>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/messaging/ForumRecords.h"
#include "online/messaging/MessagingRecords.h"
#include "online/services/community/OFAnnouncementService.h"

namespace OFCommunitySamples {

// "General", "Tips & Tricks", "Suggestions" and the chat entry (no id).
core::Ref<OFPaginatedSeries> topics();
core::Ref<messaging::OFForumTopic> generalTopic();
// Four threads of "General": a sticky one, a locked one, one the player follows.
core::Ref<OFPaginatedSeries> threads();
// The thread "Coast road at dusk" (id 31, followed).
core::Ref<messaging::OFForumThread> coastRoadThread();
// Its first page of posts, with the page header.
core::Ref<OFPaginatedSeries> coastRoadPosts();
// "Winter tyres are in" (id 12), linked to another game, with its first
// post (the text) and three replies.
core::Ref<OFAnnouncement> winterTyresAnnouncement();
core::Ref<OFPaginatedSeries> winterTyresDiscussion();
// The game's announcements as the service holds them: "Winter tyres are
// in" (sticky, another game linked), then three newer to older, the newest
// unread, one important.
core::Ref<OFPaginatedSeries> announcements();
// "Lobby" (global), "Racers" (the game's), "Studio" (the developer's).
core::Ref<OFPaginatedSeries> roomKinds();
// The kinds the server lists for global rooms only (the lobby): Lobby,
// Weekend Cup, Coast Road Club, Newcomers.
core::Ref<OFPaginatedSeries> globalRoomKinds();
core::Ref<messaging::OFChatRoomInstance> room(const std::string& name, int users, int maximum);
// The instances of the kind "Racers": "Racers 1" to "Racers 4", one full.
std::vector<core::Ref<messaging::OFChatRoomInstance>> racersRooms();
// `count` chat lines of a handful of drivers, newest first as the poller
// brings them; line i says something of length growing with i % 5.
core::Ref<OFPaginatedSeries> chatLines(size_t count, size_t firstId = 1);
core::Ref<messaging::OFChatMessage> chatLine(size_t id);

}  // namespace OFCommunitySamples
