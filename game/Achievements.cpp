/*
 * Measures a run's bonus as the points above ten per kilometre, and reports each goal that its
 * distance or bonus reaches.
 */
#include "game/Achievements.h"

namespace game {

void checkAchievements(int32_t distance, int32_t& score, Online& online) {
    // 64 bits: ten times a 32-bit distance does not fit in 32.
    const auto bonusAtLeast = [&](int64_t bonus) { return int64_t{score} >= int64_t{10} * distance + bonus; };
    // At 100 km this needs 51000 points: 1000 for the distance and 50000 of bonus.
    if (bonusAtLeast(50000)) online.reportAchievement(kAchievementBonus50000, 100.0);
    if (distance == 20 && score == 200) {
        online.reportAchievement(kAchievementClean20Km, 100.0);
        score += 10;
    }
    if (distance > 99) online.reportAchievement(kAchievement100Km, 100.0);
    if (distance >= 500) online.reportAchievement(kAchievement500Km, 100.0);
    if (bonusAtLeast(10000)) online.reportAchievement(kAchievementBonus10000, 100.0);
}

}  // namespace game
