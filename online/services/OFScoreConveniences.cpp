// The game's class-level calls on the score records and leaderboards:
// submitting a score, downloading its blob, the scores around the player, a
// player's picture and a leaderboard's first page, each reported to its
// record class's one delegate.
#include "online/client/OFImageCache.h"
#include "online/client/OFPaginatedSeries.h"
#include "online/kernel/OFClassDelegate.h"
#include "online/kernel/OFS3Response.h"
#include "online/services/OFHighScore.h"
#include "online/services/OFLeaderboardRecords.h"
#include "online/services/OFOfflineService.h"
#include "online/services/OFScoreEnumerator.h"
#include "platform/core/Log.h"

namespace {

// Null until a shared offline store exists, so each caller checks it: calls with a report invoke
// their failure delegate, the others return empty or do nothing.
OFHighScoreService* scoreService() {
    OFOfflineService* store = OFOfflineService::sharedInstance();
    return store ? &store->highScores() : nullptr;
}

// The score records of a reply (a sectioned reply's last section).
OFHighScores scoresIn(core::Object* result) {
    // A null result or one that is no series fails the cast, and OFScoresOf then gets a null page.
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    return OFScoresOf(series ? OFScorePageOf(*series) : nullptr);
}

// The cache's cost of a picture: its pixels' bytes.
size_t pictureCost(const ui::Image& picture) {
    // Counts four bytes for each pixel: 64 by 64 costs 16384. Both sides are widened to size_t
    // before the multiplication, so a large picture does not overflow int. A picture without
    // pixels costs 0.
    const gfx::Image* pixels = picture.pixels();
    return pixels ? size_t(pixels->width()) * size_t(pixels->height()) * 4 : 0;
}

// Receives a record's picture download: decodes and caches the bytes, then
// hands the picture (or nothing) to the class-wide report. Holds the record
// weakly: the record holds the download, and its end cancels it.
class PictureReceiver : public core::Object, public OFCallbackable {
public:
    PictureReceiver(OFAbridgedHighScore& record, std::string url, OFDelegate got, OFDelegate failed)
        : m_record(&record), m_url(std::move(url)), m_got(std::move(got)), m_failed(std::move(failed)) {}
    // Takes call-backs at any time; whether the record still lives is checked later, when it is
    // used.
    bool canReceiveCallbacksNow() override { return true; }

    // Decodes on the calling thread, then stores, ends the download and reports, in that order. A
    // result that is no data object and bytes that do not decode both leave the picture null and
    // take the failure path.
    void downloaded(core::Object* result, core::Object*) {
        auto* data = dynamic_cast<OFDataObject*>(result);
        core::Ref<ui::Image> picture =
            data ? ui::Image::fromData(data->bytes.data(), data->bytes.size()) : nullptr;
        if (!picture) {
            core::log("OFAbridgedHighScore: %s is not a picture", m_url.c_str());
            failed(nullptr, nullptr);
            return;
        }
        // Stored even if the record has gone meanwhile, so a later request for the same URL can
        // find the picture. Without a cache the picture is still reported.
        if (OFImageCache* cache = OFImageCache::sharedInstance())
            cache->store(picture.get(), m_url, pictureCost(*picture));
        // The download ends before the report, so a delegate that asks for the picture again from
        // its call-back does not find the finished download still held.
        end();
        m_got.invoke(picture.get());
    }
    // Serves both a failed download and bytes that are no picture; downloaded calls it directly
    // with nulls, since the arguments are not read.
    void failed(core::Object*, core::Object*) {
        end();
        m_failed.invoke(nullptr);
    }

private:
    // The observer is released once the download has answered.
    void end() {
        // With the record gone there is nothing left to end, as its download went with it.
        if (core::Ref<OFAbridgedHighScore> record = m_record.lock()) record->endPictureDownload();
    }
    core::Weak<OFAbridgedHighScore> m_record;
    std::string m_url;
    OFDelegate m_got;
    OFDelegate m_failed;
};

}  // namespace

// ---- OFHighScore ----

OFHighScoreDelegate::~OFHighScoreDelegate() {
    // A delegate withdraws itself as it is destroyed, so that no later report reaches a dead
    // object.
    OFHighScore::forgetDelegate(this);
}

// One delegate serves the whole class, not one record. A report made for the delegate set at the
// time of a request is dropped if another has been set when the answer comes.
void OFHighScore::setDelegate(OFHighScoreDelegate* delegate) {
    OFClassDelegateOf<OFHighScoreDelegate>().set(delegate);
}

OFHighScoreDelegate* OFHighScore::delegate() {
    return OFClassDelegateOf<OFHighScoreDelegate>().get();
}

void OFHighScore::forgetDelegate(const OFHighScoreDelegate* delegate) {
    OFClassDelegateOf<OFHighScoreDelegate>().forget(delegate);
}

// The reports hold a strong reference, so the record lives until the submission is answered even
// if the game lets go of it. Success and failure both pass this same record to the delegate.
void OFHighScore::submitTo(const OFLeaderboard& leaderboard) {
    const core::Ref<OFHighScore> self = core::keepAlive(this);
    const OFDelegate success = OFClassDelegateOf<OFHighScoreDelegate>().reporting(
        [self](OFHighScoreDelegate& d, core::Object*) { d.didSubmit(*self); });
    const OFDelegate failure = OFClassDelegateOf<OFHighScoreDelegate>().reporting(
        [self](OFHighScoreDelegate& d, core::Object*) { d.didFailSubmit(*self); });
    OFHighScoreService* service = scoreService();
    // Both delegates are made before this check so that a missing store can be reported too. In
    // that case the failure arrives before the call returns.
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

// Holds the record strongly until the answer, as submitTo does. A null handle without a store
// means the failure has already been reported.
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
    // Filing puts the handle under the delegate's class rather than under this record, and passes
    // it back to the caller.
    return OFClassDelegateOf<OFHighScoreDelegate>().file(
        service->downloadBlobForHighScore(*this, success, failure));
}

// Belongs to no single record, so the reports capture nothing and the delegate learns only the
// scores, not the leaderboard. The two counts go to the service unchanged.
core::Ref<OFRequestHandle> OFHighScore::getHighScoresNearCurrentUser(const OFLeaderboard& leaderboard,
                                                                     unsigned betterCount,
                                                                     unsigned worseCount) {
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

// Reads the local leaderboards without any request. Boards without a score for the player are
// skipped, so five boards with two scores give two records, in board order. The records are shared
// with their boards, not copied.
std::vector<core::Ref<OFHighScore>> OFHighScore::allHighScoresForCurrentUser() {
    std::vector<core::Ref<OFHighScore>> out;
    OFOfflineService* store = OFOfflineService::sharedInstance();
    if (!store) return out;
    for (const auto& board : store->leaderboards().getLeaderboardsLocal())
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
    // Weak, unlike in the score calls: the record holds its own download, and a strong reference
    // would keep the record alive, so that its end could no longer cancel it.
    const core::Weak<OFAbridgedHighScore> weak(this);
    const OFDelegate got = OFClassDelegateOf<OFAbridgedHighScoreDelegate>().reporting(
        [weak](OFAbridgedHighScoreDelegate& d, core::Object* picture) {
            // The delegate is called only when the record still lives and the object is a picture;
            // otherwise the answer is dropped silently.
            auto* image = dynamic_cast<ui::Image*>(picture);
            if (core::Ref<OFAbridgedHighScore> self = weak.lock(); self && image)
                d.didGetProfilePicture(*image, *self);
        });
    const OFDelegate failed = OFClassDelegateOf<OFAbridgedHighScoreDelegate>().reporting(
        [weak](OFAbridgedHighScoreDelegate& d, core::Object*) {
            if (core::Ref<OFAbridgedHighScore> self = weak.lock()) d.didFailGetProfilePicture(*self);
        });
    const std::string url = userProfilePictureUrl.value_or("");
    core::Ref<PictureReceiver> receiver(new PictureReceiver(*this, url, got, failed));
    // Filled by the call below when the cache already has something under the URL. The receiver is
    // then not needed, and the result is reported directly.
    core::Ref<core::Object> cached;
    core::Ref<OFRequestHandle> handle = OFImageDownload::getImageFromUrl(
        url, cached, m_pictureDownload,
        OFDelegate(receiver.get(), CORE_SELECTOR(PictureReceiver, downloaded)),
        OFDelegate(receiver.get(), CORE_SELECTOR(PictureReceiver, failed)));
    // Reported before this returns, and the null handle means that nothing is pending, not that
    // the call failed.
    if (cached) {
        if (auto* image = dynamic_cast<ui::Image*>(cached.get()))
            got.invoke(image);
        else
            failed.invoke(nullptr);  // something else is cached under that URL
        return nullptr;
    }
    return OFClassDelegateOf<OFAbridgedHighScoreDelegate>().file(handle);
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

// Looks in the local store only; null without a store.
core::Ref<OFLeaderboard> OFLeaderboard::leaderboard(const std::string& leaderboardId) {
    OFOfflineService* store = OFOfflineService::sharedInstance();
    return store ? store->leaderboards().getLeaderboard(leaderboardId) : nullptr;
}

std::vector<core::Ref<OFLeaderboard>> OFLeaderboard::leaderboards() {
    OFOfflineService* store = OFOfflineService::sharedInstance();
    return store ? store->leaderboards().getLeaderboardsLocal() : std::vector<core::Ref<OFLeaderboard>>{};
}

// Null in three cases: no store, no local player, or no score found for him on this board. The
// player is asked for on each call, so a change of player shows at once.
core::Ref<OFHighScore> OFLeaderboard::highScoreForCurrentUser() const {
    OFOfflineService* store = OFOfflineService::sharedInstance();
    if (!store) return nullptr;
    OFHighScoreService& scores = store->highScores();
    core::Ref<OFUser> player = scores.localPlayer();
    return player ? scores.getHighScoreForUser(player.get(), leaderboardId()) : nullptr;
}

// Asks for this board's scores in the local store, without narrowing them to one player here.
// Empty without a store.
std::vector<core::Ref<OFHighScore>> OFLeaderboard::locallySubmittedScores() const {
    OFHighScoreService* service = scoreService();
    return service ? service->getHighScoresLocal(leaderboardId()) : std::vector<core::Ref<OFHighScore>>{};
}

// Submits without reporting: both delegates are empty, and without a store the call does nothing.
// A caller that needs to know the outcome uses OFHighScore::submitTo.
void OFLeaderboard::submitScore(const OFHighScore& score) const {
    OFHighScoreService* service = scoreService();
    if (!service) return;
    OFHighScoreService::ScoreDetails details;
    details.displayText = score.storedDisplayText;
    details.customData = score.customData;
    service->setHighScore(score.score, leaderboardId(), details, OFDelegate(), OFDelegate());
}

core::Ref<OFRequestHandle> OFLeaderboard::downloadHighScoresWithFilter(int newFilter) {
    // Set before the query is built, which reads it back below. The new filter stays on the
    // leaderboard even if the download fails.
    filter = newFilter;
    // Keeps the leaderboard alive until the page or the failure has been reported with it.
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
    OFHighScoreService::PageQuery query;
    // Asks for the first page only, at most 25 scores; this call has no way to ask for later ones.
    query.page = 1;
    query.pageSize = 25;
    // Only kFriendsOnly narrows the page to friends; any other filter value asks for it
    // unrestricted.
    query.friendsOnly = filter == kFriendsOnly;
    query.silently = true;
    return OFClassDelegateOf<OFLeaderboardDelegate>().file(
        service->getPage(leaderboardId(), query, success, failure));
}
