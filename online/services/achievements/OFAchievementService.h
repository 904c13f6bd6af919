#pragma once
// The local player's achievements: progress is stored in the offline store
// first (a pending row, committed before anything is sent), then posted to
// "users/@me/unlocked_achievements.xml"; the server's answer marks the rows
// synchronised. Rows the server has not confirmed stay pending and go out
// with the upload after the next login (sendPendingAchievements). The
// definitions follow the bootstrap's and the configuration file's lists.
//
// Unlocks made before anyone logged in are kept under user "0" and claimed
// by the first user whose pending unlocks are uploaded; the caller is told
// failure (nothing was sent).
//
// Statements are prepared on the offline database after the schema is set up
// and finalised with the service. Every value is bound by name.
//
// Main thread; call-backs arrive on the main thread. The database and the
// client state outlive the service.
#include <optional>
#include <string>
#include <vector>

#include "online/client/net/OFService.h"
#include "online/kernel/storage/OFSqlQuery.h"
#include "online/services/achievements/OFAchievement.h"

class OFClientContext;
class OFOfflineDatabase;

class OFAchievementService : public OFService {
public:
    // Registered by the offline store while it is open (the store makes it
    // with its database).
    static constexpr std::string_view kServiceName = "OFAchievementService";
    static core::Ref<OFAchievementService> make(OFOfflineDatabase& db, OFClientContext& state,
                                                std::string appVersion);
    // Lets the service send (without it, uploads fail at once and rows stay
    // pending).
    void attach(OFProvider& provider, OFClientFront& front);
    void prepareStatements();

    // The unlocking road: clamps the percent to 0..100, refuses (failure with
    // null, nothing stored or sent) a percent not above the stored one,
    // stores the row pending, posts it and shows the banner when asked.
    // Answers the request's handle (null when nothing was sent).
    core::Ref<OFRequestHandle> updateAchievement(const std::string& achievementId, double percentComplete,
                                                 bool showNotification, const OFDelegate& success,
                                                 const OFDelegate& failure);
    // Stores the progress only; it goes out with the next upload.
    void queueUpdateAchievement(const std::string& achievementId, double percentComplete,
                                bool showNotification);
    // Uploads the local player's pending rows now.
    core::Ref<OFRequestHandle> submitQueuedUpdateAchievements(const OFDelegate& success,
                                                              const OFDelegate& failure);

    // One page of the game's achievements. Online: GET
    // "client_applications/@me/achievement_definitions.xml" ("by_app" for
    // another application, "compared_to_user_id", "page", "per_page" 25,
    // "get_unlocked_info" 1), with a banner unless silent. Offline: the
    // local list at once (null handle).
    core::Ref<OFRequestHandle> getAchievementsForApplication(const std::string& applicationId,
                                                             const std::string& comparedUserId, unsigned page,
                                                             bool silently, const OFDelegate& success,
                                                             const OFDelegate& failure);

    // The link an achievement shared on the social networks carries (none
    // unless the game set one).
    const std::optional<std::string>& customUrlWithSocialNotification() const {
        return m_customUrlWithSocialNotification;
    }
    void setCustomUrlWithSocialNotification(std::optional<std::string> url) {
        m_customUrlWithSocialNotification = std::move(url);
    }

    // Offline store.
    bool synchAchievementsList(const OFResourceRecords& achievements, const std::string& userId);
    // Null (and no call-back) when offline, without a user, or with nothing
    // pending; rows of user "0" are given to `userId` first.
    core::Ref<OFRequestHandle> sendPendingAchievements(const std::string& userId, bool syncOnly,
                                                       const OFDelegate& success, const OFDelegate& failure);
    // The user's pending unlocks (after claiming rows of user "0"): ids and
    // their stored percents, in the table's order.
    struct PendingUnlocks {
        std::vector<std::string> ids;
        std::vector<double> percents;
    };
    PendingUnlocks collectPendingUnlocks(const std::string& userId);
    std::string getLastSyncDateForUserId(const std::string& userId);
    std::vector<core::Ref<OFAchievement>> getAchievementsLocal();
    core::Ref<OFAchievement> getAchievementLocalWithUnlockInfo(const std::string& achievementId);
    core::Ref<OFAchievement> getAchievement(const std::string& achievementId);
    bool hasAchievements();
    // Rounded to single precision; 0 without a row.
    double getPercentComplete(const std::string& achievementId, const std::string& userId);
    // True when the statement completed (the row is durable once it returns).
    bool localUpdateAchievement(const std::string& achievementId, const std::string& userId,
                                double percentComplete);
    bool synchUnlockedAchievement(const std::string& achievementId, const std::string& userId,
                                  const std::string& gamerScore, int64_t serverDate, double percentComplete);
    // Marks the answer's accepted entries synchronised (refused ones stay pending).
    void syncOfflineAchievements(const OFPaginatedSeries& page);

    // Upload internals, used by the submission object.
    core::Ref<OFRequestHandle> updateAchievements(const std::vector<std::string>& ids,
                                                  const std::vector<double>& percents,
                                                  const OFDelegate& success, const OFDelegate& failure);
    void finishAchievementsPage(const OFPaginatedSeries& page, bool duringSync);

protected:
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    // The unlock banner for the achievement (null: its definition is not stored).
    void showUnlockNotice(const core::Ref<OFAchievement>& achievement, double percent);
    OFAchievementService(OFOfflineDatabase& db, OFClientContext& state, std::string appVersion);
    core::Ref<OFRequestHandle> submit(std::vector<std::string> ids, std::vector<double> percents, bool sync,
                                      const OFDelegate& success, const OFDelegate& failure);
    std::vector<core::Ref<OFAchievement>> readAchievements(OFSqlQuery& query);
    std::string storeUserId();

    OFOfflineDatabase& m_db;
    OFClientContext& m_state;
    std::string m_appVersion;
    bool m_canSend = false;
    std::optional<std::string> m_customUrlWithSocialNotification;

    OFSqlQuery m_updateQuery;
    OFSqlQuery m_pendingUnlocksQuery;
    OFSqlQuery m_alreadyAtLeastPartlyCompleteQuery;
    OFSqlQuery m_serverSynchQuery;
    OFSqlQuery m_getAchievementsQuery;
    OFSqlQuery m_getAchievementDefQuery;
    OFSqlQuery m_achievementDefSynchQuery;
    OFSqlQuery m_lastSynchQuery;
    OFSqlQuery m_getUnlockedAchievementsQuery;
    OFSqlQuery m_getUnlockedAchievementQuery;
    OFSqlQuery m_changeNullUserQuery;
    OFSqlQuery m_setUserSynchDateQuery;
};
