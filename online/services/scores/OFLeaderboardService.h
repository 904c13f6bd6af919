#pragma once
// The leaderboard definitions and aggregations of the offline store: applies
// the synchronised lists (bootstrap, configuration file), answers the
// look-ups the score code needs (a definition, its aggregate parents, the
// last synchronisation date) and lists the leaderboards: from the server
// when online, else those stored that are valid for this version.
//
// Its statements are prepared on the offline database after the schema is
// set up (prepareStatements) and finalised with the service. Every value is
// bound by name. Main thread; not re-entrant.
#include <set>
#include <string>
#include <vector>

#include "online/client/net/OFService.h"
#include "online/kernel/resource/OFResourceDataMap.h"
#include "online/kernel/storage/OFSqlQuery.h"
#include "online/services/scores/OFLeaderboardRecords.h"

class OFClientContext;
class OFHighScoreService;
class OFOfflineDatabase;

class OFLeaderboardService : public OFService {
public:
    // Registered by the offline store while it is open (the store makes it
    // with its database).
    static constexpr std::string_view kServiceName = "OFLeaderboardService";
    // `appVersion` is the sortable version text every range is compared with.
    static core::Ref<OFLeaderboardService> make(OFOfflineDatabase& db, OFClientContext& state,
                                                std::string appVersion);
    void attach(OFProvider& provider, OFClientFront& front);
    void prepareStatements();
    // Where the local list finds the local player's best scores (the store
    // sets it; not owned, outlives this service). Without it the local list
    // carries no scores.
    void setHighScores(OFHighScoreService* scores) { m_highScores = scores; }

    // Online: GET "client_applications/<id or @me>/leaderboards.xml" with
    // "compared_user_id" when one is given, with the "Downloaded
    // Leaderboards" banner. Offline: the local list at once (null handle).
    core::Ref<OFRequestHandle> getLeaderboardsForApplication(const std::string& applicationId,
                                                             const std::string& comparedUserId,
                                                             const OFDelegate& success,
                                                             const OFDelegate& failure);

    // In one transaction: every aggregation pair, then every definition, with
    // the synchronisation time now (setSynchTime) or none (pending); with a
    // time, the player's best scores above 0 are stored as synchronised
    // scores of `userId`. False (and nothing stored) when a write failed.
    bool synchLeaderboardsList(const OFResourceRecords& leaderboards, const OFResourceRecords& aggregations,
                               const std::string& userId, bool setSynchTime);

    // Null when the definition is not stored, logged once per leaderboard
    // for this service.
    core::Ref<OFLeaderboard_Sync> getLeaderboardDetails(const std::string& leaderboardId);
    core::Ref<OFLeaderboard> getLeaderboard(const std::string& leaderboardId);
    // The same, silent: for the score service, to which a missing
    // definition is expected (before the first login, or offline for good,
    // a score is kept for the server to judge).
    core::Ref<OFLeaderboard_Sync> findLeaderboardDetails(const std::string& leaderboardId);
    // Active, visible and valid for this version, each with the local
    // player's best stored score (none when there is none).
    std::vector<core::Ref<OFLeaderboard>> getLeaderboardsLocal();
    bool hasLeaderboards();
    // The active aggregates this leaderboard feeds; a missing one is logged
    // and skipped.
    std::vector<core::Ref<OFLeaderboard_Sync>> getAggregateParents(const std::string& leaderboardId);
    // "YYYY-MM-DD HH:MM:SS" (UTC) and whole seconds of the last
    // synchronisation: the earlier of the user's last synchronised score (0
    // when none) and the newest definition.
    std::string getLastSyncDateForUserId(const std::string& userId);
    std::string getLastSyncDateUnixForUserId(const std::string& userId);

protected:
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    OFLeaderboardService(OFOfflineDatabase& db, OFClientContext& state, std::string appVersion);
    std::string lastSync(const std::string& userId, const char* column);
    // Logs that a definition is missing, the first time for that id.
    void reportMissing(const char* kind, const std::string& leaderboardId);

    OFOfflineDatabase& m_db;
    OFClientContext& m_state;
    std::string m_appVersion;
    bool m_canSend = false;
    OFHighScoreService* m_highScores = nullptr;
    OFSqlQuery m_lastSynchQuery;
    OFSqlQuery m_serverSynchQuery;
    OFSqlQuery m_getActiveLeaderboardsQuery;
    OFSqlQuery m_getLeaderboardQuery;
    OFSqlQuery m_getAggregateLeaderboardsQuery;
    OFSqlQuery m_serverSynchAggQuery;
    OFSqlQuery m_serverScoreQuery;
    std::set<std::string> m_reportedMissing;  // the ids logged as missing
};
