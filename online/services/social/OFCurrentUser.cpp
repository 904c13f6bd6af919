/*
 * Runs the local player's one-shot actions through the friends, game and credential services and
 * reports each outcome to a single weakly held delegate. Each action passes delegates that point
 * back at this object, and files the returned handle under it so that setDelegate can find and
 * cancel it. The private call-backs then translate the outcome into one delegate message, mostly
 * through tell.
 */
#include "online/services/social/OFCurrentUser.h"

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/services/users/OFCredentials.h"
#include "online/services/users/OFUsersCredentialService.h"

core::Ref<OFCurrentUser> OFCurrentUser::make(OFClientContext& context, OFFriendsService& friends,
                                             OFClientApplicationService& games) {
    return core::Ref<OFCurrentUser>(new OFCurrentUser(context, friends, games));
}

unsigned OFCurrentUser::badgeCount() const {
    return m_context.unviewedChallengesCount() + m_context.pendingFriendsCount() +
           m_context.unreadInboxTotal();
}

void OFCurrentUser::setDelegate(core::Object* delegate) {
    // The registry only forgets a module's handles; the requests themselves
    // are cancelled here so that no message follows.
    for (const auto& group : OFRequestHandlesForModule::groups())
        if (group->module() == this)
            for (const auto& handle : group->handles()) handle->cancel();
    // Must come after the loop: once the registry has dropped this module's handles, the loop
    // could no longer find them to cancel.
    OFRequestHandlesForModule::cancelAllRequestsForModule(this);
    m_delegate = core::Weak<core::Object>(delegate);
}

// The module key is this object, the same one setDelegate compares with; an action that skipped
// this step would keep running after the delegate was replaced.
core::Ref<OFRequestHandle> OFCurrentUser::filed(core::Ref<OFRequestHandle> handle) {
    OFRequestHandlesForModule::addHandle(handle.get(), this);
    return handle;
}

void OFCurrentUser::tell(void (OFCurrentUserDelegate::*message)()) {
    // The lock holds a strong reference for the length of the call, so a delegate whose last owner
    // lets go of it inside the message lives until the message returns. The cast yields null both
    // for a delegate that is gone and for one that does not implement the interface, and nothing
    // is called then.
    const core::Ref<core::Object> delegate = m_delegate.lock();
    if (auto* listener = dynamic_cast<OFCurrentUserDelegate*>(delegate.get())) (listener->*message)();
}

// This ends only the local player's following of the user; it does not remove the user as a
// follower.
core::Ref<OFRequestHandle> OFCurrentUser::unfriend(const OFUser& user) {
    return filed(m_friends.makeLocalUserStopFollowing(
        user.userId(), OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onUnfriended)),
        OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onUnfriendFailed))));
}

core::Ref<OFRequestHandle> OFCurrentUser::sendFriendRequest(const OFUser& user) {
    return filed(m_friends.makeLocalUserFollow(
        user.userId(), OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onFollowed)),
        OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onFollowFailed))));
}

core::Ref<OFRequestHandle> OFCurrentUser::favoriteCurrentGame(const std::string& reviewText) {
    return filed(m_games.makeGameFavorite(m_context.clientApplicationId(), reviewText,
                                          OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onFavorited)),
                                          OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onFavoriteFailed))));
}

core::Ref<OFRequestHandle> OFCurrentUser::checkConnectedToSocialNetwork(
    OFUsersCredentialService& credentials) {
    return filed(credentials.getIndex(true, OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onCredentials)),
                                      OFDelegate(this, CORE_SELECTOR(OFCurrentUser, onCredentialsFailed))));
}

void OFCurrentUser::onCredentials(core::Object* series, core::Object*) {
    auto* reply = dynamic_cast<OFPaginatedSeries*>(series);
    // Only the first section is read. A reply of another type, an empty one, or a first object
    // that is not a section all give null and are reported as a failed check.
    auto* first = reply && reply->count() > 0
                      ? dynamic_cast<OFTableSectionDescription*>(reply->objectAtIndex(0))
                      : nullptr;
    if (!first || !first->page) {
        tell(&OFCurrentUserDelegate::didFailCheckConnectedToSocialNetwork);
        return;
    }
    // Objects that are not credentials are skipped, and one match is enough. A section with an
    // empty page is a completed check that reports false, unlike a missing section, which is a
    // failure.
    bool connected = false;
    for (size_t i = 0; i < first->page->count(); ++i)
        if (auto* c = dynamic_cast<OFUsersCredential*>(first->page->objectAtIndex(i)))
            connected = connected || c->isTwitter() || c->isFanbase();
    // tell takes messages without arguments, so this one, which carries a bool, repeats the lock
    // and cast itself.
    const core::Ref<core::Object> delegate = m_delegate.lock();
    if (auto* listener = dynamic_cast<OFCurrentUserDelegate*>(delegate.get()))
        listener->didCheckConnectedToSocialNetwork(connected);
}
