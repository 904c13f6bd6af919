/*
 * Keeps leaderboard definitions and their aggregation links in the SQLite store and serves them to
 * the game, asking the server for the list when that is possible. prepareStatements has to run
 * before any look-up or synchronisation, because these work through the member statements it sets
 * up. synchLeaderboardsList writes definitions, links and the player's server scores in one
 * transaction, and the look-ups read them back as records. The time stamps it writes are what
 * lastSync later reports. Each look-up resets its shared statement when done, so the next call can
 * bind it again.
 */
#include "online/services/scores/OFLeaderboardService.h"

#include <ctime>

#include "online/client/front/OFClientContext.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFUser.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "online/services/users/OFUsersCredentialService.h"
#include "platform/core/Log.h"

namespace {

// Booleans are bound as the text 1 or 0, the form in which the active and visible conditions and
// getBool meet them again.
const char* flag(bool value) {
    return value ? "1" : "0";
}

// The stored definition of one leaderboard as a record, or null.
template <class Record>
core::Ref<Record> definitionRow(OFSqlQuery& query, const std::string& leaderboardId) {
    // The record must be filled before the reset, since the reset gives up the current row. With
    // no matching row the record stays null, and the statement is reset on that path too.
    query.bind("id", leaderboardId);
    core::Ref<Record> record;
    if (query.execute()) record = Record::fromLocalRow(query);
    query.resetQuery();
    return record;
}

}  // namespace

core::Ref<OFLeaderboardService> OFLeaderboardService::make(OFOfflineDatabase& db, OFClientContext& state,
                                                           std::string appVersion) {
    return core::Ref<OFLeaderboardService>(new OFLeaderboardService(db, state, std::move(appVersion)));
}

OFLeaderboardService::OFLeaderboardService(OFOfflineDatabase& db, OFClientContext& state,
                                           std::string appVersion)
    : m_db(db), m_state(state), m_appVersion(std::move(appVersion)) {}

void OFLeaderboardService::attach(OFProvider& provider, OFClientFront& front) {
    init(provider, front);
    // Set only after init has supplied the provider. Until then getLeaderboardsForApplication
    // answers from the store even when the client is online.
    m_canSend = true;
}

void OFLeaderboardService::populateKnownResources(OFResourceNameMap& map) {
    // OFLeaderboard_Sync also calls its resource "leaderboard", but here the name is mapped to
    // OFLeaderboard, so replies read through this map produce the record the game sees.
    map.addResource("leaderboard", &OFLeaderboard::kClass);
}

core::Ref<OFRequestHandle> OFLeaderboardService::getLeaderboardsForApplication(
    const std::string& applicationId, const std::string& comparedUserId, const OFDelegate& success,
    const OFDelegate& failure) {
    // The local answer ignores both ids and covers this application's own boards. success is
    // invoked before the function returns, and the null handle then means that no request was
    // started, not that the call failed.
    if (!m_state.isOnline() || !m_canSend) {
        auto series = OFPaginatedSeries::paginatedSeries();
        for (const auto& board : getLeaderboardsLocal()) series->addObject(board.get());
        success.invoke(series.get());
        return nullptr;
    }
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    if (!comparedUserId.empty()) {
        OFText compared = comparedUserId;
        w->io("compared_user_id", compared);
    }
    // An empty application id selects the current application, giving
    // client_applications/@me/leaderboards.xml. A given id goes through OFPathSegment first,
    // because it becomes part of the path.
    const std::string app = applicationId.empty() ? "@me" : OFPathSegment(applicationId);
    return getAction("client_applications/" + app + "/leaderboards.xml", w.get(), success, failure, 2,
                     OFNotificationData::dataWithTextCategoryAndType("Downloaded Leaderboards", 5, 2).get());
}

void OFLeaderboardService::prepareStatements() {
    sqlite3* db = m_db.handle();
    // Yields the older of two times: the user's newest score stamp and the newest leaderboard
    // stamp. With scores up to 500 and leaderboards up to 300 the result is 300, so nothing after
    // 300 is taken as already synchronised. The UNION with 0 covers a user without stamped scores,
    // who gets 0 whatever the leaderboards hold. If no leaderboard is stamped, its MAX is NULL,
    // which MIN skips, leaving the score time.
    m_lastSynchQuery.reset(db,
                           "SELECT datetime(MAX(server_sync_at), 'unixepoch') last_sync_date, "
                           "MAX(server_sync_at) last_sync_unix FROM "
                           "(SELECT MIN(server_sync_at) AS server_sync_at FROM (SELECT MAX(server_sync_at) "
                           "AS server_sync_at FROM "
                           "(SELECT MAX(server_sync_at) AS server_sync_at FROM high_scores WHERE user_id = "
                           ":user_id AND server_sync_at "
                           "IS NOT NULL UNION SELECT 0 AS server_sync_at) X UNION SELECT MAX(server_sync_at) "
                           "AS server_sync_at FROM "
                           "leaderboards WHERE server_sync_at IS NOT NULL) Y ) Z");
    // REPLACE removes a row that conflicts on a unique key and inserts a new one, so a definition
    // sent again overwrites the old one, and a column not listed here would fall back to its
    // default.
    m_serverSynchQuery.reset(
        db,
        "REPLACE INTO leaderboards(id, name, descending_sort_order, active, is_aggregate, visible, "
        "allow_posting_lower_scores, start_version, end_version, server_sync_at) VALUES (:id, :name, "
        ":descending_sort_order, :active, :is_aggregate, :visible, :allow_posting_lower_scores, "
        ":start_version, "
        ":end_version, :server_sync_at)");
    // Both version bounds are inclusive. SELECT * matters because fromLocalRow reads its columns
    // by name.
    m_getActiveLeaderboardsQuery.reset(db,
                                       "SELECT * FROM leaderboards WHERE active = 1 AND visible = 1 AND "
                                       "(start_version <= :app_version AND end_version >= :app_version)");
    // Serves both record types through definitionRow and doesn't filter, so inactive, hidden or
    // out-of-version boards are found as well.
    m_getLeaderboardQuery.reset(db, "SELECT * FROM leaderboards WHERE id = :id ");
    m_getAggregateLeaderboardsQuery.reset(
        db,
        "SELECT aggregate_leaderboard_id FROM leaderboard_aggregations WHERE "
        "leaderboard_pushing_changes_id = :leaderboard_pushing_changes_id ");
    m_serverSynchAggQuery.reset(
        db,
        "REPLACE INTO leaderboard_aggregations (aggregate_leaderboard_id, "
        "leaderboard_pushing_changes_id, server_sync_at) VALUES (:aggregate_leaderboard_id, "
        ":leaderboard_pushing_changes_id, :server_sync_at)");
    // The player's best from the server, kept as a synchronised score (the
    // insert-or-ignore form of the score service's write).
    m_serverScoreQuery.reset(
        db,
        "INSERT OR IGNORE INTO high_scores (user_id, leaderboard_id, score, display_text, "
        "custom_data, blob, server_sync_at) VALUES (:user_id, :leaderboard_id, :score, "
        ":display_text, :custom_data, NULL, :server_sync_at)");
}

bool OFLeaderboardService::synchLeaderboardsList(const OFResourceRecords& leaderboards,
                                                 const OFResourceRecords& aggregations,
                                                 const std::string& userId, bool setSynchTime) {
    // Taken once, so the definitions and links of one synchronisation share the same stamp.
    const std::string now = std::to_string(static_cast<long long>(std::time(nullptr)));
    // Without setSynchTime the stamp is NULL, and the last-synchronisation query leaves such rows
    // out. Definitions stored that way don't count as received from the server.
    auto bindTime = [&](OFSqlQuery& q, const char* name) {
        if (setSynchTime)
            q.bind(name, now);
        else
            q.bindNull(name);
    };
    // Definitions, links and scores are stored together or not at all. A partly stored list would
    // otherwise move the last synchronisation time past entries that never arrived.
    OFSqlTransaction transaction(m_db);
    if (!transaction.began()) return false;
    bool ok = true;
    for (const auto& object : aggregations) {
        auto* pair = dynamic_cast<OFLeaderboardAggregation*>(object.get());
        if (!pair) continue;
        m_serverSynchAggQuery.bind("aggregate_leaderboard_id", pair->aggregateLeaderboardId);
        m_serverSynchAggQuery.bind("leaderboard_pushing_changes_id", pair->leaderboardPushingChangesId);
        bindTime(m_serverSynchAggQuery, "server_sync_at");
        // The statement stands left of && so that it runs even after an earlier failure. One
        // failed row still makes ok false for good.
        ok = OFSqlRunToCompletion(m_serverSynchAggQuery) && ok;
    }
    for (const auto& object : leaderboards) {
        auto* board = dynamic_cast<OFLeaderboard_Sync*>(object.get());
        if (!board) continue;
        const std::string id = board->resourceId().value_or("");
        OFSqlQuery& q = m_serverSynchQuery;
        q.bind("id", id);
        q.bind("name", board->name);
        q.bind("descending_sort_order", flag(board->descendingSortOrder));
        q.bind("active", flag(board->active));
        q.bind("visible", flag(board->visible));
        q.bind("is_aggregate", flag(board->isAggregate));
        q.bind("allow_posting_lower_scores", flag(board->allowPostingLowerScores));
        q.bind("start_version", board->startVersion);
        q.bind("end_version", board->endVersion);
        bindTime(q, "server_sync_at");
        ok = OFSqlRunToCompletion(q) && ok;
        // Scores are stored only for a stamped synchronisation. 0 is also the field's default when
        // the reply holds no score, so it writes no row, and neither does a negative value.
        if (setSynchTime && board->score > 0) {
            OFSqlQuery& s = m_serverScoreQuery;
            s.bind("user_id", userId);
            s.bind("leaderboard_id", id);
            s.bind("score", std::to_string(board->score));
            if (board->displayText.empty())
                s.bindNull("display_text");
            else
                s.bind("display_text", board->displayText);
            if (board->customData.empty())
                s.bindNull("custom_data");
            else
                s.bind("custom_data", board->customData);
            // The stamp is the time the score was reached, not the time of this run, or 0 when
            // unknown. If a user's only stamped score was reached at 400 and this run happens at
            // 900, the last synchronisation time for that user comes out as 400.
            s.bind("server_sync_at", std::to_string(board->reachedAt.value_or(0)));
            ok = OFSqlRunToCompletion(s) && ok;
        }
    }
    if (!ok) {
        core::log("offline store: synchronising leaderboards failed: %s", m_db.lastError().c_str());
        return false;  // rolled back: the next synchronisation brings them again
    }
    return transaction.commit();
}

void OFLeaderboardService::reportMissing(const char* kind, const std::string& leaderboardId) {
    // insert reports true only for an id not seen before, so each missing id is logged once. The
    // set is shared by both kinds: an id logged as a leaderboard is not logged again as an
    // aggregate.
    if (m_reportedMissing.insert(leaderboardId).second)
        core::log("Definition for %s %s was not found", kind, leaderboardId.c_str());
}

// Silent variant for callers to whom a missing definition is normal. getLeaderboardDetails does
// the same look-up but logs the miss.
core::Ref<OFLeaderboard_Sync> OFLeaderboardService::findLeaderboardDetails(const std::string& leaderboardId) {
    return definitionRow<OFLeaderboard_Sync>(m_getLeaderboardQuery, leaderboardId);
}

core::Ref<OFLeaderboard_Sync> OFLeaderboardService::getLeaderboardDetails(const std::string& leaderboardId) {
    auto board = findLeaderboardDetails(leaderboardId);
    if (!board) reportMissing("leaderboard", leaderboardId);
    return board;
}

core::Ref<OFLeaderboard> OFLeaderboardService::getLeaderboard(const std::string& leaderboardId) {
    auto board = definitionRow<OFLeaderboard>(m_getLeaderboardQuery, leaderboardId);
    if (!board) reportMissing("leaderboard", leaderboardId);
    return board;
}

std::vector<core::Ref<OFLeaderboard>> OFLeaderboardService::getLeaderboardsLocal() {
    std::vector<core::Ref<OFLeaderboard>> boards;
    m_getActiveLeaderboardsQuery.bind("app_version", m_appVersion);
    // The rows are collected and the statement is reset before the score service is asked, so this
    // cursor isn't open while other queries run.
    while (m_getActiveLeaderboardsQuery.execute())
        boards.push_back(OFLeaderboard::fromLocalRow(m_getActiveLeaderboardsQuery));
    m_getActiveLeaderboardsQuery.resetQuery();
    // Without a score service or a local player the boards are still returned, just with
    // currentUserScore left null.
    const core::Ref<OFUser> player = m_highScores ? m_state.localUser() : nullptr;
    if (player)
        for (const auto& board : boards)
            board->currentUserScore = m_highScores->getHighScoreForUser(player.get(), board->leaderboardId());
    return boards;
}

bool OFLeaderboardService::hasLeaderboards() {
    m_getActiveLeaderboardsQuery.bind("app_version", m_appVersion);
    // One step is enough to know whether a row exists. No records are built and no scores are
    // looked up, which makes this cheaper than testing getLeaderboardsLocal for emptiness.
    bool any = m_getActiveLeaderboardsQuery.execute();
    m_getActiveLeaderboardsQuery.resetQuery();
    return any;
}

std::vector<core::Ref<OFLeaderboard_Sync>> OFLeaderboardService::getAggregateParents(
    const std::string& leaderboardId) {
    // Goes up one level only: if A feeds B and B feeds C, asking for A returns B but not C. The
    // ids are gathered first, then each definition is fetched with the other statement.
    std::vector<std::string> ids;
    m_getAggregateLeaderboardsQuery.bind("leaderboard_pushing_changes_id", leaderboardId);
    while (m_getAggregateLeaderboardsQuery.execute())
        ids.push_back(OFSqlText(m_getAggregateLeaderboardsQuery, "aggregate_leaderboard_id"));
    m_getAggregateLeaderboardsQuery.resetQuery();
    std::vector<core::Ref<OFLeaderboard_Sync>> parents;
    for (const std::string& id : ids) {
        auto parent = definitionRow<OFLeaderboard_Sync>(m_getLeaderboardQuery, id);
        if (!parent)
            reportMissing("aggregate leaderboard", id);
        else if (parent->active)
            parents.push_back(parent);
    }
    return parents;
}

// Both public getters read the same result row and differ only in the column: for a time of 0,
// last_sync_unix is 0 and last_sync_date is 1970-01-01 00:00:00. The query is an aggregate and
// gives a row even for an unknown user, so the empty string stands for a statement that didn't
// run.
std::string OFLeaderboardService::lastSync(const std::string& userId, const char* column) {
    m_lastSynchQuery.bind("user_id", userId);
    std::string text = m_lastSynchQuery.execute() ? OFSqlText(m_lastSynchQuery, column) : "";
    m_lastSynchQuery.resetQuery();
    return text;
}

std::string OFLeaderboardService::getLastSyncDateForUserId(const std::string& userId) {
    return lastSync(userId, "last_sync_date");
}

std::string OFLeaderboardService::getLastSyncDateUnixForUserId(const std::string& userId) {
    return lastSync(userId, "last_sync_unix");
}
