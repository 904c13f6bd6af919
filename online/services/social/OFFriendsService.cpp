/*
 * Changes and queries who follows whom. The three changes share one path per user through
 * following(), where the HTTP method and a parameter tell them apart. The queries for followed
 * users and followers read "users.xml", with the scope parameter choosing the direction:
 * "people-of-interest" for those a user follows, "followers" for those who follow him. Calls about
 * the local player pass an empty id to the general form. One query, isLocalUserFollowingAnyone,
 * puts its own call-back in front of the caller's to turn a page into a yes or no.
 */
#include "online/services/social/OFFriendsService.h"

#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/services/social/OFUserRecords.h"

OF_RECORD_CLASS(OFGamePlayer);

const OFResourceDataMap& OFGamePlayer::getDataMap() const {
    using R = OFGamePlayer;
    // Built once, on the first call, and shared by all OFGamePlayer records.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "app_id", &R::applicationId);
        offields::number(*m, "app_gamerscore", &R::applicationGamerscore);
        offields::flag(*m, "favorite", &R::isFavorite);
        // The user is a nested record rather than a plain value, so it needs its own kind of
        // field; populateKnownResources registers the user class as well.
        addUserField(*m, "user", &R::user);
        return m;
    }();
    return *map;
}

void OFFriendsService::populateKnownResources(OFResourceNameMap& map) {
    addUserRecord(map);
    map.addResource("game_player", &OFGamePlayer::kClass);
    addCredentialRecord(map);
}

// For user "42" each change goes to "users/42/following.xml": POST follows, DELETE stops
// following, and DELETE with follower=yes removes that user as a follower.
core::Ref<OFRequestHandle> OFFriendsService::following(const char* method, const std::string& userId,
                                                       const OFRequestParams& p, const char* notice,
                                                       const OFDelegate& success, const OFDelegate& failure) {
    // Checked here once for all three changes; an empty id would otherwise give
    // "users//following.xml", which names nobody.
    if (userId.empty()) return failAtOnce(failure);
    return send(method, "users/" + OFPathSegment(userId) + "/following.xml", &p, success, failure, 2, notice);
}

core::Ref<OFRequestHandle> OFFriendsService::makeLocalUserFollow(const std::string& userId,
                                                                 const OFDelegate& success,
                                                                 const OFDelegate& failure) {
    // The temporary parameters live until this full expression ends, so the reference stays valid
    // for the whole of following().
    return following("POST", userId, OFRequestParams(), "Followed", success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::makeLocalUserStopFollowing(const std::string& userId,
                                                                        const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    return following("DELETE", userId, OFRequestParams(), "Stopped Following", success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::removeLocalUsersFollower(const std::string& followerId,
                                                                      const OFDelegate& success,
                                                                      const OFDelegate& failure) {
    OFRequestParams p;
    // This parameter is all that separates the request from makeLocalUserStopFollowing. Without it
    // the local player would stop following the user instead of losing a follower.
    p.text("follower", "yes");
    return following("DELETE", followerId, p, "Removed Follower", success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::isLocalUserFollowingAnyone(const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    OFRequestParams p;
    // One entry on one page is enough, because only whether the list is empty matters.
    p.number("page", 1).number("per_page", 1).text("user_id", "me").text("scope", "people-of-interest");
    return send("GET", "users.xml", &p,
                OFDelegate(this, CORE_SELECTOR(OFFriendsService, onIsLocalUserFollowingAnyone), success),
                failure, 0);
}

void OFFriendsService::onIsLocalUserFollowingAnyone(core::Object* series, core::Object* nextCall) {
    // A reply that is not a series makes the page null and is answered as false, the same as an
    // empty page; it does not become a failure.
    auto* page = dynamic_cast<OFPaginatedSeries*>(series);
    // The caller gets an OFBoolean rather than the series. If nothing was chained, the answer is
    // dropped.
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall))
        next->invokeWith(OFBoolean::with(page && page->count() > 0).get());
}

// Adds the user and scope to what the caller has already put into p, so p is changed and should
// serve one request. The paged and the alphabetical lists differ only in what they add beforehand.
core::Ref<OFRequestHandle> OFFriendsService::getUsersFollowedByUser(const std::string& userId,
                                                                    OFRequestParams& p,
                                                                    const OFDelegate& success,
                                                                    const OFDelegate& failure) {
    p.text("user_id", userId.empty() ? std::string("me") : userId).text("scope", "people-of-interest");
    return send("GET", "users.xml", &p, success, failure, 2, "Downloaded Friends");
}

core::Ref<OFRequestHandle> OFFriendsService::getUsersFollowedByUser(const std::string& userId, int page,
                                                                    const OFDelegate& success,
                                                                    const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page);
    return getUsersFollowedByUser(userId, p, success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::getUsersFollowedByLocalUser(int page, const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    // The empty id becomes "me" in the shared overload, so no login id is needed here.
    return getUsersFollowedByUser("", page, success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::getAllUsersFollowedByUserAlphabetical(
    const std::string& userId, const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    // Takes the place of a page number: the call asks for the whole list at once and sends no
    // "page" parameter.
    p.flag("full_alphabetical_list");
    return getUsersFollowedByUser(userId, p, success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::getAllUsersFollowedByLocalUserAlphabetical(
    const OFDelegate& success, const OFDelegate& failure) {
    return getAllUsersFollowedByUserAlphabetical("", success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::getUsersFollowingUser(const std::string& userId,
                                                                   bool excludeUsersFollowedByTarget,
                                                                   int page, const OFDelegate& success,
                                                                   const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page);
    // An empty id leaves user_id out altogether, whereas the queries for followed users send "me"
    // in that case.
    if (!userId.empty()) p.text("user_id", userId);
    p.text("scope", "followers");
    // Added only when set, so leaving it out keeps the full list of followers.
    if (excludeUsersFollowedByTarget) p.flag("im-not-following");
    return send("GET", "users.xml", &p, success, failure, 2, "Downloaded Followers");
}

core::Ref<OFRequestHandle> OFFriendsService::getUsersFollowingLocalUser(int page,
                                                                        bool excludeUsersFollowedByTarget,
                                                                        const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    // The two signatures order page and the flag differently. An int and a bool convert into each
    // other silently, so a swapped pair would still compile: page 3 would become true and false
    // would become page 0.
    return getUsersFollowingUser("", excludeUsersFollowedByTarget, page, success, failure);
}

// Narrows the followed users to those with one game. It writes its own user and scope parameters
// rather than using getUsersFollowedByUser, so a change to the user or scope there must be
// repeated here.
core::Ref<OFRequestHandle> OFFriendsService::getUsersWithAppFollowedByUser(const std::string& gameId,
                                                                           const std::string& userId,
                                                                           int page,
                                                                           const OFDelegate& success,
                                                                           const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page)
        .text("user_id", userId.empty() ? std::string("me") : userId)
        .text("scope", "people-of-interest")
        .text("with_client_application", gameId.empty() ? context().clientApplicationId() : gameId);
    return send("GET", "users.xml", &p, success, failure, 2, "Downloaded Friends");
}

core::Ref<OFRequestHandle> OFFriendsService::getUsersWithAppFollowedByLocalUser(const std::string& gameId,
                                                                                int page,
                                                                                const OFDelegate& success,
                                                                                const OFDelegate& failure) {
    // The gameId is passed on as it is, so an empty one still means the local game; the empty user
    // means "me".
    return getUsersWithAppFollowedByUser(gameId, "", page, success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::getAllUsersWithAppFollowedByUserAlphabetical(
    const std::string& gameId, const std::string& userId, const OFDelegate& success,
    const OFDelegate& failure) {
    OFRequestParams p;
    // These go in first and the shared overload then appends user_id and scope, so the request
    // holds the full list flag, the game, not_sectioned, the user and the scope, in that order.
    p.flag("full_alphabetical_list")
        .text("with_client_application", gameId.empty() ? context().clientApplicationId() : gameId)
        .text("not_sectioned", "yes");
    return getUsersFollowedByUser(userId, p, success, failure);
}

core::Ref<OFRequestHandle> OFFriendsService::getInvitableFriends(int page, const OFDelegate& success,
                                                                 const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page);
    // No user is named in the path or the parameters. With no notice text the call resolves to the
    // send overload that takes a notice object, left null here.
    return send("GET", "invites/new/invitable_friends", &p, success, failure, 0);
}
