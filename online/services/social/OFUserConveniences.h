#pragma once
// The class-level calls of a player record (OFUser) for a game without the
// dashboard, over the running services (OFClientServices::get; without the
// service a call reports its failure at once and sends nothing), each
// reported to the one class-wide delegate (OFClassDelegate): clearing it
// cancels the requests started here, a delegate replaced meanwhile hears
// nothing of them, and a delegate clears itself when it is destroyed.
//
//   getUser(id)                    OFUserService::getUser: didGetUser with
//                                  the reply's first record; a reply
//                                  without one is didFailGetUser
//   getFriends(user)               everyone the player follows, by name
//   getFriendsWithThisApplication  those of them who play the running game
//   getProfilePicture(user)        the picture from the shared image cache
//                                  at once, else downloaded (OFRecordPicture)
//                                  and kept in the cache under its URL
//
// The friends calls answer every player once: a sectioned reply's players
// are gathered from its sections, leaving out "Online Now" (its players are
// in their own sections too).
//
// These live here rather than on the record because the record sits below
// the services. Main thread only.
#include <vector>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFUser.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "platform/ui/images/Image.h"

// What the player record's class-level calls report. Every message has a
// default that does nothing.
class OFUserDelegate {
public:
    virtual void didGetUser(OFUser&) {}
    virtual void didFailGetUser() {}
    virtual void didGetFriends(const std::vector<core::Ref<OFUser>>&, OFUser&) {}
    virtual void didFailGetFriends(OFUser&) {}
    virtual void didGetFriendsWithThisApplication(const std::vector<core::Ref<OFUser>>&, OFUser&) {}
    virtual void didFailGetFriendsWithThisApplication(OFUser&) {}
    virtual void didGetProfilePicture(ui::Image&, OFUser&) {}
    virtual void didFailGetProfilePicture(OFUser&) {}

protected:
    virtual ~OFUserDelegate();  // stops being the delegate
};

class OFUserConveniences {
public:
    OFUserConveniences() = delete;

    static void setDelegate(OFUserDelegate* delegate);
    static OFUserDelegate* delegate();
    static void forgetDelegate(const OFUserDelegate* delegate);

    // Each answers the request's handle, null when nothing was sent.
    static core::Ref<OFRequestHandle> getUser(const std::string& userId);
    static core::Ref<OFRequestHandle> getFriends(OFUser& user);
    static core::Ref<OFRequestHandle> getFriendsWithThisApplication(OFUser& user);
    // Null as well when the picture came from the cache (reported before
    // this returns) or the address was refused.
    static core::Ref<OFRequestHandle> getProfilePicture(OFUser& user);

    // The players of a friends reply, in order: every section's records but
    // "Online Now"'s, or the records of a reply without sections.
    static std::vector<core::Ref<OFUser>> extractUsersFromPaginatedSeries(const OFPaginatedSeries& series);
};
