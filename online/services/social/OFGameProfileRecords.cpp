/*
 * Maps the fields of a comparison between two players' scores in one game onto its record, through
 * a map built on first use and shared by all instances.
 */
#include "online/services/social/OFGameProfileRecords.h"

#include "online/client/resource/OFRecordFields.h"

OF_RECORD_CLASS(OFGameProfilePageComparisonInfo);

const OFResourceDataMap& OFGameProfilePageComparisonInfo::getDataMap() const {
    using R = OFGameProfilePageComparisonInfo;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // The profile is a record of its own, read into a referenced object; the six scores are
        // plain integers that start at 0.
        offields::nested(*m, "game_profile_page_info", &R::gameProfilePageInfo);
        offields::number(*m, "local_user_achievements_score", &R::localUsersAchievementsScore);
        offields::number(*m, "compared_users_achievements_score", &R::comparedUsersAchievementsScore);
        offields::number(*m, "local_users_challenges_score", &R::localUsersChallengesScore);
        offields::number(*m, "compared_users_challenges_score", &R::comparedUsersChallengesScore);
        offields::number(*m, "local_users_leaderboards_score", &R::localUsersLeaderboardsScore);
        offields::number(*m, "compared_users_leaderboards_score", &R::comparedUsersLeaderboardsScore);
        return m;
    }();
    return *map;
}
