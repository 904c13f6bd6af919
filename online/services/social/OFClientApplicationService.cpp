/*
 * Builds the requests about games: lists of played games, a player's review, profile page facts,
 * favourites and fan club visits. The operations fill in the local game or the local player for an
 * empty id where they accept one, escape ids as path segments, and hand the request to the base
 * class's send. Several public calls are thin forms of a broader one: the friends list goes
 * through getPlayedGamesInScope, the plain profile through the comparison call, and both favourite
 * calls through setGameIsFavorite. The profile call can also answer from the record held by the
 * context, without a request.
 */
#include "online/services/social/OFClientApplicationService.h"

#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/services/social/OFGameProfileRecords.h"
#include "online/services/social/OFProfileRecords.h"
#include "online/services/social/OFUserRecords.h"

// Lists the record classes this service's replies may contain. A review arrives under the element
// name "client_application_user", the same name setGameIsFavorite uses as its parameter scope.
void OFClientApplicationService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("played_game", &OFPlayedGame::kClass);
    map.addResource("user_game_stat", &OFUserGameStat::kClass);
    addUserRecord(map);
    map.addResource("game_profile_page_info", &OFGameProfilePageInfo::kClass);
    map.addResource("game_profile_page_comparison_info", &OFGameProfilePageComparisonInfo::kClass);
    map.addResource("client_application_user", &OFPlayerReview::kClass);
}

// Returns a copy, so the result stays usable whichever source it came from. The id is not escaped
// here; callers that put it into a path wrap it in OFPathSegment.
std::string OFClientApplicationService::gameOrLocal(const std::string& gameId) const {
    return gameId.empty() ? context().clientApplicationId() : gameId;
}

// An empty id counts as local even when the context holds no last logged-in id.
bool OFClientApplicationService::isLocalUser(const std::string& userId) const {
    return userId.empty() || userId == context().lastLoggedInUserId();
}

core::Ref<OFRequestHandle> OFClientApplicationService::getPlayedGamesInScope(const std::string& scope,
                                                                             int page,
                                                                             const OFDelegate& success,
                                                                             const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page).text("scope", scope);
    return send("GET", "apps.xml", &p, success, failure, 2, "Downloaded Game Information");
}

core::Ref<OFRequestHandle> OFClientApplicationService::getPlayedGamesForLocalUsersFriends(
    int page, const OFDelegate& success, const OFDelegate& failure) {
    return getPlayedGamesInScope("people-of-interest", page, success, failure);
}

core::Ref<OFRequestHandle> OFClientApplicationService::getPlayedGamesForUser(const std::string& userId,
                                                                             bool favoriteGamesOnly, int page,
                                                                             int countPerPage,
                                                                             const OFDelegate& success,
                                                                             const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page).number("per_page", countPerPage);
    // This one test decides both the comparison parameter and the path, so they cannot disagree.
    // With local player "7", userId "42" gives "profiles/42/list_games" with
    // compared_to_user_id=me, while "7" or "" gives "profiles/me/list_games" without it, since
    // comparing the player with himself says nothing.
    const bool other = !isLocalUser(userId);
    if (other) p.text("compared_to_user_id", "me");
    // The flag is added only when wanted; leaving it out, rather than sending "0", asks for the
    // full list.
    if (favoriteGamesOnly) p.flag("only_favorites");
    const std::string who = other ? OFPathSegment(userId) : "me";
    return send("GET", "profiles/" + who + "/list_games", &p, success, failure, 2,
                "Downloaded Game Information");
}

core::Ref<OFRequestHandle> OFClientApplicationService::getPlayerReviewForGame(const std::string& gameId,
                                                                              const std::string& userId,
                                                                              const OFDelegate& success,
                                                                              const OFDelegate& failure) {
    // The path needs a real id here, not "me", so an empty userId is replaced by the last
    // logged-in one. If that is empty too, no player can be named and the call fails without a
    // request.
    const std::string user = userId.empty() ? context().lastLoggedInUserId() : userId;
    if (user.empty()) return failAtOnce(failure);
    // An empty parameter set still hands performAction a writer, where a null pointer would hand
    // it none.
    OFRequestParams none;
    return send("GET",
                "client_applications/" + OFPathSegment(gameOrLocal(gameId)) + "/users/" +
                    OFPathSegment(user) + ".xml",
                &none, success, failure, 2, "Downloading");
}

core::Ref<OFRequestHandle> OFClientApplicationService::getGameProfilePageComparisonInfo(
    const std::string& gameId, const std::string& comparedToUserId, const OFDelegate& success,
    const OFDelegate& failure) {
    // The stored record serves only when no player is compared and the game is the local one,
    // named either by "" or by its own id. The success delegate then runs before this method
    // returns, so a caller hears the answer before it gets the null handle; null here means
    // answered, not failed. With no stored record, or another game's id, the request below is
    // sent.
    if (comparedToUserId.empty()) {
        auto local = context().localGameProfileInfo();
        if (local && (gameId.empty() || local->resourceId() == gameId)) {
            success.invoke(OFPaginatedSeries::paginatedSeriesWithObject(local.get()).get());
            return nullptr;
        }
    }
    OFRequestParams p;
    p.flag("game_profile_page_info");
    // Left out when empty, so the same path and flag serve the plain profile request too.
    if (!comparedToUserId.empty()) p.text("compared_user_id", comparedToUserId);
    return send("GET", "apps/" + OFPathSegment(gameOrLocal(gameId)) + ".xml", &p, success, failure, 2,
                "Downloading Game Information");
}

core::Ref<OFRequestHandle> OFClientApplicationService::getGameProfilePageInfo(const std::string& gameId,
                                                                              const OFDelegate& success,
                                                                              const OFDelegate& failure) {
    // The empty compared id is what makes the stored record eligible as an answer.
    return getGameProfilePageComparisonInfo(gameId, "", success, failure);
}

core::Ref<OFRequestHandle> OFClientApplicationService::setGameIsFavorite(const std::string& gameId,
                                                                         bool favorite, bool hasReview,
                                                                         const std::string& review,
                                                                         const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    OFRequestParams p;
    // Both values go inside the scope, as client_application_user[review] and
    // client_application_user[favorite]. The scope must be closed again before the writer is sent.
    p.openScope("client_application_user");
    if (hasReview) p.text("review", review);
    // Sent in both directions: "1" marks the game and "0" removes the mark.
    p.flag("favorite", favorite).closeScope();
    // With no notice argument this call picks the send overload whose notice defaults to null, so
    // no foreground text is shown.
    return send("POST", "client_applications/" + OFPathSegment(gameOrLocal(gameId)) + "/users/review.xml", &p,
                success, failure, 2);
}

core::Ref<OFRequestHandle> OFClientApplicationService::makeGameFavorite(const std::string& gameId,
                                                                        const std::string& reviewText,
                                                                        const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    // hasReview is true whatever the text, so an empty reviewText is still sent as an empty
    // review.
    return setGameIsFavorite(gameId, true, true, reviewText, success, failure);
}

core::Ref<OFRequestHandle> OFClientApplicationService::unfavoriteGame(const std::string& gameId,
                                                                      const OFDelegate& success,
                                                                      const OFDelegate& failure) {
    // With hasReview false the "" is never sent, so the request carries no review at all.
    return setGameIsFavorite(gameId, false, false, "", success, failure);
}

void OFClientApplicationService::viewedFanClub(const std::string& gameId) {
    OFRequestParams p;
    p.text("client_application_id", gameOrLocal(gameId));
    // The returned handle is dropped and both delegates are empty, so the caller learns nothing of
    // the outcome.
    send("GET", "client_application_users/fan_club", &p, OFDelegate(), OFDelegate(), 3);
}
