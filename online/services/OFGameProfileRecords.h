#pragma once
// The records of a game's profile page: what the page of one game shows
// (OFGameProfilePageInfo, "game_profile_page_info") and the same beside the
// scores of the local player and one compared player
// (OFGameProfilePageComparisonInfo, "game_profile_page_comparison_info").
// Both are read only. The client keeps the local game's profile across
// launches (OFClientContext::localGameProfileInfo).
//
// Main thread, like every record.
#include <string>

#include "online/client/OFResource.h"

class OFClientContext;

class OFGameProfilePageInfo : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFGameProfilePageInfo> make() {
        return core::Ref<OFGameProfilePageInfo>(new OFGameProfilePageInfo);
    }
    // No id, the application's names, no icon, every "has" flag false,
    // owned by the local player, suggestions forum "0".
    static core::Ref<OFGameProfilePageInfo> defaultInfo(OFClientContext& context);

    const char* getResourceName() const override { return "game_profile_page_info"; }
    const OFResourceDataMap& getDataMap() const override;
    // The record's id equals the stored local game profile's id.
    bool isLocalGameInfo(OFClientContext& context) const;

    std::string name, shortName, iconUrl;
    bool hasChatRooms = false, hasLeaderboards = false, hasAchievements = false, hasChallenges = false,
         hasiPurchase = false, ownedByLocalPlayer = false, hasFeaturedApplication = false;
    std::string suggestionsForumId;

protected:
    OFGameProfilePageInfo() = default;
};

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
