#pragma once
// The challenges of the road game as the scenes and the benchmark show them
// without a server: three challenge types of the game "623" ("Beat My
// Distance", one attempt; "Race to the Bridge" and "Power Frenzy", several),
// the local player's ("1001") pending challenges from four friends (the
// first not yet viewed), the player's results per type, the receivers of one
// "Race to the Bridge" challenge Bo sent, a won copy of another, a lost
// one-attempt copy, and the friends to challenge.
//
// Main thread only (records are UI-side objects).
#include <string>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/services/challenges/OFChallengeRecords.h"

namespace OFChallengeSamples {

inline constexpr const char* kGameId = "623";
inline constexpr const char* kLocalPlayerId = "1001";
inline constexpr const char* kLocalPlayerName = "Tester";

// Type 0, 1 or 2 (above).
core::Ref<OFChallengeDefinition> definition(int which);
// `count` pending copies for the local player, cycling through the four
// senders and the three types; only the first is unviewed.
core::Ref<OFPaginatedSeries> pending(size_t count = 4);
// The player's results for `count` types (cycling the three).
core::Ref<OFPaginatedSeries> types(size_t count = 3);
// Bo's "Race to the Bridge" to the local player, Cy and Marta, and the
// local player's open copy of it.
core::Ref<OFPaginatedSeries> receivers();
core::Ref<OFChallengeToUser> ownCopy();
// The local player's copy of another of Bo's "Race to the Bridge"
// challenges, won on the second attempt.
core::Ref<OFChallengeToUser> wonCopy();
// The local player's copy of Di's "Beat My Distance" (one attempt), lost
// 0.5 km short.
core::Ref<OFChallengeToUser> shortOneShotCopy();
// Five friends who play the game.
core::Ref<OFPaginatedSeries> friends();

}  // namespace OFChallengeSamples
