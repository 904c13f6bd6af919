// Sections: helpers · batch entries · creation and the store's statements · submitting · local scores · blobs

#include "online/services/scores/OFHighScoreService.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "online/client/front/OFClientContext.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFUser.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/services/scores/OFGameCenterHighScore.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "online/services/users/OFUserService.h"
#include "platform/core/Log.h"

// --- helpers -------------------------------------------------------------------------------------

namespace {

// Keeps a player's scores in an SQLite store, judges each new one by its leaderboard's rules and
// sends those worth sending to the server. A score goes through localSetHighScore first; a row
// whose server_sync_at is NULL is pending. Scores set online are queued behind a short timer and
// leave as one batch, while rows left pending are read back by sendPendingHighScores. The server's
// answer comes to uploadBlobs, which uploads a blob or confirms the row by writing it again with a
// sync time. The statements are shared members, so prepareStatements must run before any score is
// read or written.
const char* const kInsertColumns =
    "INTO high_scores (user_id, leaderboard_id, score, display_text, custom_data, blob, server_sync_at) "
    "VALUES(:user_id, :leaderboard_id, :score, :display_text, :custom_data, :blob, :server_sync_at)";

// The longest int64_t value, -9223372036854775808, takes 20 characters and a terminator, so 32
// bytes cannot truncate.
std::string int64Text(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

std::string nowText() {
    return std::to_string(static_cast<long long>(std::time(nullptr)));
}

// Binds an explicit NULL for an absent value. The statements are reused and SQLite keeps bindings
// across a reset, so a skipped parameter could carry the text of an earlier score into this row.
void bindOptional(OFSqlQuery& q, const char* name, const std::optional<std::string>& text) {
    if (text)
        q.bind(name, *text);
    else
        q.bindNull(name);
}

// The "0" that storeUserId gives before a login is not valid here, so sendPendingHighScores
// refuses it and confirm falls back to the store's current user.
bool isValidUser(const std::string& userId) {
    return userId != "Invalid" && OFUserIdValue(userId) > 0;
}

}  // namespace

// --- batch entries -------------------------------------------------------------------------------

void OFHighScoreBatchEntry::serialize(OFHttpNestedQueryStringWriter& writer) const {
    OFText id = leaderboardId;
    long long value = score;
    bool hasBlob = blob.has_value();
    writer.io("leaderboard_id", id);
    writer.io("score", value);
    if (displayText) {
        OFText text = displayText;
        writer.io("display_text", text);
    }
    if (customData) {
        OFText text = customData;
        writer.io("custom_data", text);
    }
    // Only the presence of a blob is posted. The bytes stay behind in m_pendingBlobs until the
    // answer brings upload parameters for them.
    writer.io("has_blob", hasBlob);
    if (gameCenterSeconds) {
        unsigned int seconds = *gameCenterSeconds;
        writer.io("gamecenter_timestamp", seconds);
    }
}

// --- creation and the store's statements ---------------------------------------------------------

core::Ref<OFHighScoreService> OFHighScoreService::make(OFOfflineDatabase& db, OFClientContext& state,
                                                       OFLeaderboardService& leaderboards,
                                                       OFUserService& users) {
    return core::Ref<OFHighScoreService>(new OFHighScoreService(db, state, leaderboards, users));
}

OFHighScoreService::OFHighScoreService(OFOfflineDatabase& db, OFClientContext& state,
                                       OFLeaderboardService& leaderboards, OFUserService& users)
    : m_db(db), m_state(state), m_leaderboards(leaderboards), m_users(users) {}

// Sending is enabled only after init has run. Until then setHighScore still writes rows, which
// stay pending, and postBatch invokes failure.
void OFHighScoreService::attach(OFProvider& provider, OFClientFront& front) {
    init(provider, front);
    m_canSend = true;
}

// Names the record classes an answer can hold. uploadBlobs acts on OFHighScore records alone and
// skips the others, so confirming rows depends on the "high_score" entry.
void OFHighScoreService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("high_score", &OFHighScore::kClass);
    map.addResource("abridged_score", &OFAbridgedHighScore::kClass);
    map.addResource("blob_upload_parameters", &OFS3UploadParameters::kClass);
}

void OFHighScoreService::prepareStatements() {
    sqlite3* db = m_db.handle();
    // Both inserts share kInsertColumns, so localSetHighScore can bind either one with the same
    // code. They differ when the new row clashes with a stored one under a uniqueness constraint:
    // REPLACE puts the new row in its place, INSERT OR IGNORE leaves the old one.
    m_setHighScoreQuery.reset(db, (std::string("REPLACE ") + kInsertColumns).c_str());
    m_insertIfNewQuery.reset(db, (std::string("INSERT OR IGNORE ") + kInsertColumns).c_str());
    m_pendingHighScoresQuery.reset(
        db,
        "SELECT leaderboard_id, score, display_text, custom_data, blob FROM high_scores "
        "WHERE user_id = :user_id AND server_sync_at IS NULL");
    // Finds the worst and the best of the ten best scores in one row. With the scores 10, 20, ...
    // 120 on a descending board, the inner query yields 120 down to 30, so keep_score is 30 and
    // high_score 120; the delete statement then removes 10 and 20. On an ascending board min and
    // max swap: keep_score is 100 and 110 and 120 go. With no rows at all the aggregates still
    // return one row, holding NULLs.
    const char* keep =
        "SELECT %s(x.score) AS keep_score, %s(x.score) AS high_score FROM (SELECT score FROM high_scores "
        "WHERE "
        "user_id = :user_id AND leaderboard_id = :leaderboard_id ORDER BY score %s LIMIT 10) AS x";
    char text[512];
    std::snprintf(text, sizeof text, keep, "min", "max", "DESC");
    m_keepDescendingQuery.reset(db, text);
    std::snprintf(text, sizeof text, keep, "max", "min", "ASC");
    m_keepAscendingQuery.reset(db, text);
    m_deleteWorseDescendingQuery.reset(
        db,
        "DELETE FROM high_scores WHERE user_id = :user_id AND leaderboard_id = "
        ":leaderboard_id AND score < :score");
    m_deleteWorseAscendingQuery.reset(db,
                                      "DELETE FROM high_scores WHERE user_id = :user_id AND leaderboard_id = "
                                      ":leaderboard_id AND score > :score");
    // Stamps the other pending rows as synchronised instead of deleting them, so they still show
    // among the local scores. Rows that already have a sync time are left as they are.
    m_makeOnlyOneSynchQuery.reset(
        db,
        "UPDATE high_scores SET server_sync_at = :server_sync_at WHERE user_id = :user_id "
        "AND leaderboard_id = :leaderboard_id AND score != :score AND server_sync_at IS "
        "NULL");
    // Rows without an owner carry user 0, as written through storeUserId, or NULL; this statement
    // and the next must match the same set, or adopted rows would miss the clean-up in
    // sendPendingHighScores.
    m_changeNullUserQuery.reset(
        db, "UPDATE high_scores SET user_id = :user_id WHERE user_id IS NULL or user_id = 0");
    m_nullUserLeaderboardsQuery.reset(db,
                                      "SELECT DISTINCT(leaderboard_id) AS leaderboard_id FROM high_scores "
                                      "WHERE user_id IS NULL or user_id = 0");
    m_getHighScoresDescendingQuery.reset(
        db,
        "SELECT * FROM high_scores WHERE leaderboard_id = :leaderboard_id AND "
        "user_id = :user_id ORDER BY score DESC LIMIT 10");
    m_getHighScoresAscendingQuery.reset(
        db,
        "SELECT * FROM high_scores WHERE leaderboard_id = :leaderboard_id AND "
        "user_id = :user_id ORDER BY score ASC LIMIT 10");
}

// The timer is invalidated before it is dropped, so it cannot fire into a closing store. With
// m_canSend false, later scores are stored but not queued until attach is called again.
void OFHighScoreService::shutdown() {
    if (m_batchTimer) m_batchTimer->invalidate();
    m_batchTimer = nullptr;
    m_pendingScores.clear();
    m_canSend = false;
}

// --- submitting ----------------------------------------------------------------------------------

std::string OFHighScoreService::storeUserId() {
    std::string userId = m_state.lastLoggedInUserId();
    return isValidUser(userId) ? userId : "0";
}

void OFHighScoreService::setHighScore(int64_t score, const std::string& leaderboardId,
                                      const ScoreDetails& details, const OFDelegate& success,
                                      const OFDelegate& failure) {
    const std::string userId = storeUserId();
    // The row is written before anything is queued, with no server date, so a score worth sending
    // is pending in the store. If the post never succeeds, or the queue is lost,
    // sendPendingHighScores can still find it.
    const LocalWrite write = localSetHighScore(score, leaderboardId, userId, details.displayText,
                                               details.customData, details.blob, std::nullopt, false, true);
    if (write.shouldSubmit) {
        // All four conditions are needed to send now. If one fails, the score just stays pending
        // in the store.
        const bool queue = !details.deferred && m_state.isOnline() && m_canSend && userId != "0";
        if (queue) {
            // The blob is held in memory until the answer arrives. When this score has none, or
            // one above 51200 bytes, the blob held for an earlier score on the same leaderboard is
            // dropped instead.
            if (details.blob && details.blob->size() <= kMaxPendingBlobBytes)
                setPendingBlob(*details.blob, leaderboardId, score);
            else
                removePendingBlob(leaderboardId);
            // Each queued score restarts the delay, so a burst goes out together. Scores queued at
            // 0, 0.03 and 0.06 seconds leave in one post at about 0.11 seconds. The callback holds
            // a reference to the service, which keeps it alive until the timer has run or is
            // dropped.
            if (m_batchTimer) m_batchTimer->invalidate();
            const auto self = core::keepAlive(this);
            m_batchTimer = core::Timer::scheduledTimer(
                kBatchDelaySeconds, [self](core::Timer*) { self->dispatchPendingScores(); }, false);
            m_pendingScores.push_back(
                {leaderboardId, details.displayText, details.customData, details.blob, std::nullopt, score});
        }
        if (!details.silently) showNewHighScoreNotice(queue, write.written);
    }
    if (write.written)
        success.invoke(nullptr);
    else
        failure.invoke(nullptr);
}

// The queued state is tested first, so `written` picks the text only for a score that is not being
// sent now.
void OFHighScoreService::showNewHighScoreNotice(bool queued, bool written) {
    core::Ref<OFNotificationData> notice =
        OFNotificationData::dataWithTextCategoryAndType(queued    ? kNewHighScoreText
                                                        : written ? kSavedLocallyText
                                                                  : kNotSavedText,
                                                        4, 4);
    notice->setImageName(kHighScoreNoticeImage);
    if (queued)
        m_state.setDefaultBackgroundNotice(*notice, true);  // shown once the post succeeds
    else
        m_state.showBackgroundNotice(*notice, OFClientContext::kSubmissionBanner, written);
}

void OFHighScoreService::showSubmissionNotice(const std::string& text) {
    m_state.showBackgroundNotice(*OFNotificationData::dataWithTextCategoryAndType(text, 4, 4),
                                 OFClientContext::kSubmissionBanner, true);
}

void OFHighScoreService::noteGameCenterUnavailable() {
    if (m_saidGameCenterUnavailable) return;
    m_saidGameCenterUnavailable = true;
    core::log("High scores: the game centre is not available here; scores go to the online service only");
}

// The queue is swapped into a local batch before submitting, so a score set while the batch is
// being submitted starts a new queue and a new timer and is neither lost nor sent twice.
void OFHighScoreService::dispatchPendingScores() {
    m_batchTimer = nullptr;
    OFHighScoreBatch batch;
    batch.swap(m_pendingScores);
    submitHighScoreBatch(batch, true, OFDelegate(), OFDelegate(), std::nullopt);
}

core::Ref<OFRequestHandle> OFHighScoreService::submitHighScoreBatch(
    const OFHighScoreBatch& batch, bool silently, const OFDelegate& success, const OFDelegate& failure,
    const std::optional<std::string>& message) {
    // The submission object carries the silent flag and the message, so both must be set before
    // submit is called. The callbacks given here belong to the post, unlike those of setHighScore,
    // which report the local write.
    core::Ref<OFGameCenterHighScore> submission = OFGameCenterHighScore::withBatch(*this, batch);
    submission->setSilently(silently);
    submission->setMessage(message);
    // The upload step runs on the answer before the caller hears of it.
    auto uploadStep =
        OFCallbackBridge<OFPaginatedSeries>::make([service = core::keepAlive(this)](OFPaginatedSeries* page) {
            // An answer that is not a page of records arrives as null. No row is confirmed then,
            // and the scores stay pending.
            if (page) service->uploadBlobs(*page);
        });
    return submission->submit(success, failure, uploadStep->onSuccess());
}

core::Ref<OFUser> OFHighScoreService::localPlayer() {
    return m_state.localUser();
}

core::Ref<OFRequestHandle> OFHighScoreService::postBatch(OFHighScoreBatch batch, const std::string& message,
                                                         bool silently, const OFDelegate& success,
                                                         const OFDelegate& failure) {
    // The batch is taken by value, so dropping entries here does not touch the caller's copy. The
    // emptiness test has to come after this, since the filter may remove the last entry.
    std::erase_if(batch, [](const OFHighScoreBatchEntry& e) { return e.leaderboardId.empty(); });
    if (batch.empty() || !m_canSend) {
        failure.invoke(nullptr);
        return nullptr;
    }
    OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
    // Each score gets its own "entry" scope inside the "high_scores" list. Both scopes are closed
    // before the position is written, so lat and lng apply to the whole post and not to one score.
    writer->pushScope("high_scores", true);
    for (const OFHighScoreBatchEntry& entry : batch) {
        writer->pushScope("entry");
        entry.serialize(*writer);
        writer->popScope();
    }
    writer->popScope();
    // Where the scores were made, when the client has a position fix.
    if (std::optional<geo::Location> at = m_state.userLocation()) {
        writer->io("lat", at->latitude);
        writer->io("lng", at->longitude);
    }
    return postAction(kPostPath, writer.get(), success, failure, silently ? 0 : 1,
                      OFNotificationData::dataWithTextCategoryAndType(message, 4, 1).get());
}

core::Ref<OFRequestHandle> OFHighScoreService::batchSetHighScores(OFHighScoreBatch batch, bool silently,
                                                                  const OFDelegate& success,
                                                                  const OFDelegate& failure,
                                                                  const std::optional<std::string>& message,
                                                                  bool fromSynch) {
    // Rows read back from the store were written already: they are sent as
    // they are (the batch's outcome is then "stored").
    bool result = true;
    if (!fromSynch) {
        const std::string userId = storeUserId();
        // Runs from the back so that an erase does not shift entries still to be visited. It also
        // means later entries are judged first: for 100 followed by 200 on a descending board that
        // takes no lower scores, 200 is stored first and 100 is then dropped as no improvement.
        for (size_t i = batch.size(); i-- > 0;) {
            const OFHighScoreBatchEntry& e = batch[i];
            const LocalWrite write = localSetHighScore(e.score, e.leaderboardId, userId, e.displayText,
                                                       e.customData, e.blob, std::nullopt, false, true);
            result = write.written;
            if (!write.shouldSubmit) batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Runs after the filter, so that only scores about to be sent hold a blob. As one blob is held
    // per leaderboard, the last entry for a leaderboard decides which it is.
    for (const OFHighScoreBatchEntry& e : batch) {
        if (e.blob && e.blob->size() <= kMaxPendingBlobBytes)
            setPendingBlob(*e.blob, e.leaderboardId, e.score);
        else
            removePendingBlob(e.leaderboardId);
    }
    if (!result) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return submitHighScoreBatch(batch, silently, success, failure, message.value_or("Submitted High Scores"));
}

core::Ref<OFRequestHandle> OFHighScoreService::sendPendingHighScores(const std::string& userId,
                                                                     const OFDelegate& success,
                                                                     const OFDelegate& failure) {
    // Returns without calling either delegate, so a caller must look at the returned handle to
    // know whether to expect a callback.
    if (!m_state.isOnline() || !isValidUser(userId) || !m_canSend) return nullptr;
    // Rows written before anyone logged in belong to this user now.
    std::vector<std::string> adopted;
    // The leaderboards must be collected before the rows change owner, because afterwards nothing
    // marks them as adopted.
    while (m_nullUserLeaderboardsQuery.execute())
        adopted.push_back(std::to_string(m_nullUserLeaderboardsQuery.getInt("leaderboard_id")));
    m_changeNullUserQuery.bind("user_id", userId);
    m_changeNullUserQuery.execute();
    // Runs after the change of owner, so the best score is picked from the user's own rows and the
    // adopted ones together. If the user has 700 and an adopted row has 500, both pending on a
    // descending board, 500 is stamped and only 700 is sent.
    for (const std::string& leaderboardId : adopted)
        if (auto best = getPreviousHighScoreLocal(leaderboardId, userId))
            keepOnlyOnePending(userId, leaderboardId, *best);

    OFHighScoreBatch batch;
    m_pendingHighScoresQuery.bind("user_id", userId);
    while (m_pendingHighScoresQuery.execute()) {
        OFHighScoreBatchEntry e;
        e.leaderboardId = std::to_string(m_pendingHighScoresQuery.getInt("leaderboard_id"));
        e.score = m_pendingHighScoresQuery.getInt64("score");
        e.displayText = m_pendingHighScoresQuery.getString("display_text");
        e.customData = m_pendingHighScoresQuery.getString("custom_data");
        const void* bytes = nullptr;
        uint32_t length = 0;
        m_pendingHighScoresQuery.getBlob("blob", bytes, length);
        // The bytes are copied at once because SQLite's column pointers are good only until the
        // statement moves on. An empty blob counts as no blob.
        if (bytes && length > 0) e.blob = std::string(static_cast<const char*>(bytes), length);
        batch.push_back(std::move(e));
    }
    if (batch.empty()) return nullptr;
    // The fromSynch flag skips the local write. Writing again would compare each row with itself:
    // an equal score without a blob is not worth sending on a board that takes no lower scores, so
    // it would be marked synchronised and dropped from the batch.
    return batchSetHighScores(std::move(batch), true, success, failure, std::nullopt, true);
}

// Leaves at most the reference score pending for this user and leaderboard. With 500, 600 and 700
// pending and 700 as the reference, 500 and 600 get the user's last sync date. If the reference
// row is itself synchronised, nothing stays pending.
void OFHighScoreService::keepOnlyOnePending(const std::string& userId, const std::string& leaderboardId,
                                            int64_t referenceScore) {
    m_makeOnlyOneSynchQuery.bind("server_sync_at", m_leaderboards.getLastSyncDateUnixForUserId(userId));
    m_makeOnlyOneSynchQuery.bind("user_id", userId);
    m_makeOnlyOneSynchQuery.bind("leaderboard_id", leaderboardId);
    m_makeOnlyOneSynchQuery.bind("score", int64Text(referenceScore));
    m_makeOnlyOneSynchQuery.execute();
}

// --- local scores --------------------------------------------------------------------------------

OFHighScoreService::LocalWrite OFHighScoreService::localSetHighScore(
    int64_t score, const std::string& leaderboardId, const std::string& userId,
    const std::optional<std::string>& displayText, const std::optional<std::string>& customData,
    const std::optional<std::string>& blob, std::optional<int64_t> serverDate, bool addToExisting,
    bool overrideExisting) {
    // The steps depend on their order: read the previous best, judge the score, write the row,
    // prune to ten, settle which row stays pending, and last pass the improvement to aggregate
    // parents.
    LocalWrite out;
    core::Ref<OFLeaderboard_Sync> board = m_leaderboards.findLeaderboardDetails(leaderboardId);
    // An aggregate's total changes only through the addToExisting call at the end of this method,
    // so a score set on it directly never overwrites the total.
    if (board && board->isAggregate && !addToExisting) return out;  // submit, nothing written
    // A leaderboard whose definition has not arrived yet (a first launch
    // offline) cannot be judged here: the score is kept pending for the
    // server to judge, never dropped.
    const bool known = board != nullptr;
    const bool descending = !known || board->descendingSortOrder;
    // Must be read before the insert, or the new score would be compared with itself and never
    // count as an improvement.
    const std::optional<int64_t> previous = previousBest(leaderboardId, userId, descending);
    const int64_t given = score;
    if (addToExisting && previous) score += *previous;

    // The comparison is strict, so an equal score does not improve. With 500 stored on a
    // descending board that takes no lower scores, 600 is submitted, 500 only if it has a blob,
    // and 400 not at all. Reading *previous in the last branch is sound because a missing previous
    // score always counts as an improvement.
    const bool improves = !previous || (descending ? score > *previous : score < *previous);
    if (!known || board->allowPostingLowerScores || improves)
        out.shouldSubmit = true;
    else
        out.shouldSubmit = score == *previous && blob.has_value();

    // Stays empty, and so is stored as NULL, only for a score worth sending that the server has
    // not confirmed. That NULL is what m_pendingHighScoresQuery looks for.
    std::optional<std::string> syncAt;
    if (serverDate)
        syncAt = std::to_string(static_cast<long long>(*serverDate));
    else if (!out.shouldSubmit)
        syncAt = nowText();  // never pending when not worth sending

    OFSqlQuery& insert = overrideExisting ? m_setHighScoreQuery : m_insertIfNewQuery;
    insert.bind("user_id", userId);
    insert.bind("leaderboard_id", leaderboardId);
    insert.bind("score", int64Text(score));
    bindOptional(insert, "display_text", displayText);
    bindOptional(insert, "custom_data", customData);
    if (blob)
        insert.bind("blob", blob->data(), blob->size());
    else
        insert.bindNull("blob");
    bindOptional(insert, "server_sync_at", syncAt);
    insert.execute();
    // This reports that the statement completed, not that the score is kept: pruning below may
    // delete the new row again if it is worse than the ten best.
    out.written = insert.lastStepResult() == 0;  // done (the query resets itself)
    if (!known) return out;                      // kept whole until the definitions can judge it

    OFSqlQuery& keep = descending ? m_keepDescendingQuery : m_keepAscendingQuery;
    keep.bind("user_id", userId);
    keep.bind("leaderboard_id", leaderboardId);
    std::optional<int64_t> keepScore, bestScore;
    if (keep.execute()) {
        // The text is tested first because SQLite reads NULL as the integer 0, which is also a
        // possible score. Without the test, an empty result would prune against 0.
        if (keep.getText("keep_score")) keepScore = keep.getInt64("keep_score");
        if (keep.getText("high_score")) bestScore = keep.getInt64("high_score");
        // Only one row is read, so the statement has not reached its end and must be reset by hand
        // before it is bound again.
        keep.resetQuery();
    }
    if (keepScore) {
        // The comparison in the delete is strict, so the row holding the threshold score survives.
        OFSqlQuery& remove = descending ? m_deleteWorseDescendingQuery : m_deleteWorseAscendingQuery;
        remove.bind("user_id", userId);
        remove.bind("leaderboard_id", leaderboardId);
        remove.bind("score", int64Text(*keepScore));
        remove.execute();
    }
    // Where lower scores are allowed, the latest score is the one left pending, even if it is
    // worse. A confirmation on such a board skips this step, so confirming one score does not
    // stamp another that still waits. On other boards the best of the stored scores is the
    // reference.
    if (!board->allowPostingLowerScores || !serverDate) {
        const int64_t reference = board->allowPostingLowerScores ? score : bestScore.value_or(score);
        keepOnlyOnePending(userId, leaderboardId, reference);
    }

    // Aggregates keep a running total of the improvements of their children.
    if (out.written && !board->isAggregate && improves) {
        // A first score counts in full, a later one by its difference: 620 after 500 adds 120, and
        // 80 after 90 on an ascending board adds -10. The total is written with the current time
        // as its server date, so it is never pending, and an aggregate parent does not pass it
        // further.
        const int64_t improvement = previous ? given - *previous : given;
        for (const auto& parent : m_leaderboards.getAggregateParents(leaderboardId))
            localSetHighScore(improvement, parent->resourceId().value_or(""), userId, std::nullopt,
                              std::nullopt, std::nullopt, std::time(nullptr), true, true);
    }
    return out;
}

// An unknown leaderboard is read as descending, the same choice localSetHighScore makes, so both
// agree on which row is best.
std::optional<int64_t> OFHighScoreService::getPreviousHighScoreLocal(const std::string& leaderboardId,
                                                                     const std::string& userId) {
    core::Ref<OFLeaderboard_Sync> board = m_leaderboards.findLeaderboardDetails(leaderboardId);
    return previousBest(leaderboardId, userId, !board || board->descendingSortOrder);
}

std::optional<int64_t> OFHighScoreService::previousBest(const std::string& leaderboardId,
                                                        const std::string& userId, bool descending) {
    OFSqlQuery& q = descending ? m_getHighScoresDescendingQuery : m_getHighScoresAscendingQuery;
    q.bind("leaderboard_id", leaderboardId);
    q.bind("user_id", userId);
    if (!q.execute()) return std::nullopt;
    const int64_t best = q.getInt64("score");
    // The query can yield ten rows and only the first is read. Without the reset, the next execute
    // would step to the second row instead of starting a new search.
    q.resetQuery();
    return best;
}

std::vector<core::Ref<OFHighScore>> OFHighScoreService::getHighScoresLocal(const std::string& leaderboardId) {
    const std::string userId = storeUserId();
    core::Ref<OFLeaderboard_Sync> board = m_leaderboards.findLeaderboardDetails(leaderboardId);
    // Shares its statements with previousBest. The loop below runs to the last row, after which
    // the query resets itself, so no reset is needed here.
    OFSqlQuery& q =
        board && !board->descendingSortOrder ? m_getHighScoresAscendingQuery : m_getHighScoresDescendingQuery;
    core::Ref<OFUser> user = m_users.getLocalUser(userId);
    std::vector<core::Ref<OFHighScore>> scores;
    q.bind("leaderboard_id", leaderboardId);
    q.bind("user_id", userId);
    while (q.execute()) scores.push_back(OFHighScore::fromLocalRow(q, user.get(), int(scores.size()) + 1));
    return scores;
}

// --- blobs ---------------------------------------------------------------------------------------

void OFHighScoreService::uploadBlobs(const OFPaginatedSeries& answer) {
    for (const auto& record : answer.objects()) {
        auto* score = dynamic_cast<OFHighScore*>(record.get());
        if (!score) continue;
        // Both leaderboard and score must match, so a blob held for one score is not attached to
        // an answer about another.
        const std::string* pending = getPendingBlob(score->leaderboardId, score->score);
        if (pending && score->blobUploadParameters) {
            // The record takes its own copy, since the held blob is removed at the end of this
            // pass while the upload is still to be answered.
            score->blob = *pending;
            uploadBlob(*score);
        } else {
            // With nothing to upload the row is confirmed right away, keeping the held blob, if
            // there is one, in the rewritten row.
            confirm(*score, pending ? std::optional<std::string>(*pending) : std::nullopt);
        }
        removePendingBlob(score->leaderboardId);
    }
}

// The score record travels with the upload as its user parameter and comes back in onBlobUploaded.
// When the upload fails nothing is confirmed, so a pending row stays pending for the next login.
void OFHighScoreService::uploadBlob(OFHighScore& score) {
    if (!score.blobUploadParameters || !score.blob) return;
    OFCloudStorageService::uploadS3Blob(
        score.blob, score.blobUploadParameters.get(), &score,
        OFDelegate(this, CORE_SELECTOR(OFHighScoreService, onBlobUploaded)),
        OFDelegate(this, CORE_SELECTOR(OFHighScoreService, onBlobUploadFailed)));
}

// A response of another type, or one without a score record, confirms nothing.
void OFHighScoreService::onBlobUploaded(core::Object* response, core::Object*) {
    auto* r = dynamic_cast<OFS3Response*>(response);
    auto* score = r ? dynamic_cast<OFHighScore*>(r->userParam.get()) : nullptr;
    if (score) confirm(*score, score->blob);
}

// Writes the row again with the current time as server date, which ends its pending state. When
// the score is already stored it does not beat the previous best, so aggregate parents are not
// raised a second time.
void OFHighScoreService::confirm(const OFHighScore& score, const std::optional<std::string>& blob) {
    const std::string userId = isValidUser(score.userId()) ? score.userId() : storeUserId();
    localSetHighScore(score.score, score.leaderboardId, userId, score.storedDisplayText, score.customData,
                      blob, std::time(nullptr), false, true);
}

// Removing first keeps at most one blob per leaderboard. The `blob` argument must not refer to a
// held entry, such as the result of getPendingBlob, because that entry is erased before the copy
// is made.
void OFHighScoreService::setPendingBlob(const std::string& blob, const std::string& leaderboardId,
                                        int64_t score) {
    removePendingBlob(leaderboardId);
    m_pendingBlobs.push_back({leaderboardId, score, blob});
}

// Erasing the first match is enough, as setPendingBlob leaves no second entry for a leaderboard. A
// leaderboard without a held blob is no error.
void OFHighScoreService::removePendingBlob(const std::string& leaderboardId) {
    auto it = std::find_if(m_pendingBlobs.begin(), m_pendingBlobs.end(),
                           [&](const PendingBlob& b) { return b.leaderboardId == leaderboardId; });
    if (it != m_pendingBlobs.end()) m_pendingBlobs.erase(it);
}

// The pointer leads into m_pendingBlobs, so it is good only until a blob is set or removed; copy
// the bytes before either.
const std::string* OFHighScoreService::getPendingBlob(const std::string& leaderboardId, int64_t score) const {
    for (const PendingBlob& b : m_pendingBlobs)
        if (b.score == score && b.leaderboardId == leaderboardId) return &b.blob;
    return nullptr;
}
