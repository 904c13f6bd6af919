#pragma once
// The achievements of the road game as the scenes and the page tests show
// them without a server: five definitions, two of them unlocked, one well
// under way, one barely started and one secret ("2/5 Achievements
// Unlocked"), and the same five as the server answers them compared with
// another player.
//
// Main thread only (records are UI-side objects).
#include <string>
#include <vector>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/services/achievements/OFAchievement.h"

namespace OFAchievementSamples {

inline constexpr unsigned kUnlocked = 2;
inline constexpr unsigned kTotal = 5;

// The local player's five, in the store's order, with their percents; valid
// for every game version.
std::vector<core::Ref<OFAchievement>> localPlayers();
// The same five as one page of records, as the store answers a list.
core::Ref<OFPaginatedSeries> localPlayersPage();
// The five as one compared page: each names `comparedUserId` and whether
// that player unlocked it (the first, third and fourth); the local player's
// state is the local list's.
core::Ref<OFPaginatedSeries> comparedWith(const std::string& comparedUserId);

}  // namespace OFAchievementSamples
