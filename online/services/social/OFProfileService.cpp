/*
 * Turns profile calls into GET requests through the inherited send and hands the request's handle
 * back to the caller. The user id decides the path: the word "me" or the id as a path segment. The
 * resource map names the record classes these replies can hold.
 */
#include "online/services/social/OFProfileService.h"

#include "online/client/net/OFPathSegment.h"
#include "online/services/social/OFProfileRecords.h"
#include "online/services/social/OFUserRecords.h"

void OFProfileService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("played_game", &OFPlayedGame::kClass);
    map.addResource("gamerscore", &OFGamerscore::kClass);
    map.addResource("user_game_stat", &OFUserGameStat::kClass);
    addUserRecord(map);
    addCredentialRecord(map);
}

core::Ref<OFRequestHandle> OFProfileService::getProfileForUser(const std::string& userId,
                                                               const OFDelegate& success,
                                                               const OFDelegate& failure) {
    OFRequestParams p;
    // With a last logged in id of "42", the ids "" and "42" both ask for profiles/me/, while "77"
    // asks for profiles/77/ with compared_to_user_id set to "me".
    const bool other = !userId.empty() && userId != context().lastLoggedInUserId();
    if (other) p.text("compared_to_user_id", "me");
    return send("GET", "profiles/" + (other ? OFPathSegment(userId) : std::string("me")) + "/", &p, success,
                failure, 0);
}

core::Ref<OFRequestHandle> OFProfileService::getLocalPlayerProfile(const OFDelegate& success,
                                                                   const OFDelegate& failure) {
    return getProfileForUser("", success, failure);
}

core::Ref<OFRequestHandle> OFProfileService::getGamerscoreForUser(const std::string& userId,
                                                                  const OFDelegate& success,
                                                                  const OFDelegate& failure) {
    OFRequestParams none;
    // Only an empty id becomes "me" here; the local player's own id is sent as it stands.
    return send("GET",
                "profiles/" + (userId.empty() ? std::string("me") : OFPathSegment(userId)) + "/gamerscore",
                &none, success, failure, 0);
}

void OFProfileService::viewedOwnProfilePage() {
    send("GET", "profiles/viewed_own", nullptr, OFDelegate(), OFDelegate(), 3);
}
