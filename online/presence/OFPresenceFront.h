#pragma once
// What the presence service needs from the rest of the client: the local
// user's id (the CONNECT login), the discovery notifications and banners
// (the notification code implements them), a friend's presence changing,
// and the dashboard's state for
// pushed posts (which screen is on top, the inbox, the unread counters).
// Tests record the calls.
//
// Main thread. The front outlives the service.
#include <optional>
#include <string>

#include "online/kernel/resource/OFResourceDataMap.h"

class OFResource;

namespace presence {

// Banner categories and types of pushed records.
inline constexpr int kPresenceBannerCategory = 8;
inline constexpr int kOnlineBannerType = 6;
inline constexpr int kMessageBannerType = 8;

class OFPresenceFront {
public:
    enum class DashboardTop { None, Inbox, Conversation, Other };

    virtual std::optional<std::string> localUserId() = 0;
    // The discovery notification `name` carrying `records` (the poller's
    // "OFPollerNotificationKeyResources").
    virtual void postResourcesDiscovered(const std::string& name, const OFResourceRecords& records) = 0;
    // A background banner with the success status.
    virtual void showPresenceBanner(const std::string& text, int category, int type) = 0;
    // A friend went on- or offline: a pushed user record (the installed user
    // class) and its "online" field. The front posts
    // OFNSNotificationFriendPresenceChanged, which the friends page and
    // who-is-playing list reload on while they show.
    virtual void friendPresenceChanged(OFResource& user, bool online) = 0;

    // The controller on top of the showing dashboard (None when it is closed).
    virtual DashboardTop dashboardTop() = 0;
    virtual void reloadInbox() = 0;
    virtual int unreadIMCount() = 0;
    virtual void setUnreadIMCount(int count) = 0;
    virtual int unreadPostCount() = 0;
    virtual void setUnreadPostCount(int count) = 0;

protected:
    virtual ~OFPresenceFront() = default;
};

}  // namespace presence
