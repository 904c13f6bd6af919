#pragma once
// The rows of the challenge lists (OFChallengeListController), built in
// code and found by tag:
//   OFChallengeToUserCell ("ChallengeToUser"): a received or sent copy: the
//     sender's mark (tag 1, only when the local player sent it), the type's
//     title (2), the message or else the description (3), the other
//     player's picture (4), the status icon (5) and "From %@" / "To %@" (8).
//     A completed copy shows its result's icon from the local player's side
//     (won and lost swap when another player received it); an unviewed copy
//     received by the local player shows "new" and, once per record and
//     only for the running game, lowers the unviewed-challenge count (never
//     below 0).
//   OFChallengeSentCell ("ChallengeSent"): a challenge the player sent: the
//     type's icon (1), title (2) and description (3).
//   OFChallengeDefinitionStatsCell ("ChallengeDefinitionStats"): a type
//     with the player's wins, losses and ties; compared with another player
//     the two win counts, the leader's count coloured and marked with the
//     winner icon (nothing marked on a tie).
// Main thread only.
#include <string>

#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/services/challenges/OFChallengeRecords.h"

class OFChallengeToUserCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ChallengeToUser";
    static constexpr const char* kNewIcon = "OFChallengeIconNew.png";
    enum Tag { SenderMark = 1, Title = 2, Message = 3, Picture = 4, StatusIcon = 5, FromTo = 8 };

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

    // The icon a copy shows (null for none), and whether it lowers the
    // unviewed count, from the local player's side.
    static const char* statusIconFor(const OFChallengeToUser& record, bool localPlayerSent,
                                     bool localPlayerReceived);
};

class OFChallengeSentCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ChallengeSent";
    static constexpr const char* kDefaultIcon = "OFMultiPeopleChallengeIcon.png";
    enum Tag { Icon = 1, Title = 2, Description = 3 };

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;
};

class OFChallengeDefinitionStatsCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ChallengeDefinitionStats";
    static constexpr const char* kWinnerIcon = "OFChallengeIconWon.png";
    static const gfx::Color kLeaderColour;

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* winsLabel() const { return m_winsLabel.get(); }
    ui::Label* winsHeader() const { return m_winsHeader.get(); }
    ui::Label* lossesOrComparisonLabel() const { return m_lossesOrComparisonLabel.get(); }
    ui::Label* lossesOrComparisonHeader() const { return m_lossesOrComparisonHeader.get(); }
    ui::Label* tiesLabel() const { return m_tiesLabel.get(); }
    ui::ImageView* winnerIcon() const { return m_winnerIcon.get(); }

private:
    // The header centred over its label, or beside the winner icon.
    void placeHeader(ui::Label* header, const ui::Label* label, bool withWinnerIcon, float half);

    core::Ref<ui::Label> m_titleLabel;
    core::Ref<OFImageView> m_challengeIcon;
    core::Ref<ui::Label> m_winsLabel, m_winsHeader, m_lossesOrComparisonLabel, m_tiesLabel;
    core::Ref<ui::Label> m_lossesOrComparisonHeader, m_tiesHeader;
    core::Ref<ui::ImageView> m_winnerIcon;
};
