#pragma once
// Sample records of the game area, made in memory for the scenes and the
// benchmarks (realistic enough to show, no server): a game's leaderboards
// and one board's first pages as the server sends them, everybody's (the
// sections "My Score" and "Everyone", 25 drivers) and the friends' (a flat
// page), and the map's nearby scores. The drivers' ids and order follow the 95-driver sample
// leaderboard (OFDashboardSamples). Main thread only.
#include <cstdint>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/services/scores/OFHighScore.h"
#include "online/services/scores/OFLeaderboardRecords.h"

namespace OFHighScoreSamples {

inline constexpr const char* kBoardId = "623114";
inline constexpr const char* kBoardName = "Longest Drive";
inline constexpr uint32_t kPageSize = 25;
inline constexpr uint32_t kFriends = 25;

// The game's leaderboards ("Longest Drive" first).
core::Ref<OFPaginatedSeries> leaderboards();
core::Ref<OFLeaderboard> leaderboard();
// The score of the driver ranked `rank` (from 1) of the 95, with a
// distance from the player in miles (0: unknown).
core::Ref<OFHighScore> driverScore(uint32_t rank, double miles = 0);
// Everybody's first page: "My Score" (the local player, ranked 31; left
// out when `withMyScore` is false) and "Everyone" (the first 25 drivers).
core::Ref<OFPaginatedSeries> everyonePage(bool withMyScore = true);
// The friends' first page: `count` drivers ranked among themselves, every
// second one with a distance.
core::Ref<OFPaginatedSeries> friendsPage(uint32_t count = kFriends);
// The same, with the recorded drive of the friends ranked 1 and 3 attached
// to their scores (held data: the rows offer its download).
core::Ref<OFPaginatedSeries> friendsPageWithData(uint32_t count);

// The map's local player (id kMapPlayerId, "Tester") stands in London.
inline constexpr const char* kMapPlayerId = "7";
inline constexpr double kMapPlayerLatitude = 51.5072, kMapPlayerLongitude = -0.1276;
// The nearby scores the map shows: eleven drivers posted in south-east
// England and on the French side of the Channel, ranked 1 to 11, then the
// local player's own score (12th) posted in London.
core::Ref<OFPaginatedSeries> nearbyPage();

}  // namespace OFHighScoreSamples
