#pragma once
// The leaderboards the services' tests post to and read on the test server:
// the game's distance board and a board that aggregates it; two
// achievements the unlock tests use.
#include <tuple>

#include "tools/testserver/AchievementBoard.h"

namespace servicestesting {

inline constexpr const char* kDistanceBoard = "623114";
inline constexpr const char* kTotalBoard = "7";  // the aggregate of kDistanceBoard

// "17" "Far" (10 points, position 10) and "18" "Farther" (20, 20) on the server.
inline void addFarAchievements(testserver::AchievementBoard& board) {
    for (auto [id, title, gamerscore] : {std::tuple{"17", "Far", 10}, std::tuple{"18", "Farther", 20}}) {
        testserver::AchievementDefinition definition;
        definition.id = id;
        definition.title = title;
        definition.gamerscore = gamerscore;
        definition.position = gamerscore;
        board.addAchievement(definition);
    }
}

}  // namespace servicestesting
