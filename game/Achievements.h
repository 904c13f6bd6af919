#pragma once
// The five achievements a run unlocks, tested at the end of every gameplay
// frame (also while paused and after the crash) on the run's distance and
// points. Each condition that holds is reported as 100 % complete through the
// online seam, again on every frame while it holds: the achievement service
// decides what is new. The second one ("20 km without bonus points") adds 10
// points, which makes it hold in one frame only.
//
// Threads: main thread (the online seam's).
#include <cstdint>

#include "game/Online.h"

namespace game {

inline constexpr const char* kAchievementBonus50000 = "789662";
inline constexpr const char* kAchievementClean20Km = "789652";
inline constexpr const char* kAchievement100Km = "789642";
inline constexpr const char* kAchievement500Km = "789672";
inline constexpr const char* kAchievementBonus10000 = "789632";

// Tests the five conditions in order and reports each that holds; `score`
// gains 10 when the second one holds.
void checkAchievements(int32_t distance, int32_t& score, Online& online);

}  // namespace game
