#pragma once
// The high-score map's pins: one score (or the local player before his
// score is known) as a map annotation with a rank badge, and the view that
// shows it (the player's picture on the map, the same picture and a
// detail-disclosure button in the callout).
//
// Annotation: the local player's pin (no score, or a score of his own) is
// red and stands at the client's user location; another player's is green
// and stands at the score's position. The badge reads the rank from 1 to 9,
// "-" otherwise. Title "<name> [1.5 kms]" (always kilometres, as the game's
// scores; no distance without a score or without a user location), subtitle "Rank in
// area 3. 1200" or "No Score".
//
// Ownership: the annotation retains its score, leaderboard and badge; the
// view retains its pictures (the badge is a subview while shown). Main
// thread.
#include <optional>
#include <string>

#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/services/scores/OFHighScore.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "platform/core/Location.h"
#include "platform/ui/map/AnnotationView.h"
#include "platform/ui/map/MapAnnotation.h"

// Who the local player is and where the client is, as the page read them
// when it made the pin.
struct OFMapPlayer {
    std::optional<geo::Location> location;  // the client's user location
    std::string userId;                     // the local player's id
    std::string userName;                   // the last logged-in player's name
};

class OFHighScoreAnnotation : public ui::MapAnnotation {
public:
    static constexpr const char* kNoScore = "No Score";

    // `score` null: the local player's pin before his score is known.
    static core::Ref<OFHighScoreAnnotation> annotationWithHighScore(OFHighScore* score,
                                                                    OFLeaderboard_Sync* leaderboardInfo,
                                                                    const OFMapPlayer& player);

    // Keeps `score` as the pin's (rank and badge follow it) and puts the pin
    // at the user location; with `andLocation`, a non-zero latitude or
    // longitude of the score replaces that part.
    void setScore(OFHighScore* score, bool andLocation);

    geo::Location coordinate() const override { return m_coordinate; }
    std::string title() const override;
    std::string subtitle() const override;

    // −1 when this pin's score is the better (by the board's sort order), 1
    // when the other's is, 0 for equal scores or a pin without one.
    int compareScores(const OFHighScoreAnnotation& other) const;
    // The badge shows `rank` from 1 to 9, "-" otherwise.
    void updateRankBadge();

    OFHighScore* highScore() const { return m_highScore.get(); }
    int64_t rank() const { return m_rank; }
    void setRank(int64_t rank) { m_rank = rank; }
    OFBadgeView* rankBadge() const { return m_rankBadge.get(); }
    OFLeaderboard_Sync* leaderboardInfo() const { return m_leaderboardInfo.get(); }
    // The red pin: no score, or the local player's own.
    bool isLocalPlayersPin() const { return m_localPlayers; }

protected:
    OFHighScoreAnnotation() = default;

private:
    core::Ref<OFHighScore> m_highScore;
    int64_t m_rank = 0;
    core::Ref<OFBadgeView> m_rankBadge;
    core::Ref<OFLeaderboard_Sync> m_leaderboardInfo;
    geo::Location m_coordinate;
    OFMapPlayer m_player;
    bool m_localPlayers = false;
};

class OFHighScoreAnnotationView : public ui::AnnotationView {
public:
    static constexpr const char* kReuseIdentifier = "HighScoreAnnotationView";
    static constexpr const char* kBlankIcon = "OFBlankIcon.png";
    static constexpr float kPictureSide = 30;

    static core::Ref<OFHighScoreAnnotationView> viewWithAnnotation(OFHighScoreAnnotation* annotation,
                                                                   const std::string& reuseIdentifier);
    // Enabled, shows a callout, the blank icon as its image, a
    // detail-disclosure button on the right of the callout.
    bool initWithAnnotation(ui::MapAnnotation* annotation, const std::string& reuseIdentifier) override;

    // New pictures of the annotation's player (callout and map) and its
    // badge above them; the annotation becomes the view's.
    void setHighScoreAnnotation(OFHighScoreAnnotation* annotation);

    OFImageView* profilePictureView() const { return m_profilePictureView.get(); }
    OFImageView* mapImageView() const { return m_mapImageView.get(); }

protected:
    OFHighScoreAnnotationView() = default;

private:
    core::Ref<OFImageView> m_profilePictureView;
    core::Ref<OFImageView> m_mapImageView;
    core::Ref<OFBadgeView> m_shownBadge;
};
