// The game's class-level calls on the score records and leaderboards:
// submitting a score, downloading its blob, the scores around the player, a
// player's picture and a leaderboard's first page, each reported to its
// record class's one delegate.
#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/services/OFRecordPicture.h"
#include "online/services/scores/OFHighScore.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/scores/OFScoreEnumerator.h"

namespace {

// Looked up anew on each call and not kept, so the callers test for null each time.
OFHighScoreService* scoreService() {
    return OFClientServices::get<OFHighScoreService>();
}

// Null is an expected answer: this service is registered only while the offline store is open. The
// callers then return null or an empty list.
OFLeaderboardService* boardService() {
    return OFClientServices::get<OFLeaderboardService>();
}

// The score records of a reply (a sectioned reply's last section).
OFHighScores scoresIn(core::Object* result) {
    // A null result, or one of another type, comes out of the cast as null, for which OFScoresOf
    // gives an empty list, so the delegate methods can take the outcome without a check.
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    return OFScoresOf(series ? OFScorePageOf(*series) : nullptr);
}

}  // namespace

// ---- OFHighScore ----

OFHighScoreDelegate::~OFHighScoreDelegate() {
    // Runs in the base destructor, so a game's delegate class is withdrawn without doing anything
    // itself, and a later report does not reach a dead object.
    OFHighScore::forgetDelegate(this);
}

void OFHighScore::setDelegate(OFHighScoreDelegate* delegate) {
    OFClassDelegateOf<OFHighScoreDelegate>().set(delegate);
}

OFHighScoreDelegate* OFHighScore::delegate() {
    return OFClassDelegateOf<OFHighScoreDelegate>().get();
}

void OFHighScore::forgetDelegate(const OFHighScoreDelegate* delegate) {
    OFClassDelegateOf<OFHighScoreDelegate>().forget(delegate);
}

void OFHighScore::submitTo(const OFLeaderboard& leaderboard) {
    // Both delegates capture this reference, so the record stays alive until they are released,
    // even if the game lets go of it, and the report hands back the same object that was
    // submitted.
    const core::Ref<OFHighScore> self = core::keepAlive(this);
    const OFDelegate success = OFClassDelegateOf<OFHighScoreDelegate>().reporting(
        [self](OFHighScoreDelegate& d, core::Object*) { d.didSubmit(*self); });
    const OFDelegate failure = OFClassDelegateOf<OFHighScoreDelegate>().reporting(
        [self](OFHighScoreDelegate& d, core::Object*) { d.didFailSubmit(*self); });
    OFHighScoreService* service = scoreService();
    // Without a service the failure delegate is invoked here, so the game hears of it in the same
    // way as of a failed request. The null argument does no harm because the lambda ignores its
    // object.
    if (!service) {
        failure.invoke(nullptr);
        return;
    }
    OFHighScoreService::ScoreDetails details;
    details.displayText = storedDisplayText;
    details.customData = customData;
    details.blob = blob;
    service->setHighScore(score, leaderboard.leaderboardId(), details, success, failure);
}

core::Ref<OFRequestHandle> OFHighScore::downloadBlob() {
    const core::Ref<OFHighScore> self = core::keepAlive(this);
    const OFDelegate success = OFClassDelegateOf<OFHighScoreDelegate>().reporting(
        [self](OFHighScoreDelegate& d, core::Object*) { d.didDownloadBlob(*self); });
    const OFDelegate failure = OFClassDelegateOf<OFHighScoreDelegate>().reporting(
        [self](OFHighScoreDelegate& d, core::Object*) { d.didFailDownloadBlob(*self); });
    OFHighScoreService* service = scoreService();
    if (!service) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return OFClassDelegateOf<OFHighScoreDelegate>().file(
        service->downloadBlobForHighScore(*this, success, failure));
}

core::Ref<OFRequestHandle> OFHighScore::getHighScoresNearCurrentUser(const OFLeaderboard& leaderboard,
                                                                     unsigned betterCount,
                                                                     unsigned worseCount) {
    // Nothing is captured, since the report concerns a page and not one record. The reply is
    // unpacked when the delegate is told, and a successful reply with no score records is still
    // reported as a success, with an empty list.
    const OFDelegate success =
        OFClassDelegateOf<OFHighScoreDelegate>().reporting([](OFHighScoreDelegate& d, core::Object* page) {
            d.didGetHighScoresNearCurrentUser(scoresIn(page));
        });
    const OFDelegate failure = OFClassDelegateOf<OFHighScoreDelegate>().reporting(
        [](OFHighScoreDelegate& d, core::Object*) { d.didFailGetHighScoresNearCurrentUser(); });
    OFHighScoreService* service = scoreService();
    if (!service) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return OFClassDelegateOf<OFHighScoreDelegate>().file(service->getHighScoresNearCurrentUser(
        leaderboard.leaderboardId(), betterCount, worseCount, success, failure));
}

// Reads the stored best scores through the local leaderboard list, without asking the server. That
// list holds just the active, visible boards valid for this version, so a score on another board
// is left out. A board without a score adds nothing: three boards of which two have a score give
// two records.
std::vector<core::Ref<OFHighScore>> OFHighScore::allHighScoresForCurrentUser() {
    std::vector<core::Ref<OFHighScore>> out;
    OFLeaderboardService* boards = boardService();
    if (!boards) return out;
    for (const auto& board : boards->getLeaderboardsLocal())
        if (board->currentUserScore) out.push_back(board->currentUserScore);
    return out;
}

// ---- OFAbridgedHighScore ----

OFAbridgedHighScoreDelegate::~OFAbridgedHighScoreDelegate() {
    OFAbridgedHighScore::forgetDelegate(this);
}

void OFAbridgedHighScore::setDelegate(OFAbridgedHighScoreDelegate* delegate) {
    OFClassDelegateOf<OFAbridgedHighScoreDelegate>().set(delegate);
}

OFAbridgedHighScoreDelegate* OFAbridgedHighScore::delegate() {
    return OFClassDelegateOf<OFAbridgedHighScoreDelegate>().get();
}

void OFAbridgedHighScore::forgetDelegate(const OFAbridgedHighScoreDelegate* delegate) {
    OFClassDelegateOf<OFAbridgedHighScoreDelegate>().forget(delegate);
}

core::Ref<OFRequestHandle> OFAbridgedHighScore::getProfilePicture() {
    using D = OFAbridgedHighScoreDelegate;
    // The shared helper does the fetching and reporting; this record supplies its own download
    // member and the two delegate methods to call. An absent URL is handed on as an empty string.
    return OFRecordPicture::reportTo(*this, &OFAbridgedHighScore::m_pictureDownload,
                                     userProfilePictureUrl.value_or(""), &D::didGetProfilePicture,
                                     &D::didFailGetProfilePicture);
}

// ---- OFLeaderboard ----

OFLeaderboardDelegate::~OFLeaderboardDelegate() {
    OFLeaderboard::forgetDelegate(this);
}

void OFLeaderboard::setDelegate(OFLeaderboardDelegate* delegate) {
    OFClassDelegateOf<OFLeaderboardDelegate>().set(delegate);
}

OFLeaderboardDelegate* OFLeaderboard::delegate() {
    return OFClassDelegateOf<OFLeaderboardDelegate>().get();
}

void OFLeaderboard::forgetDelegate(const OFLeaderboardDelegate* delegate) {
    OFClassDelegateOf<OFLeaderboardDelegate>().forget(delegate);
}

core::Ref<OFLeaderboard> OFLeaderboard::leaderboard(const std::string& leaderboardId) {
    OFLeaderboardService* boards = boardService();
    // Null stands for two cases: no service, or a definition that is not stored.
    return boards ? boards->getLeaderboard(leaderboardId) : nullptr;
}

std::vector<core::Ref<OFLeaderboard>> OFLeaderboard::leaderboards() {
    OFLeaderboardService* boards = boardService();
    return boards ? boards->getLeaderboardsLocal() : std::vector<core::Ref<OFLeaderboard>>{};
}

core::Ref<OFHighScore> OFLeaderboard::highScoreForCurrentUser() const {
    OFHighScoreService* scores = scoreService();
    if (!scores) return nullptr;
    // The reference must stay in scope during the call below, as the service gets the bare
    // pointer. With no local player the answer is null, as it is with no service.
    core::Ref<OFUser> player = scores->localPlayer();
    return player ? scores->getHighScoreForUser(player.get(), leaderboardId()) : nullptr;
}

std::vector<core::Ref<OFHighScore>> OFLeaderboard::locallySubmittedScores() const {
    OFHighScoreService* service = scoreService();
    return service ? service->getHighScoresLocal(leaderboardId()) : std::vector<core::Ref<OFHighScore>>{};
}

// A submission without a report: the delegates passed are empty, so the outcome is not told to the
// game from here, and with no service the call does nothing. Unlike OFHighScore::submitTo, it does
// not pass on the blob.
void OFLeaderboard::submitScore(const OFHighScore& score) const {
    OFHighScoreService* service = scoreService();
    if (!service) return;
    OFHighScoreService::ScoreDetails details;
    details.displayText = score.storedDisplayText;
    details.customData = score.customData;
    service->setHighScore(score.score, leaderboardId(), details, OFDelegate(), OFDelegate());
}

core::Ref<OFRequestHandle> OFLeaderboard::downloadHighScoresWithFilter(int newFilter) {
    filter = newFilter;
    const core::Ref<OFLeaderboard> self = core::keepAlive(this);
    const OFDelegate success = OFClassDelegateOf<OFLeaderboardDelegate>().reporting(
        [self](OFLeaderboardDelegate& d, core::Object* page) {
            d.didDownloadHighScores(scoresIn(page), *self);
        });
    const OFDelegate failure = OFClassDelegateOf<OFLeaderboardDelegate>().reporting(
        [self](OFLeaderboardDelegate& d, core::Object*) { d.didFailDownloadHighScores(*self); });
    OFHighScoreService* service = scoreService();
    if (!service) {
        failure.invoke(nullptr);
        return nullptr;
    }
    // Asks for the first page only: of 60 scores the reply is meant to bring 25, and further pages
    // need an OFScoreEnumerator. A filter other than kFriendsOnly leaves friendsOnly false.
    OFHighScoreService::PageQuery query;
    query.page = 1;
    query.pageSize = 25;
    query.friendsOnly = filter == kFriendsOnly;
    query.silently = true;
    return OFClassDelegateOf<OFLeaderboardDelegate>().file(
        service->getPage(leaderboardId(), query, success, failure));
}
