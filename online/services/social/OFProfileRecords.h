#pragma once
// The records of a player's profile page: the games he played
// (OFPlayedGame, "played_game") with each player's stats in that game
// (OFUserGameStat, "user_game_stat"), a gamer score (OFGamerscore,
// "gamerscore") and one player's review of a game (OFPlayerReview,
// "client_application_user"). All read only. A played game also fetches
// the featured games and its icon for the game, reporting to its class-wide
// delegate.
//
// Main thread, like every record.
#include <string>
#include <vector>

#include "online/client/net/OFImageDownload.h"
#include "online/client/resource/OFResource.h"
#include "online/client/resource/OFUser.h"
#include "platform/ui/images/Image.h"

class OFClientContext;
class OFPlayedGame;

// The class-wide delegate of OFPlayedGame's featured games and icon
// downloads (every message optional; see OFClassDelegate).
class OFPlayedGameDelegate {
public:
    virtual void didGetFeaturedGames(const std::vector<core::Ref<OFPlayedGame>>&) {}
    virtual void didFailGetFeaturedGames() {}
    virtual void didGetGameIcon(ui::Image&, OFPlayedGame&) {}
    virtual void didFailGetGameIcon(OFPlayedGame&) {}

protected:
    virtual ~OFPlayedGameDelegate();  // stops being OFPlayedGame's delegate
};

class OFUserGameStat : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "user_game_stat"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_user_game_stat_discovered";
    }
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
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_played_game_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    // The stats of the local player (by the last logged-in id), or null.
    OFUserGameStat* getLocalUsersGameStat(OFClientContext& context) const;
    // The local player's stats say he has the game (false without stats).
    bool isOwnedByCurrentUser(OFClientContext& context) const;

    // The delegate is not owned; clearing it cancels the class's requests.
    static void setDelegate(OFPlayedGameDelegate* delegate);
    // The discovery page "developers_picks", page 1, through the running
    // game-discovery service; without one the failure is reported at once
    // and no handle answered.
    static core::Ref<OFRequestHandle> getFeaturedGames();
    // The icon at iconUrl: from the shared image cache at once (reported
    // before this returns; null handle), else downloaded once
    // (OFRecordPicture). The record must be held until the answer: releasing
    // it cancels its download.
    core::Ref<OFRequestHandle> getGameIcon();
    bool isDownloadingIcon() const { return !m_iconDownload.isEmpty(); }

    std::string name, iconUrl, clientApplicationId;
    uint32_t totalGamerscore = 0, friendsWithApp = 0;
    std::vector<core::Ref<OFUserGameStat>> userGameStats;
    std::string iTunesAppStoreUrl;
    bool favorite = false;
    std::string review;

protected:
    OFPlayedGame() = default;

private:
    OFImageDownloadHolder m_iconDownload;
};

class OFGamerscore : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "gamerscore"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_gamerscore_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    uint32_t userId = 0, gamerscore = 0;

protected:
    OFGamerscore() = default;
};

class OFPlayerReview : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "client_application_user"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_player_review_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    bool favorite = false;
    std::string review;
    core::Ref<OFUser> user;

protected:
    OFPlayerReview() = default;
};
