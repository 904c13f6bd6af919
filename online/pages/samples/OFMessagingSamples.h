#pragma once
// Sample records of the inbox and conversations, made in memory for the
// scenes and the benchmark (no server): the local player Ann ("1001") and
// Bo Lindqvist ("1002") talking in conversation "88", and the inbox's
// subscriptions. Main thread only.
#include <cstddef>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFUser.h"
#include "online/messaging/ForumRecords.h"

namespace OFMessagingSamples {

inline constexpr const char* kLocalPlayerId = "1001";
inline constexpr const char* kConversationId = "88";

core::Ref<OFUser> localPlayer();
core::Ref<OFUser> otherPlayer();
// Post `id` of conversation 88: odd ids Bo's, even ids Ann's, the text
// growing with id % 5.
core::Ref<messaging::OFForumPost> post(size_t id);
// `count` posts from `firstId` up, newest first as the server pages them.
core::Ref<OFPaginatedSeries> posts(size_t count, size_t firstId = 1);
// The inbox: two conversations (Bo's with two unread posts, Marta's read)
// and two starred threads (one locked).
core::Ref<OFPaginatedSeries> subscriptions();

}  // namespace OFMessagingSamples
