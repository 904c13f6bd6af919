/*
 * Ties one database, its schema and four services into a single store, and moves data between
 * them, the shipped configuration file and the server. Construction opens the database, migrates
 * the tables, prepares the services' statements and then loads the configuration, each step
 * relying on the one before. Bootstrap data and configuration data both end in the same
 * leaderboard and achievement synch calls, told apart by the user id and a flag. The services
 * share the database and the client context by reference, so both must outlive them.
 */
#include "online/services/store/OFOfflineService.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/resource/OFUser.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/services/scores/OFHighScore.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

namespace {

// Kept through the schema's version calls, next to the real tables' versions, so no table may take
// this name.
const char* const kConfigFileDateRow = "offline_config_file_date";

}  // namespace

// Leaves databasePath empty, which makes the constructor open the database in the documents
// folder. Without kernel settings the version stays empty and formats as "0000.00.00"; without a
// bundle or the resource the path stays empty and no configuration is loaded.
OFOfflineService::Options OFOfflineService::Options::forRunningGame() {
    Options options;
    if (const OFSettings* settings = OFSettings::Instance())
        options.bundleVersion = settings->bundleVersion();
    if (core::Bundle* bundle = core::Bundle::mainBundle())
        options.configurationPath = bundle->pathForResource("zaruzudiv_offline_config", "xml").value_or("");
    return options;
}

// Members are initialised in the order the header declares them, not the order written here. The
// services take the database, the version text and, for high scores, two other services, so those
// declarations must stay ahead of their users.
OFOfflineService::OFOfflineService(OFClientContext& state, const Options& options)
    : m_state(state),
      m_db(options.databasePath.empty() ? OFOfflineDatabase::openInDocuments()
                                        : std::make_unique<OFOfflineDatabase>(options.databasePath)),
      m_appVersion(formatAppVersion(options.bundleVersion)),
      m_schema(*m_db),
      m_leaderboards(OFLeaderboardService::make(*m_db, state, m_appVersion)),
      m_achievements(OFAchievementService::make(*m_db, state, m_appVersion)),
      m_users(OFUserService::make(*m_db, state)),
      m_highScores(OFHighScoreService::make(*m_db, state, *m_leaderboards, *m_users)) {
    if (!m_db->handle()) return;  // every statement stays unprepared: no rows, no writes
    // Must run before the statements are prepared, since SQLite cannot prepare a statement against
    // a table that does not exist yet.
    m_schemaCurrent = m_schema.setupOfflineSupport();
    m_achievements->prepareStatements();
    m_leaderboards->prepareStatements();
    m_users->prepareStatements();
    m_highScores->prepareStatements();
    // The high-score service is built from the leaderboard service, so the link back can only be
    // set once both exist.
    m_leaderboards->setHighScores(m_highScores.get());
    // Comes last because loading writes through the leaderboard and achievement services, whose
    // statements must be prepared by then.
    if (!options.configurationPath.empty()) loadConfigurationFile(options.configurationPath);
}

OFOfflineService::~OFOfflineService() {
    // Also runs for a store that was never registered. Unregistering comes first, so that lookups
    // stop finding these services before they are shut down and destroyed.
    setRegistered(false);
    m_highScores->shutdown();  // no batch may post after the store has gone
}

void OFOfflineService::setRegistered(bool registered) {
    m_registered = registered;
    const auto put = [registered](std::string_view name, OFService* service) {
        if (registered)
            OFClientServices::registerInstance(name, service);
        else
            OFClientServices::removeInstance(name, service);
    };
    put(OFLeaderboardService::kServiceName, m_leaderboards.get());
    put(OFAchievementService::kServiceName, m_achievements.get());
    put(OFUserService::kServiceName, m_users.get());
    put(OFHighScoreService::kServiceName, m_highScores.get());
}

void OFOfflineService::attach(OFProvider& provider, OFClientFront& front) {
    m_achievements->attach(provider, front);
    m_users->attach(provider, front);
    m_leaderboards->attach(provider, front);
    m_highScores->attach(provider, front);
}

// Parts that are missing or do not start with a number become 0, and a fourth part is ignored. For
// "1.2", the first pass finds the dot at 1, stores 1 and moves start to 2; the second finds no
// dot, stores 2 and stops, giving "0001.02.00". The zero padding makes versions compare correctly
// as text while the parts fit their widths.
std::string OFOfflineService::formatAppVersion(const std::string& bundleVersion) {
    int parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int& part : parts) {
        if (start > bundleVersion.size()) break;
        size_t dot = bundleVersion.find('.', start);
        part = std::atoi(bundleVersion.substr(start, dot == std::string::npos ? dot : dot - start).c_str());
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04i.%02i.%02i", parts[0], parts[1], parts[2]);
    return text;
}

void OFOfflineService::shareKnownResources(OFResourceNameMap& map) {
    map.addResource("game_profile_page_info", &OFGameProfilePageInfo::kClass);
    map.addResource("offline", &OFOffline::kClass);
    map.addResource("achievement", &OFAchievement::kClass);
    map.addResource("unlocked_achievement", &OFUnlockedAchievement::kClass);
    map.addResource("high_score", &OFHighScore::kClass);
    map.addResource("leaderboard", &OFLeaderboard_Sync::kClass);
    map.addResource("leaderboard_aggregation", &OFLeaderboardAggregation::kClass);
    map.addResource("user", &OFUser::kClass);
}

void OFOfflineService::loadConfigurationFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;  // not shipped: nothing changes
    const int fileTime = static_cast<int>(info.st_mtime);
    // Tests for equality, not for a newer date, so a file with an older time is loaded too.
    if (m_schema.getTableVersion(kConfigFileDateRow) == fileTime) return;
    std::optional<std::string> bytes = core::readFile(path);
    if (bytes) {
        OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
        shareKnownResources(*map);
        OFDecodedResponse decoded = decodeResponse(*bytes, *map, nullptr);
        if (!decoded.series)
            core::log("offline store: %s is damaged: %s", path.c_str(), decoded.error.c_str());
        // A damaged file yields an empty list here, so the loop is skipped and control reaches the
        // date write below.
        for (const auto& record : decoded.series ? decoded.series->objects() : OFResourceRecords{}) {
            // The local game's profile goes to the client; other records are not the store's.
            if (auto* profile = dynamic_cast<OFGameProfilePageInfo*>(record.get()))
                m_state.setLocalGameProfileInfo(*profile);
            auto* offline = dynamic_cast<OFOffline*>(record.get());
            if (!offline) continue;
            // The empty user id and false mark shipped data, where syncOfflineData passes the
            // player's id and true. If the leaderboards fail, the achievements are not tried;
            // either failure returns before the date is written.
            if (!m_leaderboards->synchLeaderboardsList(offline->leaderboards,
                                                       offline->leaderboardAggregations, "", false) ||
                !m_achievements->synchAchievementsList(offline->achievements, ""))
                return;  // not stored: read again at the next start
        }
    }
    // A damaged file is not read again until it changes.
    m_schema.setTableVersion(kConfigFileDateRow, fileTime);
}

void OFOfflineService::addBootstrapCallParams(OFHttpNestedQueryStringWriter& writer,
                                              const std::string& userId) {
    writer.addAsciiParameter("achievements_sync_date", m_achievements->getLastSyncDateForUserId(userId));
    writer.addAsciiParameter("leaderboards_sync_date", m_leaderboards->getLastSyncDateForUserId(userId));
}

void OFOfflineService::syncOfflineData(const OFOffline& offline, const OFUser& user) {
    const std::string userId = user.userId();
    m_users->createLocalUser(userId, user.name(), user.profilePictureUrl());
    m_achievements->synchAchievementsList(offline.achievements, userId);
    m_leaderboards->synchLeaderboardsList(offline.leaderboards, offline.leaderboardAggregations, userId,
                                          true);
}

void OFOfflineService::sendPendingData(const std::string& userId) {
    // The empty delegates mean that nobody here is told how either upload ends.
    m_achievements->sendPendingAchievements(userId, true, OFDelegate(), OFDelegate());
    m_highScores->sendPendingHighScores(userId, OFDelegate(), OFDelegate());
}

// Adds two separate counts, so 2 unlocks and 3 scores give 5. The single bind serves both places,
// as SQLite treats a repeated named parameter as one. A failed query also gives 0, so 0 does not
// prove that nothing is waiting.
int64_t OFOfflineService::unsentRowCount(const std::string& userId) {
    if (!m_db->handle()) return 0;
    OFSqlQuery count(m_db->handle(),
                     "SELECT (SELECT COUNT(*) FROM unlocked_achievements WHERE server_sync_at IS NULL "
                     "AND (user_id = :user_id OR user_id IS NULL OR user_id = 0)) + "
                     "(SELECT COUNT(*) FROM high_scores WHERE server_sync_at IS NULL "
                     "AND (user_id = :user_id OR user_id IS NULL OR user_id = 0)) AS unsent");
    count.bind("user_id", userId);
    return count.execute() ? count.getInt64("unsent") : 0;
}
