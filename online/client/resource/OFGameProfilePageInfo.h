#pragma once
// The game's profile as the bootstrap answer and the client-application
// service give it ("game_profile_page_info"): names, icon, what the game
// offers online and its suggestions forum. defaultInfo() is the profile
// before any bootstrap: the client's display names, nothing offered, owned
// by the local player, suggestions forum "0". Kept in the user defaults as
// its archive (OFTextRecord).
//
// Main thread.
#include "online/client/resource/OFTextRecord.h"

class OFGameProfilePageInfo : public OFTextRecord {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFGameProfilePageInfo> info();
    static core::Ref<OFGameProfilePageInfo> defaultInfo(const std::string& name,
                                                        const std::string& shortName);
    static core::Ref<OFGameProfilePageInfo> fromArchive(const core::Value::Dictionary& archive);

    const char* getResourceName() const override { return "game_profile_page_info"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string name() const { return textOr("name"); }
    std::string shortName() const { return textOr("short_name"); }
    std::string iconUrl() const { return textOr("icon_url"); }
    std::string suggestionsForumId() const { return textOr("suggestions_topic_id"); }
    bool hasiPurchase() const { return flag("has_ipurchase"); }
    bool hasChatRooms() const { return flag("has_chat_rooms"); }
    bool hasLeaderboards() const { return flag("has_leaderboards"); }
    bool hasChallenges() const { return flag("has_challenges"); }
    bool hasAchievements() const { return flag("has_achievements"); }
    bool hasFeaturedApplication() const { return flag("has_featured_application"); }
    bool ownedByLocalPlayer() const { return flag("is_owned_by_local_player"); }
    // The same game as `local` (the stored local game's profile) by id.
    bool isLocalGameInfo(const OFGameProfilePageInfo* local) const {
        return local && local->resourceId() == resourceId();
    }

protected:
    OFGameProfilePageInfo() = default;
};
