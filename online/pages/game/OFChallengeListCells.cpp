/*
 * Builds the rows of the challenge lists and fills them from records. Each row lays out its views
 * once, in initWithStyle; onResourceChanged then casts the record it is handed, leaves the row
 * alone if the class does not match, and otherwise writes the views again, because a reused row
 * still holds what its last record left there. Two of the rows reach their views by tag through
 * the small helpers below, the stats row through its own fields. Filling a received row also has
 * an effect outside the cell: it can lower the shared unviewed count and flag the record.
 */
#include "online/pages/game/OFChallengeListCells.h"

#include <cmath>

#include "online/client/front/ZaruZudiv.h"
#include "online/pages/game/OFGameSession.h"
#include "platform/core/Format.h"
#include "platform/ui/images/Image.h"

using namespace OFPageViews;

namespace {

// Null both when no view has the tag and when the view found is of another class, so each caller
// tests the result before using it.
template <class V>
V* taggedView(ui::TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView()->viewWithTag(tag));
}

void setTaggedText(ui::TableViewCell& cell, int tag, const std::string& text) {
    if (auto* label = taggedView<ui::Label>(cell, tag)) label->setText(text);
}

// The pointer is borrowed from the challenge, which must outlive its use. It is null for a missing
// challenge and for one without a definition, so callers have one case to test.
const OFChallengeDefinition* definitionOf(const OFChallenge* challenge) {
    return challenge ? challenge->challengeDefinition.get() : nullptr;
}

// The centre is in the coordinates of the view's parent, so two centres can be compared only
// between views that share a parent.
gfx::Point centreOf(const ui::View& view) {
    const gfx::Rect& f = view.frame();
    return {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
}

// Moves the view without resizing it: a view 64 wide centred at x 112 gets its origin at 112 - 32
// = 80.
void centreAt(ui::View& view, gfx::Point centre) {
    gfx::Rect f = view.frame();
    f.origin = {centre.x - f.size.width / 2, centre.y - f.size.height / 2};
    view.setFrame(f);
}

}  // namespace

// --- a received or sent copy --------------------------------------------------------------------

bool OFChallengeToUserCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    // The identifier is moved into the base class here, so it must not be read further down.
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 66));
    ui::View* content = contentView();
    core::Ref<ui::View> mark = ui::View::viewWithFrame(gfx::makeRect(0, 0, 4, 66));
    mark->setBackgroundColor(ui::Color::colorWithRed(0.35f, 0.70f, 0.35f, 1));
    mark->setTag(SenderMark);
    content->addSubview(mark.get());
    // The 42-point picture has 12 points above and below it, which fills the row height of 66;
    // change these numbers together.
    addPicture(content, gfx::makeRect(10, 12, 42, 42))->setTag(Picture);
    addLabel(content, gfx::makeRect(62, 5, 216, 20), 15, true, kRowText)->setTag(Title);
    addLabel(content, gfx::makeRect(62, 25, 216, 18), 13, false, kRowDetail)->setTag(Message);
    addLabel(content, gfx::makeRect(62, 43, 216, 18), 12, true, kRowDetail)->setTag(FromTo);
    core::Ref<ui::ImageView> status = addIcon(content, gfx::makeRect(284, 20, 26, 26));
    status->setTag(StatusIcon);
    // The icon ends at 284 + 26 = 310, 10 points short of the 320-point row. The flexible left
    // margin keeps that gap on the right when the row grows wider.
    status->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    return true;
}

const char* OFChallengeToUserCell::statusIconFor(const OFChallengeToUser& record, bool localPlayerSent,
                                                 bool localPlayerReceived) {
    // Completion is tested first, so a finished copy shows its result whether or not it has been
    // viewed.
    if (record.isCompleted) {
        // Works on a copy of the result because the record is const and keeps the recipient's own
        // view. A result that is neither Won nor Lost passes through unchanged.
        int result = record.result;
        if (!localPlayerReceived) {  // the other player's result, told from the sender's side
            if (result == OFChallengeToUser::Won)
                result = OFChallengeToUser::Lost;
            else if (result == OFChallengeToUser::Lost)
                result = OFChallengeToUser::Won;
        }
        return OFChallengeToUser::getChallengeResultIconName(result);
    }
    if (localPlayerSent || record.hasBeenViewed) return nullptr;
    return kNewIcon;
}

void OFChallengeToUserCell::onResourceChanged(core::Object* resource) {
    auto* record = dynamic_cast<OFChallengeToUser*>(resource);
    if (!record) return;
    const OFChallenge* challenge = record->challenge.get();
    const OFUser* challenger = challenge ? challenge->challenger.get() : nullptr;
    const bool me = OFGameSession::isLocalPlayer(challenger);
    const bool received = OFGameSession::isLocalPlayer(record->recipient.get());
    // Set in both directions on each fill, so a row that showed a sent copy loses the mark when it
    // is reused for a received one.
    if (ui::View* mark = contentView()->viewWithTag(SenderMark)) mark->setHidden(!me);

    const char* icon = statusIconFor(*record, me, received);
    if (auto* status = taggedView<ui::ImageView>(*this, StatusIcon)) {
        showBundleImage(status, icon ? icon : "");
        status->setHidden(icon == nullptr);
    }
    // Compares the text, not the pointers, so the test does not depend on both being the same
    // string object.
    const bool isNew = icon && std::string(icon) == kNewIcon;
    // The flag is kept on the record and not in the cell, so scrolling the row away and back does
    // not count the same copy twice.
    if (isNew && !record->hasDecrementedChallengeCount &&
        OFGameSession::isLocalGame(definitionOf(challenge))) {
        // The subtraction is done before the clamp: a count of 3 becomes 2, while 0 gives -1 and
        // is raised back to 0.
        ZaruZudiv::setUnviewedChallengesCount(std::max<int64_t>(ZaruZudiv::unviewedChallengesCount() - 1, 0));
        record->hasDecrementedChallengeCount = true;
    }

    const OFChallengeDefinition* definition = definitionOf(challenge);
    setTaggedText(*this, Title, definition ? definition->title : "");
    setTaggedText(*this, Message,
                  challenge ? (challenge->userMessage.empty() ? challenge->challengeDescription
                                                              : challenge->userMessage)
                            : "");
    // The row names the other side: the recipient when the local player is the challenger,
    // otherwise the challenger. It can be null when the record lacks that user; the name is then
    // left blank.
    const OFUser* other = me ? record->recipient.get() : challenger;
    setTaggedText(*this, FromTo, core::withObject(me ? "To %@" : "From %@", other ? other->name() : ""));
    if (auto* picture = taggedView<OFImageView>(*this, Picture)) picture->useProfilePictureFromUser(other);
}

// --- a sent challenge ---------------------------------------------------------------------------

bool OFChallengeSentCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 58));
    ui::View* content = contentView();
    // 8 points above and below the 42-point icon make up the row height of 58.
    addPicture(content, gfx::makeRect(10, 8, 42, 42))->setTag(Icon);
    addLabel(content, gfx::makeRect(62, 8, 248, 20), 15, true, kRowText)->setTag(Title);
    addLabel(content, gfx::makeRect(62, 30, 248, 18), 13, false, kRowDetail)->setTag(Description);
    return true;
}

void OFChallengeSentCell::onResourceChanged(core::Object* resource) {
    auto* challenge = dynamic_cast<OFChallenge*>(resource);
    if (!challenge) return;
    const OFChallengeDefinition* definition = definitionOf(challenge);
    showPicture(taggedView<OFImageView>(*this, Icon), kDefaultIcon, definition ? definition->iconUrl : "");
    setTaggedText(*this, Title, definition ? definition->title : "");
    setTaggedText(*this, Description, challenge->challengeDescription);
}

// --- a challenge type with the player's results -------------------------------------------------

const gfx::Color OFChallengeDefinitionStatsCell::kLeaderColour{6 / 255.f, 37 / 255.f, 11 / 255.f, 1};

bool OFChallengeDefinitionStatsCell::initWithStyle(ui::TableViewCellStyle style,
                                                   std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 72));
    ui::View* content = contentView();
    m_challengeIcon = addPicture(content, gfx::makeRect(10, 12, 48, 48));
    m_titleLabel = addLabel(content, gfx::makeRect(68, 6, 242, 20), 15, true, kRowText);
    // Adds one header with its value underneath. Both are 64 wide at the same x and so share a
    // centre: for x = 80 that is 112. The mask of 0 fixes them in place when the row is resized,
    // so the columns keep their spacing. The new labels are handed back through the two reference
    // parameters.
    auto column = [&](float x, const char* header, core::Ref<ui::Label>& headerLabel,
                      core::Ref<ui::Label>& valueLabel) {
        headerLabel = addLabel(content, gfx::makeRect(x, 28, 64, 16), 11, false, kRowDetail);
        headerLabel->setText(header);
        headerLabel->setTextAlignment(gfx::TextAlignment::Center);
        headerLabel->setAutoresizingMask(0);
        valueLabel = addLabel(content, gfx::makeRect(x, 44, 64, 22), 17, true, kRowText);
        valueLabel->setTextAlignment(gfx::TextAlignment::Center);
        valueLabel->setAutoresizingMask(0);
    };
    column(80, "Wins", m_winsHeader, m_winsLabel);
    column(160, "Losses", m_lossesOrComparisonHeader, m_lossesOrComparisonLabel);
    column(240, "Ties", m_tiesHeader, m_tiesLabel);
    // The position is only a placeholder; placeHeader moves the icon beside a header before
    // showing it.
    m_winnerIcon = addIcon(content, gfx::makeRect(0, 0, 14, 14));
    showBundleImage(m_winnerIcon.get(), kWinnerIcon);
    m_winnerIcon->setHidden(true);
    return true;
}

// Moves the header sideways only: its own y is kept, and x comes from the value label below. This
// function shows the icon but does not hide it, so the caller hides it first.
void OFChallengeDefinitionStatsCell::placeHeader(ui::Label* header, const ui::Label* label,
                                                 bool withWinnerIcon, float half) {
    const gfx::Point labelCentre = centreOf(*label);
    const float y = centreOf(*header).y;
    if (!withWinnerIcon) {
        centreAt(*header, {labelCentre.x, y});
        return;
    }
    // Header and icon are placed as a pair around the column's centre, their centres 2 * half
    // apart. With a label centre of 112 and half = 10, the header goes to 112 - 2 + 10 = 120 and
    // the icon to 120 - 20 = 100.
    const float x = labelCentre.x - 2 + half;
    centreAt(*header, {x, y});
    centreAt(*m_winnerIcon, {x - 2 * half, y});
    m_winnerIcon->setHidden(false);
}

void OFChallengeDefinitionStatsCell::onResourceChanged(core::Object* resource) {
    auto* stats = dynamic_cast<OFChallengeDefinitionStats*>(resource);
    if (!stats) return;
    const OFChallengeDefinition* definition = stats->challengeDefinition.get();
    showPicture(m_challengeIcon.get(), "OFDefaultChallengeIcon.png", definition ? definition->iconUrl : "");
    m_titleLabel->setText(definition ? definition->title : "");
    m_tiesLabel->setText(core::format("%d", stats->localUsersTies));

    const ui::Image* image = m_winnerIcon->image();
    const float iconWidth = image ? image->size().width : m_winnerIcon->frame().size.width;
    // Half the icon's width, rounded to whole points, plus 3 for spacing: a 14-point icon gives 7
    // + 3 = 10. Without an image the width of the icon's frame is used instead.
    const float half = std::round(iconWidth * 0.5f) + 3;
    // From here to the colours the row goes back to its unmarked state, since the last record may
    // have left a leader marked. It has to come before the comparison below, which only adds
    // marks.
    m_winnerIcon->setHidden(true);
    placeHeader(m_winsHeader.get(), m_winsLabel.get(), false, half);
    placeHeader(m_lossesOrComparisonHeader.get(), m_lossesOrComparisonLabel.get(), false, half);
    // The ties label is not recoloured in this class, so it serves as the source of the normal
    // text colour.
    m_winsLabel->setTextColor(m_tiesLabel->textColor());
    m_lossesOrComparisonLabel->setTextColor(m_tiesLabel->textColor());

    if (!stats->comparison) {
        m_winsLabel->setText(core::format("%d", stats->localUsersWins));
        m_lossesOrComparisonHeader->setText("Losses");
        m_lossesOrComparisonLabel->setText(core::format("%d", stats->localUsersLosses));
        return;
    }
    // In a comparison the first column holds the other player's wins and the second the local
    // player's, so the second header changes from "Losses" to "Wins". The ties set above stay as
    // they are.
    m_winsLabel->setText(core::format("%d", stats->comparedUsersWins));
    m_lossesOrComparisonHeader->setText("Wins");
    m_lossesOrComparisonLabel->setText(core::format("%d", stats->localUsersWins));
    // With 5 wins against the local player's 3 the first column is marked; with 3 against 5 the
    // second. Equal counts enter neither branch and keep the reset look.
    if (stats->comparedUsersWins > stats->localUsersWins) {
        placeHeader(m_winsHeader.get(), m_winsLabel.get(), true, half);
        m_winsLabel->setTextColor(kLeaderColour);
    } else if (stats->localUsersWins > stats->comparedUsersWins) {
        placeHeader(m_lossesOrComparisonHeader.get(), m_lossesOrComparisonLabel.get(), true, half);
        m_lossesOrComparisonLabel->setTextColor(kLeaderColour);
    }
}
