#pragma once
// The road a finished run's score travels. setHighScore writes the score
// into the offline store (keeping the ten best per player and leaderboard),
// judges it by the leaderboard's rules and, when it is worth sending and the
// client is online, queues it: every score queued within kBatchDelaySeconds
// of the previous one goes out in one POST of
// "client_applications/@me/high_scores.xml". Scores kept offline or deferred
// stay pending (server_sync_at NULL) and go out with sendPendingHighScores
// after the next login. The server's answer confirms the rows; a score whose
// answer carries blob upload parameters has its blob (at most
// kMaxPendingBlobBytes) posted to the blob host first and is confirmed when
// that upload succeeds.
//
// The notice of a new high score (unless silent; category and type 4, the
// picture kHighScoreNoticeImage): a queued score's "New high score!" is the
// default notice, shown once the post succeeds (nothing is claimed when it
// fails); a score kept offline says "New high score! Saving locally." at
// once, and one whose local write failed says so (kNotSavedText, failure).
//
// The caller's callbacks report the local write at once (success when the
// row was written; failure for an aggregate leaderboard or a failed write);
// the server's answer only updates the store. A score for a leaderboard
// whose definition is not stored yet is written pending as it is, unjudged
// and unpruned, and sent like any other.
//
// Local write rules: a leaderboard that allows lower scores takes every
// score; otherwise a score is submitted only when it beats the best stored
// one (descending: higher, ascending: lower), an equal score only with a
// blob; a score not worth sending is stored as already synchronised. At most
// one pending row per player and leaderboard survives a write on a
// leaderboard that does not allow lower scores. Aggregate parents add the
// improvement as a running total (only a real improvement is added).
//
// Statements are prepared on the offline database after the schema is set up
// and finalised with the service; every value is bound by name. Main
// thread; the batch timer runs on the main loop. The database, the client
// state and the leaderboard service outlive the service.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/client/net/OFService.h"
#include "online/kernel/storage/OFSqlQuery.h"
#include "online/services/scores/OFHighScore.h"
#include "platform/core/Timer.h"

class OFClientContext;
class OFLeaderboardService;
class OFOfflineDatabase;
class OFUserService;

// One score of a batch post.
struct OFHighScoreBatchEntry {
    std::string leaderboardId;
    std::optional<std::string> displayText;
    std::optional<std::string> customData;
    std::optional<std::string> blob;
    std::optional<uint32_t> gameCenterSeconds;
    int64_t score = 0;

    // "leaderboard_id", "score", "display_text"?, "custom_data"?, "has_blob",
    // "gamecenter_timestamp"? into the writer's current scope.
    void serialize(OFHttpNestedQueryStringWriter& writer) const;
};
using OFHighScoreBatch = std::vector<OFHighScoreBatchEntry>;

class OFHighScoreService : public OFService {
public:
    // Registered by the offline store while it is open (the store makes it
    // with its database).
    static constexpr std::string_view kServiceName = "OFHighScoreService";
    static constexpr size_t kMaxPendingBlobBytes = 51200;
    static constexpr double kBatchDelaySeconds = 0.05;
    static constexpr int kScoresKept = 10;
    static constexpr const char* kPostPath = "client_applications/@me/high_scores.xml";
    static constexpr const char* kNewHighScoreText = "New high score!";
    static constexpr const char* kSavedLocallyText = "New high score! Saving locally.";
    static constexpr const char* kNotSavedText = "New high score! It could not be saved.";
    static constexpr const char* kHighScoreNoticeImage = "HighScoreNotificationIcon.png";

    static core::Ref<OFHighScoreService> make(OFOfflineDatabase& db, OFClientContext& state,
                                              OFLeaderboardService& leaderboards, OFUserService& users);
    // Lets the service send (without it, nothing is queued or posted).
    void attach(OFProvider& provider, OFClientFront& front);
    void prepareStatements();
    // Stops the batch timer and forgets queued scores (their rows stay
    // pending); the store calls it before it closes.
    void shutdown();

    struct ScoreDetails {
        std::optional<std::string> displayText;
        std::optional<std::string> customData;
        std::optional<std::string> blob;
        bool silently = false;
        bool deferred = false;
    };
    void setHighScore(int64_t score, const std::string& leaderboardId, const ScoreDetails& details,
                      const OFDelegate& success, const OFDelegate& failure);
    void setHighScore(int64_t score, const std::string& leaderboardId, const OFDelegate& success,
                      const OFDelegate& failure) {
        setHighScore(score, leaderboardId, ScoreDetails{}, success, failure);
    }

    // Writes the batch locally (unless fromSynch), drops what the rules
    // reject and posts the rest; null (failure invoked) when nothing is left.
    core::Ref<OFRequestHandle> batchSetHighScores(OFHighScoreBatch batch, bool silently,
                                                  const OFDelegate& success, const OFDelegate& failure,
                                                  const std::optional<std::string>& message, bool fromSynch);
    // Posts a batch unchanged through the submission object.
    core::Ref<OFRequestHandle> submitHighScoreBatch(const OFHighScoreBatch& batch, bool silently,
                                                    const OFDelegate& success, const OFDelegate& failure,
                                                    const std::optional<std::string>& message);
    // The post itself: entries without a leaderboard id are dropped; an empty
    // batch invokes failure and answers null.
    core::Ref<OFRequestHandle> postBatch(OFHighScoreBatch batch, const std::string& message, bool silently,
                                         const OFDelegate& success, const OFDelegate& failure);
    // Shows `text` at once as a successful submission notice (category 4,
    // type 4).
    void showSubmissionNotice(const std::string& text);
    // Logs, at the first submission of this service (of this run of the
    // store), that scores go to the online service only.
    void noteGameCenterUnavailable();
    // The upload after login: rows of no user adopted by `userId`, then every
    // pending row of the user in one post. Null (no call-back) when offline,
    // for an invalid user, or with nothing pending. Always silent.
    core::Ref<OFRequestHandle> sendPendingHighScores(const std::string& userId, const OFDelegate& success,
                                                     const OFDelegate& failure);

    struct LocalWrite {
        bool written = false;      // the row statement completed
        bool shouldSubmit = true;  // worth sending by the rules
    };
    LocalWrite localSetHighScore(int64_t score, const std::string& leaderboardId, const std::string& userId,
                                 const std::optional<std::string>& displayText,
                                 const std::optional<std::string>& customData,
                                 const std::optional<std::string>& blob, std::optional<int64_t> serverDate,
                                 bool addToExisting, bool overrideExisting);
    // The user's best stored score on the leaderboard, in its direction.
    std::optional<int64_t> getPreviousHighScoreLocal(const std::string& leaderboardId,
                                                     const std::string& userId);
    // The local player's best scores (at most ten), ranked 1, 2, 3 ...
    std::vector<core::Ref<OFHighScore>> getHighScoresLocal(const std::string& leaderboardId);

    // --- reading (OFHighScoreReading.cpp); GETs of kPostPath unless named ---
    struct PageQuery {
        int page = 1;
        int pageSize = 25;
        std::string comparedToUserId;  // "" for none
        bool friendsOnly = false;
        bool silently = false;
        unsigned timeScope = 0;  // 0: no "interval"
    };
    core::Ref<OFRequestHandle> getPage(const std::string& leaderboardId, const PageQuery& query,
                                       const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getPageWithLoggedInUser(const std::string& leaderboardId, int pageSize,
                                                       bool silently, const OFDelegate& success,
                                                       const OFDelegate& failure);
    core::Ref<OFRequestHandle> getHighScoresNearCurrentUser(const std::string& leaderboardId,
                                                            unsigned betterCount, unsigned worseCount,
                                                            const OFDelegate& success,
                                                            const OFDelegate& failure);
    struct Location {
        double latitude = 0;
        double longitude = 0;
    };
    core::Ref<OFRequestHandle> getHighScoresFromLocation(const std::optional<Location>& origin, int radius,
                                                         int pageIndex, const std::string& leaderboardId,
                                                         const std::optional<std::string>& userMapMode,
                                                         const OFDelegate& success,
                                                         const OFDelegate& failure);
    core::Ref<OFRequestHandle> getAllHighScoresForLoggedInUser(const OFDelegate& success,
                                                               const OFDelegate& failure,
                                                               const std::optional<std::string>& message);
    // GET "leaderboards/<id>/high_scores/range/<start>/<delta>/<page>/<size>.xml".
    core::Ref<OFRequestHandle> getDistributedHighScoresAtPage(int page, int pageSize, int scoreDelta,
                                                              int startScore,
                                                              const std::string& leaderboardId,
                                                              const OFDelegate& success,
                                                              const OFDelegate& failure);
    // The user's best stored score as a record of rank 1, or null.
    core::Ref<OFHighScore> getHighScoreForUser(OFUser* user, const std::string& leaderboardId);
    // A score's blob: held bytes answer at once (success with the record); a
    // record without one fails at once; otherwise its blob URL is fetched
    // from the blob host into the record. A 404 also tells the server the
    // blob is missing (reportMissingBlob). Null when nothing was sent.
    core::Ref<OFRequestHandle> downloadBlobForHighScore(OFHighScore& score, const OFDelegate& success,
                                                        const OFDelegate& failure);
    // POST "high_scores/<id>/invalidate_blob.xml" (the id escaped).
    core::Ref<OFRequestHandle> reportMissingBlob(const OFHighScore& score);
    // The local player's id in the store ("0" before any login).
    std::string localPlayerId() { return storeUserId(); }
    // The saved local player (null when none).
    core::Ref<OFUser> localPlayer();

    // The server's answer to a post: blobs uploaded, rows confirmed.
    void uploadBlobs(const OFPaginatedSeries& answer);
    void dispatchPendingScores();

    void setPendingBlob(const std::string& blob, const std::string& leaderboardId, int64_t score);
    void removePendingBlob(const std::string& leaderboardId);
    const std::string* getPendingBlob(const std::string& leaderboardId, int64_t score) const;
    size_t queuedScoreCount() const { return m_pendingScores.size(); }

protected:
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    void showNewHighScoreNotice(bool queued, bool written);
    struct PendingBlob {
        std::string leaderboardId;
        int64_t score = 0;
        std::string blob;
    };
    OFHighScoreService(OFOfflineDatabase& db, OFClientContext& state, OFLeaderboardService& leaderboards,
                       OFUserService& users);
    void uploadBlob(OFHighScore& score);
    void onBlobUploaded(core::Object* response, core::Object*);
    void onBlobUploadFailed(core::Object*, core::Object*) {}
    void onBlobDownloaded(core::Object* response, core::Object* callbacks);
    void onBlobDownloadFailed(core::Object* response, core::Object* callbacks);
    void confirm(const OFHighScore& score, const std::optional<std::string>& blob);
    std::optional<int64_t> previousBest(const std::string& leaderboardId, const std::string& userId,
                                        bool descending);
    void keepOnlyOnePending(const std::string& userId, const std::string& leaderboardId,
                            int64_t referenceScore);
    std::string storeUserId();

    OFOfflineDatabase& m_db;
    OFClientContext& m_state;
    OFLeaderboardService& m_leaderboards;
    OFUserService& m_users;
    bool m_canSend = false;
    bool m_saidGameCenterUnavailable = false;
    std::vector<PendingBlob> m_pendingBlobs;
    OFHighScoreBatch m_pendingScores;
    core::Ref<core::Timer> m_batchTimer;

    OFSqlQuery m_setHighScoreQuery;
    OFSqlQuery m_insertIfNewQuery;
    OFSqlQuery m_pendingHighScoresQuery;
    OFSqlQuery m_keepDescendingQuery;
    OFSqlQuery m_keepAscendingQuery;
    OFSqlQuery m_deleteWorseDescendingQuery;
    OFSqlQuery m_deleteWorseAscendingQuery;
    OFSqlQuery m_makeOnlyOneSynchQuery;
    OFSqlQuery m_changeNullUserQuery;
    OFSqlQuery m_nullUserLeaderboardsQuery;
    OFSqlQuery m_getHighScoresDescendingQuery;
    OFSqlQuery m_getHighScoresAscendingQuery;
};
