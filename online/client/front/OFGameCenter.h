#pragma once
// The client's answers where a platform game centre would be consulted.
// There is none on this platform: the adapter is never switched on, so the
// player is never logged in to it, no game-centre scores load (and none are
// awaited), every mapping is absent, and initializeGameCenter() logs "not
// available" once. Leaderboard pages still merge their series here: a
// "Friends" section goes in second and every page is cut to 25 records.
//
// Main thread.
#include <optional>
#include <string>
#include <vector>

#include "online/client/resource/OFPaginatedSeries.h"

class OFGameCenter {
public:
    static constexpr size_t kMergedPageSize = 25;

    static bool isUsingGameCenter() { return false; }
    static bool isLoggedIntoGameCenter() { return false; }
    static void loadGameCenterScores(const std::string& /*leaderboardId*/) {}
    static OFPaginatedSeries* getGameCenterScores(const std::string& /*leaderboardId*/) { return nullptr; }
    static bool isGameCenterScoreLoadedForLeaderboardId(const std::string&, int /*timeScope*/) {
        return true;
    }
    static std::optional<std::string> getGameCenterLeaderboardCategory(const std::string&) {
        return std::nullopt;
    }
    static std::optional<std::string> getGameCenterAchievementId(const std::string&) { return std::nullopt; }
    static std::vector<std::string> getGameCenterFriends() { return {}; }
    // Logs "not available" (once per process).
    static void initializeGameCenter();

    // A copy of `globals` (sections) with a "Friends" section holding a copy
    // of `friends` inserted second (first when `globals` is empty), every
    // section's page cut to its first 25 records.
    static core::Ref<OFPaginatedSeries> combinedForLeaderboardId(const std::string& leaderboardId,
                                                                 int timeScope,
                                                                 const OFPaginatedSeries& globals,
                                                                 const OFPaginatedSeries& friends);
};
