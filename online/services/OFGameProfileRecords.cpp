/*
 * Describes how server data fills the two profile page records, and supplies a default page built
 * from the application's own names. Each data map ties a server field name to a member pointer, so
 * one map serves all records of its class. The default page needs no server reply.
 */
#include "online/services/OFGameProfileRecords.h"

#include "online/services/OFClientContext.h"
#include "online/services/OFRecordFields.h"

// Defines kClass with the class name and a factory. The factory can call the protected constructor
// because a static member's initialiser has the access of its class.
OF_RECORD_CLASS(OFGameProfilePageInfo);
OF_RECORD_CLASS(OFGameProfilePageComparisonInfo);

core::Ref<OFGameProfilePageInfo> OFGameProfilePageInfo::defaultInfo(OFClientContext& context) {
    auto info = make();
    info->name = context.applicationDisplayName();
    info->shortName = context.applicationShortDisplayName();
    info->ownedByLocalPlayer = true;
    info->suggestionsForumId = "0";
    return info;
}

// False while no local profile is stored; otherwise only the ids are compared, not names or flags.
bool OFGameProfilePageInfo::isLocalGameInfo(OFClientContext& context) const {
    auto local = context.localGameProfileInfo();
    return local && local->resourceId() == resourceId();
}

const OFResourceDataMap& OFGameProfilePageInfo::getDataMap() const {
    using R = OFGameProfilePageInfo;
    // Built on the first call and kept for the program's life. No field asks to be writable, so
    // none gets a getter.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "name", &R::name);
        offields::text(*m, "short_name", &R::shortName);
        offields::text(*m, "icon_url", &R::iconUrl);
        offields::flag(*m, "has_chat_rooms", &R::hasChatRooms);
        offields::flag(*m, "has_leaderboards", &R::hasLeaderboards);
        offields::flag(*m, "has_challenges", &R::hasChallenges);
        offields::flag(*m, "has_achievements", &R::hasAchievements);
        offields::flag(*m, "has_ipurchase", &R::hasiPurchase);
        offields::flag(*m, "is_owned_by_local_player", &R::ownedByLocalPlayer);
        // The server's name for this field differs from the member's; the text here is the one
        // matched.
        offields::text(*m, "suggestions_topic_id", &R::suggestionsForumId);
        offields::flag(*m, "has_featured_application", &R::hasFeaturedApplication);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFGameProfilePageComparisonInfo::getDataMap() const {
    using R = OFGameProfilePageComparisonInfo;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // The nested page is cast to its class when set, so a record of another class leaves the
        // reference null.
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
