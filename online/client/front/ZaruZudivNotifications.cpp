/*
 * Builds one information dictionary per client event and hands it to the default notification
 * centre. Functions that report a single number go through postCount, the others fill their
 * dictionary themselves, and both ways end in post, where the centre is called. Nothing is kept
 * here between calls. A caller that also stores the value must therefore store it before posting,
 * or observers that read it back get the old one.
 */
#include "online/client/front/ZaruZudivNotifications.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

namespace ZaruZudivNotifications {

namespace {

// The dictionary is taken by value and moved on, so a temporary is not copied on its way into the
// Value; a named dictionary needs std::move, as in postUserChanged.
void post(const char* name, core::Value::Dictionary info) {
    core::NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
                                                                   core::Value(std::move(info)));
}

// A count of 3 becomes a dictionary with the single entry key = 3.
void postCount(const char* name, const char* key, int64_t count) {
    post(name, {{key, count}});
}

}  // namespace

void postDashboardOrientationChanged(int newOrientation, int oldOrientation) {
    post(OFNSNotificationDashboardOrientationChanged, {{OFNSNotificationInfoNewOrientation, newOrientation},
                                                       {OFNSNotificationInfoOldOrientation, oldOrientation}});
}

void postUnreadInviteCountChangedTo(int64_t count) {
    postCount(OFNSNotificationUnreadInviteCountChanged, OFNSNotificationInfoUnreadInviteCount, count);
}

void postUnreadPostCountChangedTo(int64_t count) {
    postCount(OFNSNotificationUnreadPostCountChanged, OFNSNotificationInfoUnreadPostCount, count);
}

void postUnreadIMCountChangedTo(int64_t count) {
    postCount(OFNSNotificationUnreadIMCountChanged, OFNSNotificationInfoUnreadIMCount, count);
}

void postUnreadInboxCountChangedTo(int64_t count) {
    postCount(OFNSNotificationUnreadInboxCountChanged, OFNSNotificationInfoUnreadInboxCount, count);
}

void postUnreadAnnouncementCountChangedTo(int64_t count) {
    postCount(OFNSNotificationUnreadAnnouncementCountChanged, OFNSNotificationInfoUnreadAnnouncementCount,
              count);
}

void postRemoveFriend(const OFUser& user) {
    post(OFNSNotificationRemoveFriend, {{OFNSNotificationInfoFriend, user.archive()}});
}

void postAddFriend(const OFUser& user) {
    post(OFNSNotificationAddFriend, {{OFNSNotificationInfoFriend, user.archive()}});
}

void postPendingFriendsCountChangedTo(int64_t count) {
    postCount(OFNSNotificationPendingFriendCountChanged, OFNSNotificationInfoPendingFriendCount, count);
}

void postUnviewedChallengeCountChangedTo(int64_t count) {
    postCount(OFNSNotificationUnviewedChallengeCountChanged, OFNSNotificationInfoUnviewedChallengeCount,
              count);
}

// A null user leaves its key out, so observers must test for each key; with both null the
// notification still goes out, with an empty dictionary.
void postUserChanged(const OFUser* previous, const OFUser* current) {
    core::Value::Dictionary info;
    if (previous) info.set(OFNSNotificationInfoPreviousUser, previous->archive());
    if (current) info.set(OFNSNotificationInfoCurrentUser, current->archive());
    post(OFNSNotificationUserChanged, std::move(info));
}

// presence is passed on as given, without a check of its text.
void postFriendPresenceChanged(const OFUser& user, const std::string& presence) {
    core::log("User: %s, Presence: %s", user.name().c_str(), presence.c_str());
    post(OFNSNotificationFriendPresenceChanged, {{"user", user.archive()}, {"presence", presence}});
}

}  // namespace ZaruZudivNotifications
