#pragma once
// The dashboard's questions about games (the client-application service):
// the games a player played or marked as favourite, the games the local
// player's friends play, one player's review of a game, the facts of a
// game's profile page (optionally beside another player's), and recording
// a favourite, a review and a visit to a game's fan club.
//
// The local game's profile without a compared player is answered from the
// stored record, with no request. Each operation answers the request handle
// (null when nothing was sent); success delegates get the reply's
// OFPaginatedSeries. Main thread; see OFContextService for ownership.
#include <string>

#include "online/services/social/OFContextService.h"

class OFClientApplicationService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFClientApplicationService";
    static core::Ref<OFClientApplicationService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFClientApplicationService>(new OFClientApplicationService), parts);
    }

    core::Ref<OFRequestHandle> getPlayedGamesInScope(const std::string& scope, int page,
                                                     const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getPlayedGamesForLocalUsersFriends(int page, const OFDelegate& success,
                                                                  const OFDelegate& failure);
    // userId "" or the local player's id: the local player's games ("me").
    core::Ref<OFRequestHandle> getPlayedGamesForUser(const std::string& userId, bool favoriteGamesOnly,
                                                     int page, int countPerPage, const OFDelegate& success,
                                                     const OFDelegate& failure);
    // gameId "": the local game; userId "": the local player.
    core::Ref<OFRequestHandle> getPlayerReviewForGame(const std::string& gameId, const std::string& userId,
                                                      const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getGameProfilePageComparisonInfo(const std::string& gameId,
                                                                const std::string& comparedToUserId,
                                                                const OFDelegate& success,
                                                                const OFDelegate& failure);
    core::Ref<OFRequestHandle> getGameProfilePageInfo(const std::string& gameId, const OFDelegate& success,
                                                      const OFDelegate& failure);
    // review: sent only when `hasReview`.
    core::Ref<OFRequestHandle> setGameIsFavorite(const std::string& gameId, bool favorite, bool hasReview,
                                                 const std::string& review, const OFDelegate& success,
                                                 const OFDelegate& failure);
    core::Ref<OFRequestHandle> makeGameFavorite(const std::string& gameId, const std::string& reviewText,
                                                const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> unfavoriteGame(const std::string& gameId, const OFDelegate& success,
                                              const OFDelegate& failure);
    // Silent (type 3), no call-backs.
    void viewedFanClub(const std::string& gameId);

protected:
    OFClientApplicationService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    std::string gameOrLocal(const std::string& gameId) const;
    bool isLocalUser(const std::string& userId) const;
};
