#pragma once
// A small facade about the local player for game code: who he is, the badge
// counts, and three one-shot actions (stop following a player, follow a
// player, mark the game as a favourite) that report to one delegate.
//
// The delegate is held weakly (a core::Object that also implements
// OFCurrentUserDelegate): a delegate that goes away is simply not called.
// Every hook has a default that does nothing. Setting the delegate (to
// anything, null included) cancels the requests still running for the old
// one, so no message reaches a delegate that was replaced.
//
// Main thread. The context and the services outlive the facade.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/social/OFFriendsService.h"

class OFUsersCredentialService;

class OFCurrentUserDelegate {
public:
    virtual void didCheckConnectedToSocialNetwork(bool /*connected*/) {}
    virtual void didFailCheckConnectedToSocialNetwork() {}
    virtual void didUnfriend() {}
    virtual void didFailUnfriend() {}
    virtual void didSendFriendRequest() {}
    virtual void didFailSendFriendRequest() {}
    virtual void didFavoriteCurrentGame() {}
    virtual void didFailFavoriteCurrentGame() {}

protected:
    virtual ~OFCurrentUserDelegate() = default;
};

class OFCurrentUser : public core::Object, public OFCallbackable {
public:
    static core::Ref<OFCurrentUser> make(OFClientContext& context, OFFriendsService& friends,
                                         OFClientApplicationService& games);

    core::Ref<OFUser> currentUser() const { return m_context.localUser(); }
    bool hasFriends() const { return m_context.lastLoggedInUserHadFriendsOnBootup(); }
    unsigned unviewedChallengesCount() const { return m_context.unviewedChallengesCount(); }
    bool allowsAutoSocialNotifications() const { return m_context.userAllowsNotifications(); }
    // Unviewed challenges + pending friends + unread inbox, as unsigned sums.
    unsigned badgeCount() const;

    // `delegate` must also be an OFCurrentUserDelegate to hear anything.
    void setDelegate(core::Object* delegate);
    core::Ref<OFRequestHandle> unfriend(const OFUser& user);
    core::Ref<OFRequestHandle> sendFriendRequest(const OFUser& user);
    core::Ref<OFRequestHandle> favoriteCurrentGame(const std::string& reviewText);
    // Asks for the linked credentials: connected when the reply's first
    // section holds a Twitter or Fanbase credential (an e-mail one alone is
    // not); a reply without sections is a failure.
    core::Ref<OFRequestHandle> checkConnectedToSocialNetwork(OFUsersCredentialService& credentials);

    bool canReceiveCallbacksNow() override { return true; }

private:
    OFCurrentUser(OFClientContext& context, OFFriendsService& friends, OFClientApplicationService& games)
        : m_context(context), m_friends(friends), m_games(games) {}
    // Files the handle under this facade and answers it.
    core::Ref<OFRequestHandle> filed(core::Ref<OFRequestHandle> handle);
    void tell(void (OFCurrentUserDelegate::*message)());
    void onUnfriended(core::Object*, core::Object*) { tell(&OFCurrentUserDelegate::didUnfriend); }
    void onUnfriendFailed(core::Object*, core::Object*) { tell(&OFCurrentUserDelegate::didFailUnfriend); }
    void onFollowed(core::Object*, core::Object*) { tell(&OFCurrentUserDelegate::didSendFriendRequest); }
    void onFollowFailed(core::Object*, core::Object*) {
        tell(&OFCurrentUserDelegate::didFailSendFriendRequest);
    }
    void onFavorited(core::Object*, core::Object*) { tell(&OFCurrentUserDelegate::didFavoriteCurrentGame); }
    void onFavoriteFailed(core::Object*, core::Object*) {
        tell(&OFCurrentUserDelegate::didFailFavoriteCurrentGame);
    }
    void onCredentials(core::Object* series, core::Object*);
    void onCredentialsFailed(core::Object*, core::Object*) {
        tell(&OFCurrentUserDelegate::didFailCheckConnectedToSocialNetwork);
    }

    OFClientContext& m_context;
    OFFriendsService& m_friends;
    OFClientApplicationService& m_games;
    core::Weak<core::Object> m_delegate;
};
