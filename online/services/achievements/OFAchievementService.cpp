// Sections: helpers · creation and the store's statements · updates and syncing · local reads

#include "online/services/achievements/OFAchievementService.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "online/client/front/OFClientContext.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFUser.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "platform/core/Log.h"

// --- helpers -------------------------------------------------------------------------------------

namespace {

const char* const kUnlockPath = "users/@me/unlocked_achievements.xml";

std::string percentText(double percent) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", percent);
    return text;
}

double clampPercent(double percent) {
    if (std::isnan(percent) || percent >= 100.0) return 100.0;
    return percent < 0.0 ? 0.0 : percent;
}

double singlePrecision(double value) {
    return static_cast<double>(static_cast<float>(value));
}

}  // namespace

// --- creation and the store's statements ---------------------------------------------------------

core::Ref<OFAchievementService> OFAchievementService::make(OFOfflineDatabase& db, OFClientContext& state,
                                                           std::string appVersion) {
    return core::Ref<OFAchievementService>(new OFAchievementService(db, state, std::move(appVersion)));
}

OFAchievementService::OFAchievementService(OFOfflineDatabase& db, OFClientContext& state,
                                           std::string appVersion)
    : m_db(db), m_state(state), m_appVersion(std::move(appVersion)) {}

void OFAchievementService::attach(OFProvider& provider, OFClientFront& front) {
    init(provider, front);
    m_canSend = true;
}

void OFAchievementService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("achievement", &OFAchievement::kClass);
    map.addResource("unlocked_achievement", &OFUnlockedAchievement::kClass);
}

void OFAchievementService::prepareStatements() {
    sqlite3* db = m_db.handle();
    m_updateQuery.reset(
        db,
        "REPLACE INTO unlocked_achievements (achievement_definition_id, user_id, percent_complete, "
        "created_at) VALUES(:achievement_definition_id, :user_id, :percent_complete, "
        "strftime('%s', 'now'))");
    m_pendingUnlocksQuery.reset(db,
                                "SELECT achievement_definition_id FROM unlocked_achievements WHERE user_id = "
                                ":user_id AND server_sync_at IS NULL");
    m_alreadyAtLeastPartlyCompleteQuery.reset(
        db,
        "SELECT percent_complete FROM unlocked_achievements WHERE user_id = "
        ":user_id AND achievement_definition_id = :achievement_definition_id");
    m_serverSynchQuery.reset(
        db,
        "REPLACE INTO unlocked_achievements (user_id, achievement_definition_id, gamerscore, "
        "percent_complete, created_at, server_sync_at) VALUES (:user_id, "
        ":achievement_definition_id, :gamerscore, :percent_complete, :server_sync_at, "
        ":server_sync_at)");
    m_getAchievementsQuery.reset(db, "SELECT * FROM achievement_definitions ORDER BY position");
    m_getAchievementDefQuery.reset(
        db, "SELECT *, 0 AS unlocked_date FROM achievement_definitions WHERE id = :id");
    m_achievementDefSynchQuery.reset(
        db,
        "REPLACE INTO achievement_definitions (id, title, description, gamerscore, is_secret, "
        "icon_file_name, "
        "position, start_version, end_version, server_sync_at) VALUES (:id , :title , :description , "
        ":gamerscore "
        ", :is_secret , :icon_file_name, :position, :start_version, :end_version, strftime('%s', 'now'))");
    m_lastSynchQuery.reset(
        db,
        "SELECT datetime(MAX(server_sync_at), 'unixepoch') as last_sync_date FROM (SELECT "
        "MIN(server_sync_at) AS "
        "server_sync_at FROM (SELECT MAX(server_sync_at) AS server_sync_at FROM (SELECT MAX(synch_date) AS "
        "server_sync_at FROM unlocked_achievements_synch_date WHERE user_id = :user_id UNION SELECT 0 AS "
        "server_sync_at) X UNION SELECT MAX(server_sync_at) AS server_sync_at FROM achievement_definitions "
        "WHERE "
        "server_sync_at IS NOT NULL) Y ) Z");
    m_getUnlockedAchievementsQuery.reset(
        db,
        "select defs.*, unlocked_achievements.created_at AS unlocked_date FROM (select * from "
        "achievement_definitions WHERE start_version <= :app_version AND end_version >= :app_version) AS "
        "defs LEFT "
        "JOIN unlocked_achievements ON unlocked_achievements.achievement_definition_id = defs.id AND "
        "unlocked_achievements.user_id = :user_id ORDER BY unlocked_achievements.created_at DESC, position "
        "ASC, "
        "defs.id ASC");
    m_getUnlockedAchievementQuery.reset(
        db,
        "select defs.*, unlocked_achievements.created_at AS unlocked_date FROM (select * from "
        "achievement_definitions WHERE start_version <= :app_version AND end_version >= :app_version AND id "
        "= "
        ":achievement_id) AS defs LEFT JOIN unlocked_achievements ON "
        "unlocked_achievements.achievement_definition_id = defs.id AND unlocked_achievements.user_id = "
        ":user_id "
        "ORDER BY unlocked_achievements.created_at DESC, position ASC, defs.id ASC");
    m_changeNullUserQuery.reset(
        db, "UPDATE unlocked_achievements SET user_id = :user_id WHERE user_id IS NULL or user_id = 0");
    m_setUserSynchDateQuery.reset(
        db,
        "REPLACE INTO unlocked_achievements_synch_date (user_id, synch_date) VALUES "
        "(:user_id, strftime('%s', 'now'))");
}

// --- updates and syncing -------------------------------------------------------------------------

std::string OFAchievementService::storeUserId() {
    std::string userId = m_state.lastLoggedInUserId();
    return OFUserIdValue(userId) > 0 ? userId : "0";
}

core::Ref<OFRequestHandle> OFAchievementService::updateAchievement(const std::string& achievementId,
                                                                   double percentComplete,
                                                                   bool showNotification,
                                                                   const OFDelegate& success,
                                                                   const OFDelegate& failure) {
    const double percent = clampPercent(percentComplete);
    if (!m_state.hasUserApprovedOnlineFeatures()) return nullptr;
    const std::string userId = storeUserId();
    if (!(percent > getPercentComplete(achievementId, userId))) {
        failure.invoke(nullptr);
        return nullptr;
    }
    if (!localUpdateAchievement(achievementId, userId, percent)) {
        failure.invoke(nullptr);  // not stored: the caller must not count on it
        return nullptr;
    }
    core::Ref<OFRequestHandle> handle;
    if (userId == "0") {
        failure.invoke(nullptr);  // kept for the first login; nothing sent
    } else {
        handle = submit({achievementId}, {singlePrecision(percent)}, false, success, failure);
    }
    if (showNotification) showUnlockNotice(getAchievementLocalWithUnlockInfo(achievementId), percent);
    return handle;
}

void OFAchievementService::queueUpdateAchievement(const std::string& achievementId, double percentComplete,
                                                  bool showNotification) {
    const double percent = clampPercent(percentComplete);
    if (!m_state.hasUserApprovedOnlineFeatures()) return;
    const std::string userId = storeUserId();
    if (!(percent > getPercentComplete(achievementId, userId))) return;
    if (localUpdateAchievement(achievementId, userId, percent) && showNotification)
        showUnlockNotice(getAchievement(achievementId), percent);
}

core::Ref<OFRequestHandle> OFAchievementService::submitQueuedUpdateAchievements(const OFDelegate& success,
                                                                                const OFDelegate& failure) {
    if (!m_state.hasUserApprovedOnlineFeatures()) return nullptr;
    return sendPendingAchievements(m_state.lastLoggedInUserId(), false, success, failure);
}

core::Ref<OFRequestHandle> OFAchievementService::getAchievementsForApplication(
    const std::string& applicationId, const std::string& comparedUserId, unsigned page, bool silently,
    const OFDelegate& success, const OFDelegate& failure) {
    if (!m_state.isOnline() || !m_canSend) {
        auto series = OFPaginatedSeries::paginatedSeries();
        for (const auto& achievement : getAchievementsLocal()) series->addObject(achievement.get());
        success.invoke(series.get());
        return nullptr;
    }
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    if (!applicationId.empty() && applicationId != "@me") {
        OFText app = applicationId;
        w->io("by_app", app);
    }
    if (!comparedUserId.empty()) {
        OFText compared = comparedUserId;
        w->io("compared_to_user_id", compared);
    }
    int pageNumber = static_cast<int>(page);
    int perPage = 25;
    bool unlockedInfo = true;
    w->io("page", pageNumber);
    w->io("per_page", perPage);
    w->io("get_unlocked_info", unlockedInfo);
    return getAction("client_applications/@me/achievement_definitions.xml", w.get(), success, failure,
                     silently ? 0 : 2,
                     OFNotificationData::foreGroundDataWithText("Downloaded Achievement Information").get());
}

bool OFAchievementService::localUpdateAchievement(const std::string& achievementId, const std::string& userId,
                                                  double percentComplete) {
    m_getAchievementDefQuery.bind("id", achievementId);
    const int gamerscore =
        m_getAchievementDefQuery.execute() ? m_getAchievementDefQuery.getInt("gamerscore") : 0;
    m_getAchievementDefQuery.resetQuery();
    const double stored = getPercentComplete(achievementId, userId);

    m_updateQuery.bind("achievement_definition_id", achievementId);
    m_updateQuery.bind("user_id", userId);
    m_updateQuery.bind("percent_complete", percentText(percentComplete));
    if (!OFSqlRunToCompletion(m_updateQuery)) {
        core::log("offline store: storing achievement %s failed: %s", achievementId.c_str(),
                  m_db.lastError().c_str());
        return false;
    }
    // Counted once the unlock is stored, so a failed write adds nothing.
    if (gamerscore >= 1 && percentComplete == 100.0 && stored != 100.0) {
        if (core::Ref<OFUser> user = m_state.localUser()) {
            user->adjustGamerscore(gamerscore);
            m_state.setLocalUser(user.get());
        }
    }
    return true;
}

bool OFAchievementService::synchUnlockedAchievement(const std::string& achievementId,
                                                    const std::string& userId, const std::string& gamerScore,
                                                    int64_t serverDate, double percentComplete) {
    m_serverSynchQuery.bind("achievement_definition_id", achievementId);
    m_serverSynchQuery.bind("user_id", userId);
    m_serverSynchQuery.bind("gamerscore", gamerScore);
    m_serverSynchQuery.bind("server_sync_at", std::to_string(serverDate));
    m_serverSynchQuery.bind("percent_complete", percentText(percentComplete));
    return OFSqlRunToCompletion(m_serverSynchQuery);
}

void OFAchievementService::syncOfflineAchievements(const OFPaginatedSeries& page) {
    const std::string userId = m_state.lastLoggedInUserId();
    for (const auto& object : page.objects()) {
        auto* entry = dynamic_cast<OFUnlockedAchievement*>(object.get());
        if (!entry || entry->isInvalidResult || !entry->achievement) continue;
        const OFAchievement& achievement = *entry->achievement;
        synchUnlockedAchievement(achievement.resourceId().value_or(""), userId,
                                 std::to_string(achievement.gamerscore),
                                 achievement.unlockDate.value_or(static_cast<int64_t>(std::time(nullptr))),
                                 entry->percentComplete);
    }
}

void OFAchievementService::showUnlockNotice(const core::Ref<OFAchievement>& achievement, double percent) {
    m_state.showAchievementNotice(achievement.get(), achievement ? achievement->title : std::string(),
                                  percent);
}

void OFAchievementService::finishAchievementsPage(const OFPaginatedSeries& page, bool duringSync) {
    if (page.count() >= 2 && !duringSync)
        m_state.showBackgroundNotice(
            *OFNotificationData::dataWithTextCategoryAndType("Submitted Achievements To Server", 6, 4),
            OFClientContext::kSubmissionBanner, true);
}

core::Ref<OFRequestHandle> OFAchievementService::submit(std::vector<std::string> ids,
                                                        std::vector<double> percents, bool sync,
                                                        const OFDelegate& success,
                                                        const OFDelegate& failure) {
    if (OFUserIdValue(m_state.lastLoggedInUserId()) <= 0 || ids.empty()) return nullptr;
    // The answer is applied to the store before the caller hears of it (the
    // call-back keeps the service until then); a failure goes straight to the
    // caller with the failed request.
    auto answered = OFCallbackBridge<OFPaginatedSeries>::make(
        [self = core::keepAlive(this), sync, success](OFPaginatedSeries* page) {
            if (page) {
                self->finishAchievementsPage(*page, sync);
                self->syncOfflineAchievements(*page);
            }
            success.invoke(page);
        });
    return updateAchievements(ids, percents, answered->onSuccess(), failure);
}

core::Ref<OFRequestHandle> OFAchievementService::updateAchievements(const std::vector<std::string>& ids,
                                                                    const std::vector<double>& percents,
                                                                    const OFDelegate& success,
                                                                    const OFDelegate& failure) {
    OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
    writer->pushScope("achievement_list", true);
    size_t written = 0;
    for (size_t i = 0; i < ids.size() && i < percents.size(); ++i) {
        if (ids[i].empty()) continue;
        writer->pushScope("achievement");
        OFText id = ids[i];
        double percent = percents[i];
        writer->io("achievement_definition_id", id);
        writer->io("percent_complete", percent);
        writer->popScope();
        ++written;
    }
    writer->popScope();
    if (written == 0 || !m_canSend) {
        failure.invoke(nullptr);  // nothing to send, or no connection: rows stay pending
        return nullptr;
    }
    return postAction(
        kUnlockPath, writer.get(), success, failure, 0,
        OFNotificationData::dataWithTextCategoryAndType("Submitted Unlocked Achivements", 6, 1).get());
}

core::Ref<OFRequestHandle> OFAchievementService::sendPendingAchievements(const std::string& userId,
                                                                         bool syncOnly,
                                                                         const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    if (!m_state.isOnline() || OFUserIdValue(userId) <= 0) return nullptr;
    PendingUnlocks pending = collectPendingUnlocks(userId);
    if (pending.ids.empty()) return nullptr;
    return submit(std::move(pending.ids), std::move(pending.percents), syncOnly, success, failure);
}

OFAchievementService::PendingUnlocks OFAchievementService::collectPendingUnlocks(const std::string& userId) {
    m_changeNullUserQuery.bind("user_id", userId);
    OFSqlRunToCompletion(m_changeNullUserQuery);
    PendingUnlocks pending;
    m_pendingUnlocksQuery.bind("user_id", userId);
    while (m_pendingUnlocksQuery.execute())
        pending.ids.push_back(std::to_string(m_pendingUnlocksQuery.getInt("achievement_definition_id")));
    m_pendingUnlocksQuery.resetQuery();
    pending.percents.reserve(pending.ids.size());
    for (const std::string& id : pending.ids) pending.percents.push_back(getPercentComplete(id, userId));
    return pending;
}

bool OFAchievementService::synchAchievementsList(const OFResourceRecords& achievements,
                                                 const std::string& userId) {
    OFSqlTransaction transaction(m_db);
    if (!transaction.began()) return false;
    bool ok = true;
    for (const auto& object : achievements) {
        auto* achievement = dynamic_cast<OFAchievement*>(object.get());
        if (!achievement) continue;
        const std::string id = achievement->resourceId().value_or("");
        OFSqlQuery& q = m_achievementDefSynchQuery;
        q.bind("id", id);
        q.bind("title", achievement->title);
        q.bind("description", achievement->description);
        q.bind("gamerscore", std::to_string(achievement->gamerscore));
        q.bind("is_secret", achievement->isSecret ? "1" : "0");
        q.bind("position", std::to_string(achievement->position));
        q.bind("icon_file_name", achievement->iconUrl);
        q.bind("start_version", achievement->startVersion);
        q.bind("end_version", achievement->endVersion);
        ok = OFSqlRunToCompletion(q) && ok;
        if (achievement->percentComplete > 0.0)
            ok =
                synchUnlockedAchievement(id, userId, std::to_string(achievement->gamerscore),
                                         achievement->unlockDate.value_or(0), achievement->percentComplete) &&
                ok;
    }
    if (!ok || !transaction.commit()) {
        core::log("offline store: synchronising achievements failed: %s", m_db.lastError().c_str());
        return false;  // rolled back; the user's synchronisation date stays as it was
    }
    m_setUserSynchDateQuery.bind("user_id", userId);
    return OFSqlRunToCompletion(m_setUserSynchDateQuery);
}

// --- local reads ---------------------------------------------------------------------------------

std::string OFAchievementService::getLastSyncDateForUserId(const std::string& userId) {
    m_lastSynchQuery.bind("user_id", userId);
    std::string text = m_lastSynchQuery.execute() ? OFSqlText(m_lastSynchQuery, "last_sync_date") : "";
    m_lastSynchQuery.resetQuery();
    return text;
}

std::vector<core::Ref<OFAchievement>> OFAchievementService::readAchievements(OFSqlQuery& query) {
    std::vector<core::Ref<OFAchievement>> rows;
    while (query.execute()) rows.push_back(OFAchievement::fromLocalRow(query));
    query.resetQuery();
    // The percents come from the unlock rows of the logged-in player only.
    const std::string userId = m_state.lastLoggedInUserId();
    if (OFUserIdValue(userId) > 0)
        for (auto& achievement : rows)
            achievement->percentComplete = getPercentComplete(achievement->resourceId().value_or(""), userId);
    return rows;
}

std::vector<core::Ref<OFAchievement>> OFAchievementService::getAchievementsLocal() {
    m_getUnlockedAchievementsQuery.bind("app_version", m_appVersion);
    m_getUnlockedAchievementsQuery.bind("user_id", m_state.lastLoggedInUserId());
    return readAchievements(m_getUnlockedAchievementsQuery);
}

core::Ref<OFAchievement> OFAchievementService::getAchievementLocalWithUnlockInfo(
    const std::string& achievementId) {
    m_getUnlockedAchievementQuery.bind("app_version", m_appVersion);
    m_getUnlockedAchievementQuery.bind("user_id", m_state.lastLoggedInUserId());
    m_getUnlockedAchievementQuery.bind("achievement_id", achievementId);
    auto rows = readAchievements(m_getUnlockedAchievementQuery);
    return rows.empty() ? nullptr : rows.front();
}

core::Ref<OFAchievement> OFAchievementService::getAchievement(const std::string& achievementId) {
    m_getAchievementDefQuery.bind("id", achievementId);
    auto rows = readAchievements(m_getAchievementDefQuery);
    return rows.empty() ? nullptr : rows.front();
}

bool OFAchievementService::hasAchievements() {
    bool any = m_getAchievementsQuery.execute();
    m_getAchievementsQuery.resetQuery();
    return any;
}

double OFAchievementService::getPercentComplete(const std::string& achievementId, const std::string& userId) {
    m_alreadyAtLeastPartlyCompleteQuery.bind("user_id", userId);
    m_alreadyAtLeastPartlyCompleteQuery.bind("achievement_definition_id", achievementId);
    double percent = m_alreadyAtLeastPartlyCompleteQuery.execute()
                         ? singlePrecision(m_alreadyAtLeastPartlyCompleteQuery.getDouble("percent_complete"))
                         : 0.0;
    m_alreadyAtLeastPartlyCompleteQuery.resetQuery();
    return percent;
}
