// The reading half of OFHighScoreService: pages of a leaderboard from the
// server and the player's best from the store.
#include "online/client/net/OFNotificationData.h"
#include "online/client/net/OFServiceCallbacks.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/kernel/serializer/OFStringUtility.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/users/OFUserService.h"

namespace {

OFPointer<OFHttpNestedQueryStringWriter> writerFor(const std::string& leaderboardId) {
    OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
    writer->addAsciiParameter("leaderboard_id", leaderboardId);
    return writer;
}

void addNumber(OFHttpNestedQueryStringWriter& writer, const char* name, long long value) {
    writer.addAsciiParameter(name, std::to_string(value));
}

// Sends a true boolean; a flag that is off is expressed by not calling this, so the parameter is
// then absent.
void addFlag(OFHttpNestedQueryStringWriter& writer, const char* name) {
    bool yes = true;
    writer.io(name, yes);
}

void addDouble(OFHttpNestedQueryStringWriter& writer, const char* name, double value) {
    writer.io(name, value);
}

constexpr const char* kDownloadedText = "Downloaded High Scores";

// A page asked for from a dashboard page: a foreground notice.
core::Ref<OFNotificationData> pageNotice() {
    return OFNotificationData::foreGroundDataWithText(kDownloadedText);
}

}  // namespace

// Optional filters are left out of the query rather than sent empty. With page 2, page size 25,
// time scope 7 and friends only, the query holds leaderboard_id, page=2, page_size=25, interval=7,
// friends_leaderboard, follower_id=me and uses_gc=0.
core::Ref<OFRequestHandle> OFHighScoreService::getPage(const std::string& leaderboardId,
                                                       const PageQuery& query, const OFDelegate& success,
                                                       const OFDelegate& failure) {
    auto writer = writerFor(leaderboardId);
    addNumber(*writer, "page", query.page);
    addNumber(*writer, "page_size", query.pageSize);
    if (query.timeScope != 0) addNumber(*writer, "interval", query.timeScope);
    if (query.friendsOnly) {
        addFlag(*writer, "friends_leaderboard");
        writer->addAsciiParameter("follower_id", "me");
    }
    if (!query.comparedToUserId.empty())
        writer->addAsciiParameter("compared_user_id", query.comparedToUserId);
    writer->addAsciiParameter("uses_gc", "0");  // no game centre on this system
    // The temporary notice lives until the end of this full expression, so the raw pointer from
    // get() stays valid during the call.
    return getAction(kPostPath, writer.get(), success, failure, query.silently ? 0 : 2, pageNotice().get());
}

// Asks by player instead of by number: near_user_id is "me" and no page parameter is sent, so the
// choice of page is left to the server.
core::Ref<OFRequestHandle> OFHighScoreService::getPageWithLoggedInUser(const std::string& leaderboardId,
                                                                       int pageSize, bool silently,
                                                                       const OFDelegate& success,
                                                                       const OFDelegate& failure) {
    auto writer = writerFor(leaderboardId);
    writer->addAsciiParameter("near_user_id", "me");
    addNumber(*writer, "page_size", pageSize);
    return getAction(kPostPath, writer.get(), success, failure, silently ? 0 : 2, pageNotice().get());
}

// Sends separate counts for the two sides of the player: 3 better and 2 worse go out as
// better_count=3 and worse_count=2. No notice is passed.
core::Ref<OFRequestHandle> OFHighScoreService::getHighScoresNearCurrentUser(const std::string& leaderboardId,
                                                                            unsigned betterCount,
                                                                            unsigned worseCount,
                                                                            const OFDelegate& success,
                                                                            const OFDelegate& failure) {
    auto writer = writerFor(leaderboardId);
    writer->addAsciiParameter("near_user_id", "me");
    addNumber(*writer, "better_count", betterCount);
    addNumber(*writer, "worse_count", worseCount);
    return getAction(kPostPath, writer.get(), success, failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFHighScoreService::getHighScoresFromLocation(
    const std::optional<Location>& origin, int radius, int pageIndex, const std::string& leaderboardId,
    const std::optional<std::string>& userMapMode, const OFDelegate& success, const OFDelegate& failure) {
    OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
    addFlag(*writer, "geolocation");
    addNumber(*writer, "page", pageIndex);
    writer->addAsciiParameter("leaderboard_id", leaderboardId);
    if (radius != 0) addNumber(*writer, "radius", radius);
    // The test is for presence, not value, so a latitude or longitude of 0 is still sent, and the
    // two go out together or not at all.
    if (origin) {
        addDouble(*writer, "lat", origin->latitude);
        addDouble(*writer, "lng", origin->longitude);
    }
    if (userMapMode) writer->addAsciiParameter("map_me", *userMapMode);
    return getAction(kPostPath, writer.get(), success, failure, 2, nullptr);
}

// No leaderboard id goes out; across_leaderboards and user_id "me" select the scores instead. A
// given message replaces the default notice text.
core::Ref<OFRequestHandle> OFHighScoreService::getAllHighScoresForLoggedInUser(
    const OFDelegate& success, const OFDelegate& failure, const std::optional<std::string>& message) {
    OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
    addFlag(*writer, "across_leaderboards");
    writer->addAsciiParameter("user_id", "me");
    return getAction(
        kPostPath, writer.get(), success, failure, 2,
        OFNotificationData::dataWithTextCategoryAndType(message.value_or(kDownloadedText), 4, 2).get());
}

// The numbers are all plain ints and the path order differs from the parameter order, so a swap
// would still compile. Leaderboard 12, start 1000, delta 50, page 1 and size 25 give
// leaderboards/12/high_scores/range/1000/50/1/25.xml.
core::Ref<OFRequestHandle> OFHighScoreService::getDistributedHighScoresAtPage(
    int page, int pageSize, int scoreDelta, int startScore, const std::string& leaderboardId,
    const OFDelegate& success, const OFDelegate& failure) {
    // The id is a path segment: escaped, so it cannot change the target.
    const std::string path = "leaderboards/" + OFStringUtility::convertToValidParameter(leaderboardId) +
                             "/high_scores/range/" + std::to_string(startScore) + "/" +
                             std::to_string(scoreDelta) + "/" + std::to_string(page) + "/" +
                             std::to_string(pageSize) + ".xml";
    return getAction(path, nullptr, success, failure, 0, nullptr);
}

core::Ref<OFHighScore> OFHighScoreService::getHighScoreForUser(OFUser* user,
                                                               const std::string& leaderboardId) {
    if (!user) return nullptr;
    core::Ref<OFLeaderboard_Sync> board = m_leaderboards.findLeaderboardDetails(leaderboardId);
    // Ascending is chosen only for a known board whose descendingSortOrder is false; an unknown
    // board falls to the descending query.
    OFSqlQuery& q =
        board && !board->descendingSortOrder ? m_getHighScoresAscendingQuery : m_getHighScoresDescendingQuery;
    q.bind("leaderboard_id", leaderboardId);
    q.bind("user_id", user->userId());
    if (!q.execute()) return nullptr;
    // The row has to be read before resetQuery() gives it up. Rank is the fixed value 1, not a
    // position worked out among other players.
    core::Ref<OFHighScore> best = OFHighScore::fromLocalRow(q, user, 1);
    q.resetQuery();
    return best;
}

// The first two outcomes call the delegate before this returns and give a null handle, so a caller
// must be ready for an answer during the call.
core::Ref<OFRequestHandle> OFHighScoreService::downloadBlobForHighScore(OFHighScore& score,
                                                                        const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    if (!score.hasBlob()) {
        failure.invoke(nullptr);
        return nullptr;
    }
    if (score.blob) {
        success.invoke(&score);
        return nullptr;
    }
    // Reaching this point means blobUrl is non-empty, as hasBlob() held without stored bytes. The
    // score travels as the user parameter and is read back from the response; both handlers get
    // the same pair of caller delegates and pick one.
    return OFCloudStorageService::downloadS3Blob(
        score.blobUrl, &score,
        OFDelegate(this, CORE_SELECTOR(OFHighScoreService, onBlobDownloaded),
                   OFServiceCallbacks::with(success, failure).get()),
        OFDelegate(this, CORE_SELECTOR(OFHighScoreService, onBlobDownloadFailed),
                   OFServiceCallbacks::with(success, failure).get()));
}

void OFHighScoreService::onBlobDownloaded(core::Object* response, core::Object* callbacks) {
    auto* r = dynamic_cast<OFS3Response*>(response);
    auto* next = dynamic_cast<OFServiceCallbacks*>(callbacks);
    auto* score = r ? dynamic_cast<OFHighScore*>(r->userParam.get()) : nullptr;
    if (!next || !score) return;
    // Stored before success runs, so the receiver finds the bytes in the record, and a later
    // download request for it is answered from them.
    score->blob = r->data;
    next->success.invoke(score);
}

void OFHighScoreService::onBlobDownloadFailed(core::Object* response, core::Object* callbacks) {
    auto* r = dynamic_cast<OFS3Response*>(response);
    auto* next = dynamic_cast<OFServiceCallbacks*>(callbacks);
    // Only a 404 leads to a missing-blob report; a 500, or an object that is no OFS3Response,
    // sends none. The caller's failure delegate runs either way.
    if (r && r->statusCode == 404)
        if (auto* score = dynamic_cast<OFHighScore*>(r->userParam.get())) reportMissingBlob(*score);
    if (next) next->failure.invoke(nullptr);
}

// Nothing is sent for a score without a resource id. The empty delegates mean no caller hears the
// answer; id 42 posts to high_scores/42/invalidate_blob.xml.
core::Ref<OFRequestHandle> OFHighScoreService::reportMissingBlob(const OFHighScore& score) {
    if (!score.resourceId()) return nullptr;
    return postAction("high_scores/" + OFStringUtility::convertToValidParameter(*score.resourceId()) +
                          "/invalidate_blob.xml",
                      nullptr, OFDelegate(), OFDelegate(), 0, nullptr);
}
