// What each service record is called in a reply and which notification
// announces its arrival (none for records nothing announces): the names the
// poller, presence and the pages listen for.
#include <gtest/gtest.h>

#include <string>

#include "online/client/resource/OFResource.h"
#include "online/cloud/OFCloudStorageBlob.h"
#include "online/services/achievements/OFAchievement.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/community/OFUserSettingService.h"
#include "online/services/scores/OFHighScore.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "online/services/social/OFProfileRecords.h"
#include "online/services/users/OFCredentials.h"

namespace {

// Makes one record of each listed class through its OFResourceClass and compares the two names the
// record itself gives: its element in a reply and the notification for its arrival. The table is
// written out by hand, so a class is covered only once it has a row here, and changing a name
// means changing its row and whatever listens for it.
TEST(DiscoveredNotifications, EachRecordIsAnnouncedUnderItsOwnName) {
    struct Case {
        const OFResourceClass& recordClass;
        const char* element;
        const char* notification;  // "" for none
    };
    // A name cannot be derived from the class or the element: OFPlayerReview is read from
    // client_application_user, OFLeaderboardAggregation is announced in the plural, and
    // OFNewsletterSubscription has no zaruzudiv_ prefix.
    const Case cases[] = {
        {OFChallengeDefinition::kClass, "challenge_definition", "zaruzudiv_challenge_definition_discovered"},
        {OFChallenge::kClass, "challenge", "zaruzudiv_challenge_discovered"},
        {OFChallengeToUser::kClass, "challenges_user", "zaruzudiv_challenge_to_user_discovered"},
        {OFChallengeDefinitionStats::kClass, "challenge_definition_stats",
         "zaruzudiv_challenge_definition_stats_discovered"},
        {OFPlayedGame::kClass, "played_game", "zaruzudiv_played_game_discovered"},
        {OFUserGameStat::kClass, "user_game_stat", "zaruzudiv_user_game_stat_discovered"},
        {OFGamerscore::kClass, "gamerscore", "zaruzudiv_gamerscore_discovered"},
        {OFPlayerReview::kClass, "client_application_user", "zaruzudiv_player_review_discovered"},
        {OFTicker::kClass, "ticker", "zaruzudiv_ticker_discovered"},
        {OFUserSetting::kClass, "user_setting", "zaruzudiv_user_setting_discovered"},
        {OFUserSettingPushController::kClass, "user_setting_push_controller", ""},
        {OFNewsletterSubscription::kClass, "news_letter_subscription", "news_letter_subscription_discovered"},
        {OFHighScore::kClass, "high_score", "zaruzudiv_high_score_discovered"},
        {OFAbridgedHighScore::kClass, "abridged_score", "zaruzudiv_abridged_high_score_discovered"},
        {OFLeaderboard::kClass, "leaderboard", "zaruzudiv_leaderboard_discovered"},
        {OFLeaderboardAggregation::kClass, "leaderboard_aggregation",
         "zaruzudiv_leaderboard_aggregations_discovered"},
        {OFAchievement::kClass, "achievement", "zaruzudiv_achievement_discovered"},
        {OFUnlockedAchievement::kClass, "unlocked_achievement", ""},
        {OFCloudStorageBlob::kClass, "cloud_store", "zaruzudiv_cloud_storage_blob_discovered"},
        {OFUsersCredential::kClass, "users_credential", "zaruzudiv_users_credential_discovered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordClass.name);
        // Keeps the new object alive for the whole round; record below is a plain pointer into it.
        const core::Ref<core::Object> object = c.recordClass.create();
        const auto* record = dynamic_cast<const OFResource*>(object.get());
        // Null if the class creates something that is no OFResource; the ASSERT then ends the test
        // before the pointer is used, and the rows after it are not run.
        ASSERT_TRUE(record);
        EXPECT_STREQ(record->getResourceName(), c.element);
        const char* notification = record->getResourceDiscoveredNotification();
        // A null pointer becomes "" first, since building a std::string from null is undefined.
        // Null and empty text therefore both count as no notification.
        EXPECT_EQ(std::string(notification ? notification : ""), c.notification);
    }
}

}  // namespace
