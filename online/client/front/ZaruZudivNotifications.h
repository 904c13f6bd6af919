#pragma once
// The online client's change notifications, posted synchronously on the
// default notification centre (core::NotificationCenter) with no sender, so
// observers register by name. Each name's and each information key's text
// is its own constant name. Counts are integers; users are their archives
// (OFTextRecord::archive: "id", "name", …).
//
// The user-changed notification carries whichever of the previous and the
// current user is given (an absent previous user no longer drops the
// current one). The friend-presence notification carries the friend under
// "user" and "online" or "offline" under "presence", and is logged first
// ("User: NAME, Presence: online").
//
// Main thread (like every poster in the client).
#include <cstdint>
#include <string>

#include "online/client/resource/OFUser.h"

#define OF_CLIENT_NOTIFICATION(name) inline constexpr const char* name = #name;
OF_CLIENT_NOTIFICATION(OFNSNotificationDashboardOrientationChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUnreadInviteCountChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUnreadPostCountChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUnreadIMCountChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUnreadInboxCountChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUnreadAnnouncementCountChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationRemoveFriend)
OF_CLIENT_NOTIFICATION(OFNSNotificationAddFriend)
OF_CLIENT_NOTIFICATION(OFNSNotificationPendingFriendCountChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUnviewedChallengeCountChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUserChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationFriendPresenceChanged)
OF_CLIENT_NOTIFICATION(OFNSNotificationUserOnline)
OF_CLIENT_NOTIFICATION(OFNSNotificationUserOffline)
OF_CLIENT_NOTIFICATION(OFNSNotificationGameCenterScoresLoaded)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoNewOrientation)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoOldOrientation)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoUnreadInviteCount)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoUnreadPostCount)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoUnreadIMCount)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoUnreadInboxCount)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoUnreadAnnouncementCount)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoFriend)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoPendingFriendCount)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoUnviewedChallengeCount)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoPreviousUser)
OF_CLIENT_NOTIFICATION(OFNSNotificationInfoCurrentUser)
#undef OF_CLIENT_NOTIFICATION

namespace ZaruZudivNotifications {

void postDashboardOrientationChanged(int newOrientation, int oldOrientation);
void postUnreadInviteCountChangedTo(int64_t count);
void postUnreadPostCountChangedTo(int64_t count);
void postUnreadIMCountChangedTo(int64_t count);
void postUnreadInboxCountChangedTo(int64_t count);
void postUnreadAnnouncementCountChangedTo(int64_t count);
void postRemoveFriend(const OFUser& user);
void postAddFriend(const OFUser& user);
void postPendingFriendsCountChangedTo(int64_t count);
void postUnviewedChallengeCountChangedTo(int64_t count);
void postUserChanged(const OFUser* previous, const OFUser* current);
// A friend went on- or offline (the presence service's pushed user).
void postFriendPresenceChanged(const OFUser& user, const std::string& presence);

}  // namespace ZaruZudivNotifications
