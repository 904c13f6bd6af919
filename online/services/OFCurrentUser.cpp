/*
 * Answers for the local player: a badge total, and calls that follow, unfollow or favourite
 * through the friends and game services. Each call hands the service two call-backs on this object
 * and files the returned handle under it, which is how setDelegate later finds the requests to
 * cancel. The delegate is held weakly, so it may end before an answer comes.
 */
#include "online/services/OFCurrentUser.h"

core::Ref<OFCurrentUser> OFCurrentUser::make(OFClientContext& context, OFFriendsService& friends,
                                             OFClientApplicationService& games) {
    return core::Ref<OFCurrentUser>(new OFCurrentUser(context, friends, games));
}

// Added up afresh from the context's three counters: 2 unviewed challenges, 1 pending friend and 3
// unread messages give 6.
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
    // Cancelling and forgetting come before the new delegate is stored, so it gets no answers to
    // requests made under the old one.
    OFRequestHandlesForModule::cancelAllRequestsForModule(this);
    m_delegate = core::Weak<core::Object>(delegate);
}

core::Ref<OFRequestHandle> OFCurrentUser::filed(core::Ref<OFRequestHandle> handle) {
    OFRequestHandlesForModule::addHandle(handle.get(), this);
    return handle;
}

void OFCurrentUser::tell(void (OFCurrentUserDelegate::*message)()) {
    // The strong reference keeps the delegate alive until its message returns. A delegate that has
    // ended, or is no OFCurrentUserDelegate, gets nothing.
    const core::Ref<core::Object> delegate = m_delegate.lock();
    if (auto* listener = dynamic_cast<OFCurrentUserDelegate*>(delegate.get())) (listener->*message)();
}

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
