#pragma once
// The leaderboard records of the offline record: OFLeaderboard_Sync (XML
// "leaderboard" in the bootstrap's and the configuration's lists: a
// definition plus the player's best on the server) and
// OFLeaderboardAggregation ("leaderboard_aggregation": which leaderboard
// feeds which aggregate). OFLeaderboard is the record the game and the
// dashboard see, built from a stored row.
//
// Main thread. Records are values owned by the series or arrays that hold them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/client/resource/OFResource.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "online/services/scores/OFHighScore.h"

class OFSqlQuery;

class OFLeaderboard_Sync : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create();
    // A row of the leaderboards table (no score).
    static core::Ref<OFLeaderboard_Sync> fromLocalRow(OFSqlQuery& row);
    const char* getResourceName() const override { return "leaderboard"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_leaderboard_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    void setName(const std::string& v) { name = v; }
    void setActive(const std::string& v);
    void setAllowPostingLowerScores(const std::string& v);
    void setDescendingSortOrder(const std::string& v);
    void setIsAggregate(const std::string& v);
    void setReachedAt(const std::string& v);
    void setScore(const std::string& v);
    void setEndVersion(const std::string& v) { endVersion = v; }
    void setStartVersion(const std::string& v) { startVersion = v; }
    void setVisible(const std::string& v);
    void setDisplayText(const std::string& v) { displayText = v; }
    void setCustomData(const std::string& v) { customData = v; }

    std::string name;
    bool active = false;
    bool allowPostingLowerScores = false;
    bool descendingSortOrder = false;
    bool isAggregate = false;
    std::optional<int64_t> reachedAt;  // seconds since 1970
    int64_t score = 0;
    std::string endVersion;
    std::string startVersion;
    bool visible = false;
    std::string displayText;
    std::string customData;

protected:
    OFLeaderboard_Sync() = default;
};

class OFLeaderboardAggregation : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create();
    const char* getResourceName() const override { return "leaderboard_aggregation"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_leaderboard_aggregations_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    void setAggregateLeaderboardId(const std::string& v) { aggregateLeaderboardId = v; }
    void setLeaderboardPushingChangesId(const std::string& v) { leaderboardPushingChangesId = v; }

    std::string aggregateLeaderboardId;
    std::string leaderboardPushingChangesId;

protected:
    OFLeaderboardAggregation() = default;
};

class OFLeaderboard;

// What OFLeaderboard's conveniences report. Every message has a default that
// does nothing.
class OFLeaderboardDelegate {
public:
    virtual void didDownloadHighScores(const std::vector<core::Ref<OFHighScore>>&, OFLeaderboard&) {}
    virtual void didFailDownloadHighScores(OFLeaderboard&) {}

protected:
    virtual ~OFLeaderboardDelegate();  // stops being OFLeaderboard's delegate
};

// A leaderboard as the game and the dashboard see it (XML "leaderboard" of
// the leaderboard list): the id is the resource id, its name, sort direction
// and the best scores of the local player ("current_user_high_score") and of
// the player it is compared with ("compared_user_high_score"), each a nested
// high score or none. `filter` is the filter of its last score download
// (kFriendsOnly: friends only).
class OFLeaderboard : public OFResource {
public:
    static constexpr int kFriendsOnly = 1;
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create();
    static core::Ref<OFLeaderboard> fromLocalRow(OFSqlQuery& row);
    const char* getResourceName() const override { return "leaderboard"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_leaderboard_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    std::string leaderboardId() const { return resourceId().value_or(""); }
    void setName(const std::string& v) { name = v; }
    void setDescendingSortOrder(const std::string& v);
    void setCurrentUserScore(const core::Ref<core::Object>& v);
    void setComparedUserScore(const core::Ref<core::Object>& v);

    // ---- the game's conveniences (OFScoreConveniences.cpp), on the store's
    // services; one class-wide delegate as for the score records ----
    static void setDelegate(OFLeaderboardDelegate* delegate);
    static OFLeaderboardDelegate* delegate();
    static void forgetDelegate(const OFLeaderboardDelegate* delegate);
    // The stored leaderboard (null when not stored, or without a store) and
    // the stored ones valid for this version, with the player's best.
    static core::Ref<OFLeaderboard> leaderboard(const std::string& leaderboardId);
    static std::vector<core::Ref<OFLeaderboard>> leaderboards();
    // The local player's best stored score here, or null.
    core::Ref<OFHighScore> highScoreForCurrentUser() const;
    // The local player's best stored scores here (at most ten), ranked.
    std::vector<core::Ref<OFHighScore>> locallySubmittedScores() const;
    // Sets the score (with its texts) here, not silently; nothing reported.
    void submitScore(const OFHighScore& score) const;
    // Page 1 (25 a page) of the server's scores, friends only for
    // kFriendsOnly, silently; remembers the filter. Reports the page's
    // records (a sectioned reply's last section) or the failure.
    core::Ref<OFRequestHandle> downloadHighScoresWithFilter(int filter);

    // A compared player's score is held.
    bool isComparison() const { return comparedUserScore != nullptr; }
    // The compared score's player, or null.
    OFUser* comparedToUser() const { return comparedUserScore ? comparedUserScore->user.get() : nullptr; }

    std::string name;
    core::Ref<OFHighScore> currentUserScore;
    core::Ref<OFHighScore> comparedUserScore;
    bool descendingScoreOrder = false;
    int filter = 0;

protected:
    OFLeaderboard() = default;
};
