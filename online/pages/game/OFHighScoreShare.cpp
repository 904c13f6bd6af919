/*
 * Decides whether a section of the high-score page gets a share row and prepares the posting page
 * that the row opens. Both questions go through one helper that picks the section's first score,
 * so the offer and the posted text concern the same record. The text comes from the game's brag
 * delegate when it supplies one, otherwise from a built sentence; the picture comes from the local
 * game's profile.
 */
#include "online/pages/game/OFHighScoreShare.h"

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFGamePageLook.h"
#include "online/pages/game/OFGameSession.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "platform/core/Format.h"
#include "platform/core/PercentEncoding.h"
#include "platform/web/WebUrl.h"

namespace {

// Null when the section has no page, the page is empty or its first object is not a high score;
// callers must test for that.
const OFHighScore* firstScoreOf(const OFTableSectionDescription& section) {
    return section.page && section.page->count() > 0
               ? dynamic_cast<OFHighScore*>(section.page->objectAtIndex(0))
               : nullptr;
}

}  // namespace

bool OFShareHighScoreCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, OFGamePageLook::kRowWidth, OFGamePageLook::kRowHeight));
    core::Ref<ui::Label> label =
        OFGamePageLook::rowLabel(gfx::makeRect(15, 0, 270, OFGamePageLook::kRowHeight), 15, true);
    label->setText(kText);
    contentView()->addSubview(label.get());
    contentView()->addSubview(OFGamePageLook::disclosureArrow(OFGamePageLook::kRowHeight).get());
    return true;
}

void OFShareHighScoreCell::configureSelf(bool, bool, bool odd) {
    OFGamePageLook::paintRow(*this, odd);
}

namespace OFHighScoreShare {

void registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFShareHighScoreCell, ui::TableViewCell>("OFShareHighScoreCell");
}

bool sectionOffersShare(const OFTableSectionDescription& section) {
    const OFHighScore* score = firstScoreOf(section);
    // A rank of -1 withholds the row although a score is there. postingPageFor checks neither the
    // title nor the rank, so ask here first.
    return section.title == kSectionTitle && score && score->rank != -1;
}

core::Ref<OFSendSocialNotificationController> postingPageFor(const OFTableSectionDescription& section,
                                                             const OFLeaderboard* leaderboard) {
    const OFHighScore* score = firstScoreOf(section);
    if (!score) return nullptr;
    std::optional<std::string> text, message;
    OFBragDelegate* brag = OFGameDelegates::brag();
    // The delegate is asked only when a board is given, because the call takes the board by
    // reference.
    if (brag && leaderboard && brag->implements(OFBragDelegate::Operation::bragAboutHighScore))
        brag->bragAboutHighScore(*score, *leaderboard, text, message);
    // Tests whether a text was set, not whether it has characters: an empty string from the
    // delegate is kept. A message set without a text still goes along with the built sentence. The
    // score's text is percent-decoded, so "12%20pts" is posted as "12 pts".
    if (!text)
        text = "I scored " + core::percentDecoded(score->displayText()) + " on the " +
               (leaderboard ? leaderboard->name : std::string()) + " leaderboard in " +
               OFGameSession::applicationDisplayName() + ".";
    core::Ref<OFSendSocialNotificationController> page =
        OFSendSocialNotificationController::pageWithText(text, message);
    if (!page) return nullptr;
    page->setImageType("achievement_definitions", "game_icon", std::nullopt);
    core::Ref<OFGameProfilePageInfo> game = OFGameSession::context().localGameProfileInfo();
    page->setImageUrl(game ? std::optional<std::string>(game->iconUrl()) : std::nullopt, std::nullopt);
    return page;
}

}  // namespace OFHighScoreShare
