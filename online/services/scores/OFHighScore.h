#pragma once
// The records of a score. OFHighScore ("high_score"): one player's score on a
// leaderboard with its rank, texts, blob (or where to download it), the
// upload parameters of a blob the server wants, and where it was made.
// OFAbridgedHighScore ("abridged_score"): a light row naming its player by
// id, name and picture URL.
//
// Empty display text, to-high-rank text and custom data from the server are
// kept as none. displayText() falls back to the score, toHighRankText() to
// "99.999+"; hasBlob() is true for held bytes or a non-empty blob URL.
//
// The game's conveniences (OFScoreConveniences.cpp) work on the store's
// high-score service (OFClientServices::get; without an open store they
// report failure at once and send nothing) and report to one class-wide
// delegate per record class (OFClassDelegate): clearing it cancels the
// requests started here, a delegate replaced meanwhile hears nothing of
// them, and a delegate clears itself when it is destroyed.
//
// Owned by the series or array that holds them; main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/client/net/OFImageDownload.h"
#include "online/client/resource/OFResource.h"
#include "online/client/resource/OFUser.h"
#include "online/cloud/OFS3UploadParameters.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "platform/ui/images/Image.h"

class OFAbridgedHighScore;
class OFHighScore;
class OFLeaderboard;
class OFSqlQuery;

// What OFHighScore's conveniences report. Every message has a default that
// does nothing.
class OFHighScoreDelegate {
public:
    virtual void didSubmit(OFHighScore&) {}
    virtual void didFailSubmit(OFHighScore&) {}
    virtual void didDownloadBlob(OFHighScore&) {}
    virtual void didFailDownloadBlob(OFHighScore&) {}
    virtual void didGetHighScoresNearCurrentUser(const std::vector<core::Ref<OFHighScore>>&) {}
    virtual void didFailGetHighScoresNearCurrentUser() {}

protected:
    virtual ~OFHighScoreDelegate();  // stops being OFHighScore's delegate
};

// What OFAbridgedHighScore::getProfilePicture reports.
class OFAbridgedHighScoreDelegate {
public:
    virtual void didGetProfilePicture(ui::Image&, OFAbridgedHighScore&) {}
    virtual void didFailGetProfilePicture(OFAbridgedHighScore&) {}

protected:
    virtual ~OFAbridgedHighScoreDelegate();  // stops being OFAbridgedHighScore's delegate
};

class OFHighScore : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_high_score_discovered";
    }
    const char* getResourceName() const override { return "high_score"; }
    const OFResourceDataMap& getDataMap() const override;

    static core::Ref<OFHighScore> forSubmission(int64_t score);
    // From a high_scores row: leaderboard id, score, texts, blob; the given
    // user and rank; resource id "1".
    static core::Ref<OFHighScore> fromLocalRow(OFSqlQuery& row, OFUser* user, int rank);

    std::string displayText() const;
    std::string toHighRankText() const { return m_toHighRankText.value_or("99.999+"); }
    bool hasBlob() const { return blob.has_value() || !blobUrl.empty(); }
    std::string userId() const { return user ? user->userId() : std::string(); }

    // ---- the game's conveniences ----
    static void setDelegate(OFHighScoreDelegate* delegate);
    static OFHighScoreDelegate* delegate();
    static void forgetDelegate(const OFHighScoreDelegate* delegate);
    // Sets this score (with its texts and blob) on the leaderboard, not
    // silently, not deferred; reports the local write at once (didSubmit /
    // didFailSubmit).
    void submitTo(const OFLeaderboard& leaderboard);
    // The blob: no blob fails at once, held bytes succeed at once, otherwise
    // downloaded from its URL (didDownloadBlob / didFailDownloadBlob). Null
    // when nothing was sent.
    core::Ref<OFRequestHandle> downloadBlob();
    // The scores around the logged-in player (the page's records).
    static core::Ref<OFRequestHandle> getHighScoresNearCurrentUser(const OFLeaderboard& leaderboard,
                                                                   unsigned betterCount, unsigned worseCount);
    // The local player's best stored score on every local leaderboard that
    // has one.
    static std::vector<core::Ref<OFHighScore>> allHighScoresForCurrentUser();

    core::Ref<OFUser> user;
    int64_t score = 0;
    int64_t rank = 0;
    std::string leaderboardId;
    std::optional<std::string> storedDisplayText;
    std::optional<std::string> customData;
    std::optional<std::string> blob;
    std::string blobUrl;
    uint32_t gameCenterSeconds = 0;
    std::string gameCenterId;
    std::string gameCenterName;
    core::Ref<OFS3UploadParameters> blobUploadParameters;
    double latitude = 0;
    double longitude = 0;
    double distance = 0;

protected:
    OFHighScore() = default;

private:
    static core::Ref<core::Object> create();
    void setScoreText(const std::string& v);
    void setRankText(const std::string& v);
    void setLeaderboardIdText(const std::string& v) { leaderboardId = v; }
    void setDisplayTextText(const std::string& v);
    void setToHighRankTextText(const std::string& v);
    void setCustomDataText(const std::string& v);
    void setBlobUrlText(const std::string& v) { blobUrl = v; }
    void setLatitudeText(const std::string& v);
    void setLongitudeText(const std::string& v);
    void setDistanceText(const std::string& v);
    void setGameCenterTimestampText(const std::string& v);
    void setUserRecord(const core::Ref<core::Object>& v);
    void setUploadParametersRecord(const core::Ref<core::Object>& v);

    std::optional<std::string> m_toHighRankText;
};

class OFAbridgedHighScore : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_abridged_high_score_discovered";
    }
    const char* getResourceName() const override { return "abridged_score"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string displayText() const;

    static void setDelegate(OFAbridgedHighScoreDelegate* delegate);
    static OFAbridgedHighScoreDelegate* delegate();
    static void forgetDelegate(const OFAbridgedHighScoreDelegate* delegate);
    // The player's picture: from the shared image cache at once (reported
    // before this returns; null handle), else downloaded from
    // userProfilePictureUrl. A download that decodes as a picture is stored
    // in the cache under the URL and reported (didGetProfilePicture); bytes
    // that are no picture, a failed download or no URL report
    // didFailGetProfilePicture. The record must be held until the answer:
    // releasing it cancels its download.
    core::Ref<OFRequestHandle> getProfilePicture();
    bool isDownloadingPicture() const { return !m_pictureDownload.isEmpty(); }

    int64_t score = 0;
    std::string leaderboardId;
    std::optional<std::string> storedDisplayText;
    std::optional<std::string> userId;
    std::optional<std::string> userName;
    std::optional<std::string> userProfilePictureUrl;
    int64_t userGamerScore = 0;

protected:
    OFAbridgedHighScore() = default;

private:
    static core::Ref<core::Object> create();

    OFImageDownloadHolder m_pictureDownload;
};
