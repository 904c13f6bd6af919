/*
 * Turns a score, or the lack of one, into a coloured map pin and draws that pin with the player's
 * picture and badge. The factory decides once whose pin it is, and that choice sets the badge's
 * colour and the first coordinate; setScore later changes score, rank and position but not the
 * ownership. The view takes the badge object from the annotation and adds it as its own subview,
 * so the two share one badge and it sits in the view that added it last.
 */
#include "online/pages/game/OFHighScoreAnnotation.h"

#include <cstdio>

#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"

namespace {

// Where the badge's centre sits from the pin's point: the top right corner
// of the player's picture.
constexpr gfx::Point kBadgeCentre{15, -15};

bool isLocalPlayersScore(const OFHighScore* score, const std::string& localUserId) {
    if (!score) return true;
    // An empty local id matches nobody, so with no player logged in a score that has an empty user
    // id is not taken for a local one.
    return score->user && !localUserId.empty() && score->userId() == localUserId;
}

// The pin's player's picture: the score's player's, else the local
// player's default on his own pin.
void showPlayerPicture(OFImageView& view, const OFHighScoreAnnotation* annotation) {
    view.setShouldScaleImageToFillRect(true);
    const OFHighScore* score = annotation ? annotation->highScore() : nullptr;
    if (score && score->user)
        view.useProfilePictureFromUser(score->user.get());
    else if (annotation && annotation->isLocalPlayersPin())
        view.useLocalPlayerProfilePictureDefault();
    else
        view.useProfilePictureFromUser(nullptr);
}

}  // namespace

// ---- the annotation

core::Ref<OFHighScoreAnnotation> OFHighScoreAnnotation::annotationWithHighScore(
    OFHighScore* score, OFLeaderboard_Sync* leaderboardInfo, const OFMapPlayer& player) {
    core::Ref<OFHighScoreAnnotation> made(new OFHighScoreAnnotation);
    made->m_player = player;
    made->m_leaderboardInfo = core::keepAlive(leaderboardInfo);
    made->m_highScore = core::keepAlive(score);
    made->m_rank = score ? score->rank : 0;
    // This has to be settled before the branch below: a null score always counts as local, which
    // is why the other branch can read the score's position without a null check.
    made->m_localPlayers = isLocalPlayersScore(score, player.userId);
    if (made->m_localPlayers) {
        made->m_rankBadge = OFBadgeView::redBadge();
        made->m_coordinate = player.location.value_or(geo::Location{});
    } else {
        made->m_rankBadge = OFBadgeView::greenBadge();
        made->m_coordinate = {score->latitude, score->longitude};
    }
    made->m_rankBadge->setCenter(kBadgeCentre);
    made->updateRankBadge();
    return made;
}

void OFHighScoreAnnotation::setScore(OFHighScore* score, bool andLocation) {
    m_highScore = core::keepAlive(score);
    m_rank = score ? score->rank : 0;
    updateRankBadge();
    // The user location is the base and (0, 0) stands in when it is unknown. Each part is then
    // replaced on its own: a user at (10, 20) and a score at (0, 5) give a pin at (10, 5), since a
    // zero counts as not given.
    m_coordinate = m_player.location.value_or(geo::Location{});
    if (andLocation && score) {
        if (score->latitude != 0) m_coordinate.latitude = score->latitude;
        if (score->longitude != 0) m_coordinate.longitude = score->longitude;
    }
}

// Reads the score and rank as they stand, so it must run after either changes; setRank alone
// leaves the old text. Rank 9 shows "9", ranks 0 and 10 show "-", and so does any rank without a
// score.
void OFHighScoreAnnotation::updateRankBadge() {
    if (m_highScore && m_rank >= 1 && m_rank <= 9)
        m_rankBadge->setValue(int(m_rank));
    else
        m_rankBadge->setValueText("-");
}

std::string OFHighScoreAnnotation::title() const {
    if (!m_highScore) return m_player.userName;
    const std::string name = m_highScore->user ? m_highScore->user->name() : std::string();
    // Without a user location there is nothing to measure from.
    if (!m_player.location) return name;
    const double metres =
        geo::distanceInMetres(*m_player.location, {m_highScore->latitude, m_highScore->longitude});
    // Kilometres whatever the distance-unit option says: the game counts
    // its scores in kilometres, and the callout sits over those scores.
    char distance[64];
    // 1540 metres is divided to 1.54 and printed as " [1.5 kms]". The leading space separates it
    // from the name.
    std::snprintf(distance, sizeof distance, " [%.1f %s]", metres / 1000, "kms");
    return name + distance;
}

std::string OFHighScoreAnnotation::subtitle() const {
    if (!m_highScore || m_rank < 1) return kNoScore;
    return "Rank in area " + std::to_string(m_rank) + ". " + m_highScore->displayText();
}

int OFHighScoreAnnotation::compareScores(const OFHighScoreAnnotation& other) const {
    if (!m_highScore || !other.m_highScore) return 0;
    const int64_t mine = m_highScore->score, theirs = other.m_highScore->score;
    if (mine == theirs) return 0;
    // Without a leaderboard the order counts as ascending, so the lower score wins: 100 against
    // 200 returns -1 there and 1 on a descending board.
    const bool descending = m_leaderboardInfo && m_leaderboardInfo->descendingSortOrder;
    const bool mineBetter = descending ? mine > theirs : mine < theirs;
    return mineBetter ? -1 : 1;
}

// ---- the view

core::Ref<OFHighScoreAnnotationView> OFHighScoreAnnotationView::viewWithAnnotation(
    OFHighScoreAnnotation* annotation, const std::string& reuseIdentifier) {
    return core::makeInitialised(new OFHighScoreAnnotationView, [&](OFHighScoreAnnotationView& view) {
        return view.initWithAnnotation(annotation, reuseIdentifier);
    });
}

bool OFHighScoreAnnotationView::initWithAnnotation(ui::MapAnnotation* annotation,
                                                   const std::string& reuseIdentifier) {
    if (!AnnotationView::initWithAnnotation(annotation, reuseIdentifier)) return false;
    setEnabled(true);
    setCanShowCallout(true);
    setMultipleTouchEnabled(false);
    core::Ref<ui::Image> blank = ui::Image::named(kBlankIcon);
    if (blank)
        setImage(blank.get());
    else
        setBounds(gfx::makeRect(0, 0, kPictureSide, kPictureSide));  // the picture still has its place
    // Comes after the image or the fallback bounds are set, because the picture and badge are
    // placed from the view's bounds.
    setHighScoreAnnotation(dynamic_cast<OFHighScoreAnnotation*>(annotation));
    setRightCalloutAccessoryView(ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure).get());
    return true;
}

void OFHighScoreAnnotationView::setHighScoreAnnotation(OFHighScoreAnnotation* annotation) {
    setAnnotation(annotation);
    m_profilePictureView = OFImageView::imageViewWithFrame(gfx::makeRect(0, 0, kPictureSide, kPictureSide));
    showPlayerPicture(*m_profilePictureView, annotation);
    setLeftCalloutAccessoryView(m_profilePictureView.get());

    // The picture is centred on the pin's point (the view's centre plus its
    // offset), the badge at the picture's top right corner.
    if (m_mapImageView) m_mapImageView->removeFromSuperview();
    // A badge another view took over since stays where it is.
    if (m_shownBadge && m_shownBadge->superview() == this) m_shownBadge->removeFromSuperview();
    // With bounds of 30 by 30 and no offset the middle is (15, 15): the picture starts at (0, 0)
    // and the badge is centred on (30, 0), its top right corner.
    const gfx::Point middle{bounds().size.width / 2 + centerOffset().x,
                            bounds().size.height / 2 + centerOffset().y};
    m_mapImageView = OFImageView::imageViewWithFrame(
        gfx::makeRect(middle.x - kPictureSide / 2, middle.y - kPictureSide / 2, kPictureSide, kPictureSide));
    showPlayerPicture(*m_mapImageView, annotation);
    m_mapImageView->setUserInteractionEnabled(false);
    addSubview(m_mapImageView.get());
    // Kept by the view itself, so that the next call can still find and remove this badge after
    // the annotation has been replaced.
    m_shownBadge = annotation ? core::keepAlive(annotation->rankBadge()) : nullptr;
    if (m_shownBadge) {
        m_shownBadge->setCenter({middle.x + kBadgeCentre.x, middle.y + kBadgeCentre.y});
        m_shownBadge->setUserInteractionEnabled(false);
        addSubview(m_shownBadge.get());
    }
}
