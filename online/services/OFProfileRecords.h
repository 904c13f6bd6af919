#pragma once
// The records of a player's profile page: the games he played
// (OFPlayedGame, "played_game") with each player's stats in that game
// (OFUserGameStat, "user_game_stat"), a gamer score (OFGamerscore,
// "gamerscore") and one player's review of a game (OFPlayerReview,
// "client_application_user"). All read only.
//
// Main thread, like every record.
#include <string>
#include <vector>

#include "online/client/OFResource.h"
#include "online/client/OFUser.h"

class OFClientContext;

class OFUserGameStat : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "user_game_stat"; }
    const OFResourceDataMap& getDataMap() const override;

    bool userHasGame = false;
    std::string userId;
    uint32_t userGamerScore = 0;
    bool userFavoritedGame = false;

protected:
    OFUserGameStat() = default;
};

class OFPlayedGame : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "played_game"; }
    const OFResourceDataMap& getDataMap() const override;

    // The stats of the local player (by the last logged-in id), or null.
    OFUserGameStat* getLocalUsersGameStat(OFClientContext& context) const;
    // The local player's stats say he has the game (false without stats).
    bool isOwnedByCurrentUser(OFClientContext& context) const;

    std::string name, iconUrl, clientApplicationId;
    uint32_t totalGamerscore = 0, friendsWithApp = 0;
    std::vector<core::Ref<OFUserGameStat>> userGameStats;
    std::string iTunesAppStoreUrl;
    bool favorite = false;
    std::string review;

protected:
    OFPlayedGame() = default;
};

class OFGamerscore : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "gamerscore"; }
    const OFResourceDataMap& getDataMap() const override;

    uint32_t userId = 0, gamerscore = 0;

protected:
    OFGamerscore() = default;
};

class OFPlayerReview : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "client_application_user"; }
    const OFResourceDataMap& getDataMap() const override;

    bool favorite = false;
    std::string review;
    core::Ref<OFUser> user;

protected:
    OFPlayerReview() = default;
};
