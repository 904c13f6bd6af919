#pragma once
// The offline store: opens the offline database, creates or migrates every
// table, loads the shipped configuration file when it changed, applies the
// bootstrap's offline record, adds the synchronisation dates to the
// bootstrap request and, after each login, uploads what waits for the
// server (achievement unlocks first, then scores).
//
// It owns the database, the schema and the leaderboard, achievement and user
// services of the store; they live as long as it does.
//
// The client's start-up code makes one (openInDocuments) when it opens the
// store, calls addBootstrapCallParams before each bootstrap,
// syncOfflineData with the reply's offline record and user, and
// sendPendingData once a login has finished.
//
// Main thread. The client state outlives the store.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "online/kernel/resource/OFResourceNameMap.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "online/services/achievements/OFAchievementService.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/store/OFOffline.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "online/services/store/OFOfflineSchema.h"
#include "online/services/users/OFUserService.h"

class OFClientContext;

class OFOfflineService {
public:
    struct Options {
        std::string databasePath;       // empty: "ruzez_offline" in the documents folder
        std::string bundleVersion;      // the game's version, "1.2.3"
        std::string configurationPath;  // the shipped offline configuration; empty: none

        // The running game's: the documents folder, the kernel settings'
        // bundle version and "zaruzudiv_offline_config.xml" of the main
        // bundle when it ships one.
        static Options forRunningGame();
    };

    // The registry name its session registers the store under
    // (OFOfflineStoreSession).
    static constexpr std::string_view kServiceName = "OFOfflineService";

    OFOfflineService(OFClientContext& state, const Options& options);
    ~OFOfflineService();

    // While the store is registered, its leaderboard, achievement, user and
    // high-score services are the registered running ones
    // (OFClientServices::get). Its owner (the store session, a test)
    // registers it after making it; unregistering, or destroying it, removes
    // the registrations that are still its own (a store registered later
    // replaces them).
    void setRegistered(bool registered);
    bool isRegistered() const { return m_registered; }

    // Lets the services send.
    void attach(OFProvider& provider, OFClientFront& front);

    // "%04i.%02i.%02i" of the first three parts of a version ("1.2" gives
    // "0001.02.00", "" gives "0000.00.00").
    static std::string formatAppVersion(const std::string& bundleVersion);
    const std::string& getFormattedAppVersion() const { return m_appVersion; }

    bool isOpen() const { return m_db->handle() != nullptr; }
    // True when every table reached its version at start-up.
    bool isSchemaCurrent() const { return m_schemaCurrent; }

    // The records the bootstrap reply and the configuration file may hold.
    static void shareKnownResources(OFResourceNameMap& map);
    // "achievements_sync_date" and "leaderboards_sync_date" of the user.
    void addBootstrapCallParams(OFHttpNestedQueryStringWriter& writer, const std::string& userId);
    // Stores the bootstrap's user, its achievements and leaderboards.
    void syncOfflineData(const OFOffline& offline, const OFUser& user);
    // Uploads the user's pending unlocks and scores (nothing offline or
    // without a user).
    void sendPendingData(const std::string& userId);
    // Unlocks and scores of `userId` or of nobody ("0", NULL) the server has
    // not confirmed yet; 0 without a database.
    int64_t unsentRowCount(const std::string& userId);

    OFOfflineDatabase& database() { return *m_db; }
    OFOfflineSchema& schema() { return m_schema; }
    OFAchievementService& achievements() { return *m_achievements; }
    OFHighScoreService& highScores() { return *m_highScores; }
    OFLeaderboardService& leaderboards() { return *m_leaderboards; }
    OFUserService& users() { return *m_users; }

private:
    void loadConfigurationFile(const std::string& path);

    OFClientContext& m_state;
    std::unique_ptr<OFOfflineDatabase> m_db;
    std::string m_appVersion;
    OFOfflineSchema m_schema;
    bool m_schemaCurrent = false;
    bool m_registered = false;
    core::Ref<OFLeaderboardService> m_leaderboards;
    core::Ref<OFAchievementService> m_achievements;
    core::Ref<OFUserService> m_users;
    core::Ref<OFHighScoreService> m_highScores;
};
