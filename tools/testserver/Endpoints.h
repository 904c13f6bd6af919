#pragma once
// The REST endpoints, one table per area. Each area keeps its table (and the
// state it needs, behind the model's lock or a lock of its own) in a file of
// its own under endpoints/, and adds one line to allEndpointTables().
//
// A handler runs after Model::authorise() let the request through, on a
// connection thread, outside the routing lock; it answers with a Reply.
#include <span>
#include <vector>

#include "tools/testserver/Message.h"
#include "tools/testserver/Model.h"
#include "tools/testserver/OAuthVerifier.h"

namespace testserver {

// One endpoint: where it lives, who may call it, what answers.
struct Endpoint {
    const char* face;     // "api", "blob", "media"
    const char* method;   // after the _method emulation: "GET", "POST", "PUT", "DELETE"
    const char* pattern;  // "users/:id/following.xml", "*" for one segment
    AuthClass auth;
    Reply (*handler)(Model&, const Request&, const oauth::Verdict&);
};

// Bootstrap, OAuth tokens, activities, location and the presence queue.
std::span<const Endpoint> coreEndpoints();
// Friends, games and profiles, descriptions and challenges.
std::span<const Endpoint> socialEndpoints();
// The game-discovery pages (GameCatalogue).
std::span<const Endpoint> discoveryEndpoints();
// Settings, newsletters, push tokens, abuse flags and the accounts of a device.
std::span<const Endpoint> accountEndpoints();

// Cloud storage (cloud_stores) and uploads to the blob host.
std::span<const Endpoint> blobEndpoints();
// Achievement unlocks and definitions (AchievementBoard).
std::span<const Endpoint> achievementEndpoints();
// Players by id, the caller's e-mail credential (without its secrets), the
// caller's credentials and friend imports from a linked network.
std::span<const Endpoint> userEndpoints();
// Score posts, leaderboard pages and the leaderboard list (ScoreBoard).
std::span<const Endpoint> highScoreEndpoints();
// Forums, conversations, subscriptions and chat rooms.
std::span<const Endpoint> messagingEndpoints();

// The fake social network: REST, the session proxy, dialog pages, locale map.
std::span<const Endpoint> fanbaseEndpoints();

// Every area's table, searched in this order; the first match answers.
std::vector<std::span<const Endpoint>> allEndpointTables();

}  // namespace testserver
