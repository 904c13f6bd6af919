#pragma once
// The server's achievements and leaderboard definitions and the players'
// unlocks: answers the unlock upload and the definitions page, and renders
// the bootstrap's offline record (the definitions, the leaderboards and their
// aggregations) when the client's synchronisation dates are older than the
// newest change.
//
// Tests add definitions, choose when the offline record goes out and read
// what each player's uploads carried (every entry counted, so a unlock sent
// twice shows).
//
// Threads: any; one lock of its own, never held across I/O.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/testserver/Message.h"

namespace testserver {

struct AchievementDefinition {
    std::string id;
    std::string title;
    std::string description;
    int gamerscore = 10;
    bool secret = false;
    int position = 0;
    std::string startVersion = "0000.00.00";
    std::string endVersion = "9999.99.99";
};

struct LeaderboardDefinition {
    std::string id;
    std::string name;
    bool descending = true;
    bool active = true;
    bool visible = true;
    bool aggregate = false;
    bool allowLowerScores = false;
    // What the scores count ("Kms"): a score posted without a display text
    // is answered with "<score> <unit>", as the service formats it for the
    // leaderboard; none leaves such a score without one.
    std::string unit = {};
    std::string startVersion = "0000.00.00";
    std::string endVersion = "9999.99.99";
};

class AchievementBoard {
public:
    enum class OfflineRecord { Always, WhenChanged, Never };

    // Definitions change "now" (seconds since 1970, system time).
    void addAchievement(AchievementDefinition definition);
    void addLeaderboard(LeaderboardDefinition definition);
    void addAggregation(const std::string& aggregateId, const std::string& childId);
    void setOfflineRecord(OfflineRecord when);
    // The game offers achievements: at least one is defined.
    bool hasAchievements();
    // A leaderboard's definition; nullopt when none has that id.
    std::optional<LeaderboardDefinition> leaderboard(const std::string& id);
    // Every leaderboard definition, in the order added.
    std::vector<LeaderboardDefinition> leaderboards();

    // "<offline>...</offline>" or "" for a bootstrap with these parameters,
    // logging in as `userId`: each achievement the player has completed
    // carries its "unlock_date" and "percent_complete" (100), so a player
    // signing in on a new install finds them unlocked.
    std::string offlineRecordFor(const Request& bootstrap, int userId);
    // POST users/@me/unlocked_achievements.xml of a player; `earned` (when
    // given) gets the gamer score of the achievements this completed for
    // the first time.
    Reply unlock(int userId, const Request& request, int* earned = nullptr);
    // GET client_applications/@me/achievement_definitions.xml of a player:
    // every definition, with its "unlock_date" when the player completed
    // it; given "compared_to_user_id", each also names that player and
    // whether they completed it ("is_unlocked_by_compared_to_user").
    Reply definitions(int userId, const Request& request);

    // Records a player's progress directly, as an upload would (tests and
    // seeds of other players).
    void setProgress(int userId, const std::string& achievementId, double percent);
    // Every (achievement id, percent text) entry a player's uploads carried, in order.
    std::vector<std::pair<std::string, std::string>> received(int userId);
    // How many entries named this achievement.
    int receivedCount(int userId, const std::string& achievementId);

private:
    std::string achievementXml(const AchievementDefinition& definition, const std::string& unlockDate) const;

    std::mutex mutex_;
    OfflineRecord when_ = OfflineRecord::WhenChanged;
    int64_t changedAt_ = 0;
    std::vector<AchievementDefinition> achievements_;
    std::vector<LeaderboardDefinition> leaderboards_;
    std::vector<std::pair<std::string, std::string>> aggregations_;
    std::map<int, std::vector<std::pair<std::string, std::string>>> received_;
    std::map<int, std::map<std::string, double>> unlocked_;  // best percent
    int nextEntryId_ = 1;
};

}  // namespace testserver
