#pragma once
// The share row under the player's own score on the high-score page
// ("ShareHighScore", OFShareHighScoreCell), shown under a "My Score"
// section whose first score has a rank, and the posting page it opens: the
// game's brag text for the score when its brag delegate implements
// bragAboutHighScore and gives one, else "I scored %@ on the %@ leaderboard
// in %@." (the score's text, the board's name, the game's name), with the
// game's icon. Main thread only.
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/services/scores/OFHighScore.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFShareHighScoreCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ShareHighScore";
    static constexpr const char* kText = "Share this score";
    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    bool wantsToConfigureSelf() const override { return true; }
    void configureSelf(bool leading, bool trailing, bool odd) override;
};

namespace OFHighScoreShare {

inline constexpr const char* kSectionTitle = "My Score";

void registerClasses(ui::ClassRegistry& registry);
// Whether the section gets the share row.
bool sectionOffersShare(const OFTableSectionDescription& section);
// The posting page prepared for the section's first score; null without a
// score or a posting page.
core::Ref<OFSendSocialNotificationController> postingPageFor(const OFTableSectionDescription& section,
                                                             const OFLeaderboard* leaderboard);

}  // namespace OFHighScoreShare
