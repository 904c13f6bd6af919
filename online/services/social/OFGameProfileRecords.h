#pragma once
// A game's profile page beside the scores of the local player and one
// compared player (OFGameProfilePageComparisonInfo,
// "game_profile_page_comparison_info"), read only. The profile itself is
// the client's OFGameProfilePageInfo, which also keeps the local game's
// profile across launches (OFClientContext::localGameProfileInfo).
//
// Main thread, like every record.
#include <string>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFResource.h"

class OFGameProfilePageComparisonInfo : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "game_profile_page_comparison_info"; }
    const OFResourceDataMap& getDataMap() const override;

    core::Ref<OFGameProfilePageInfo> gameProfilePageInfo;
    int32_t localUsersAchievementsScore = 0, comparedUsersAchievementsScore = 0;
    int32_t localUsersChallengesScore = 0, comparedUsersChallengesScore = 0;
    int32_t localUsersLeaderboardsScore = 0, comparedUsersLeaderboardsScore = 0;

protected:
    OFGameProfilePageComparisonInfo() = default;
};
