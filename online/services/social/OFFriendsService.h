#pragma once
// One-sided following (the friends service): the local player follows or
// stops following a player, removes a follower, asks whether he follows
// anybody, and lists the players a player follows, the players that follow
// him, the followed players who own a game and the friends that can still
// be invited. OFGamePlayer ("game_player") is a player as a player of one
// game.
//
// Every followed-users list sends "user_id" (the given id, else "me") and
// "scope" = "people-of-interest"; the followers list sends "user_id" only
// when one is given. isLocalUserFollowingAnyone answers an OFBoolean.
//
// Main thread; see OFContextService for ownership.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/services/social/OFContextService.h"

class OFGamePlayer : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "game_player"; }
    const OFResourceDataMap& getDataMap() const override;

    core::Ref<OFUser> user;
    std::string applicationId;
    uint32_t applicationGamerscore = 0;
    bool isFavorite = false;

protected:
    OFGamePlayer() = default;
};

// A boxed boolean handed to a success delegate.
class OFBoolean : public core::Object {
public:
    static core::Ref<OFBoolean> with(bool value) {
        core::Ref<OFBoolean> b(new OFBoolean);
        b->value = value;
        return b;
    }
    bool value = false;

protected:
    OFBoolean() = default;
};

class OFFriendsService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFFriendsService";
    static core::Ref<OFFriendsService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFFriendsService>(new OFFriendsService), parts);
    }

    core::Ref<OFRequestHandle> makeLocalUserFollow(const std::string& userId, const OFDelegate& success,
                                                   const OFDelegate& failure);
    core::Ref<OFRequestHandle> makeLocalUserStopFollowing(const std::string& userId,
                                                          const OFDelegate& success,
                                                          const OFDelegate& failure);
    core::Ref<OFRequestHandle> removeLocalUsersFollower(const std::string& followerId,
                                                        const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> isLocalUserFollowingAnyone(const OFDelegate& success,
                                                          const OFDelegate& failure);

    core::Ref<OFRequestHandle> getUsersFollowedByUser(const std::string& userId, int page,
                                                      const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getUsersFollowedByLocalUser(int page, const OFDelegate& success,
                                                           const OFDelegate& failure);
    core::Ref<OFRequestHandle> getAllUsersFollowedByUserAlphabetical(const std::string& userId,
                                                                     const OFDelegate& success,
                                                                     const OFDelegate& failure);
    core::Ref<OFRequestHandle> getAllUsersFollowedByLocalUserAlphabetical(const OFDelegate& success,
                                                                          const OFDelegate& failure);
    core::Ref<OFRequestHandle> getUsersFollowingUser(const std::string& userId,
                                                     bool excludeUsersFollowedByTarget, int page,
                                                     const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getUsersFollowingLocalUser(int page, bool excludeUsersFollowedByTarget,
                                                          const OFDelegate& success,
                                                          const OFDelegate& failure);
    core::Ref<OFRequestHandle> getUsersWithAppFollowedByUser(const std::string& gameId,
                                                             const std::string& userId, int page,
                                                             const OFDelegate& success,
                                                             const OFDelegate& failure);
    core::Ref<OFRequestHandle> getUsersWithAppFollowedByLocalUser(const std::string& gameId, int page,
                                                                  const OFDelegate& success,
                                                                  const OFDelegate& failure);
    core::Ref<OFRequestHandle> getAllUsersWithAppFollowedByUserAlphabetical(const std::string& gameId,
                                                                            const std::string& userId,
                                                                            const OFDelegate& success,
                                                                            const OFDelegate& failure);
    core::Ref<OFRequestHandle> getInvitableFriends(int page, const OFDelegate& success,
                                                   const OFDelegate& failure);

    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFFriendsService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    // Adds "user_id" (or "me") and the scope, then GETs users.xml.
    core::Ref<OFRequestHandle> getUsersFollowedByUser(const std::string& userId, OFRequestParams& params,
                                                      const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> following(const char* method, const std::string& userId,
                                         const OFRequestParams& p, const char* notice,
                                         const OFDelegate& success, const OFDelegate& failure);
    void onIsLocalUserFollowingAnyone(core::Object* series, core::Object* nextCall);
};
