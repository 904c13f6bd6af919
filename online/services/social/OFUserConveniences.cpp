/*
 * Starts requests on the running user and friends services and turns their replies into messages
 * to the class-wide delegate. Each friends or user call builds its success and failure reports
 * first, then looks up the service, then files the request's handle with the class delegate.
 * Replies arrive as plain objects, so their type is checked before a message is chosen. The two
 * friends calls share one helper and differ in the service method and the pair of messages they
 * pass to it.
 */
#include "online/services/social/OFUserConveniences.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/services/OFRecordPicture.h"
#include "online/services/social/OFFriendsService.h"
#include "online/services/users/OFUserService.h"

namespace {

OFClassDelegate<OFUserDelegate>& classDelegate() {
    return OFClassDelegateOf<OFUserDelegate>();
}

// Records that are not players are skipped, so the result can be shorter than the page.
void appendUsers(const OFPaginatedSeries& page, std::vector<core::Ref<OFUser>>& out) {
    for (const auto& record : page.objects())
        if (auto* user = dynamic_cast<OFUser*>(record.get())) out.push_back(core::keepAlive(user));
}

// One of the friends calls: `ask` starts the request on the friends service.
using FriendsList = void (OFUserDelegate::*)(const std::vector<core::Ref<OFUser>>&, OFUser&);
using FriendsFailure = void (OFUserDelegate::*)(OFUser&);
// Both reports hold a reference to the player, so the record given to the delegate is still alive
// when the reply comes, even if the caller has let go of it.
template <class Ask>
core::Ref<OFRequestHandle> friendsOf(OFUser& user, FriendsList got, FriendsFailure failed, Ask ask) {
    const core::Ref<OFUser> self = core::keepAlive(&user);
    // A reply that is null or not a paginated series still counts as a success, with an empty
    // list.
    const OFDelegate success = classDelegate().reporting([self, got](OFUserDelegate& d, core::Object* reply) {
        auto* series = dynamic_cast<OFPaginatedSeries*>(reply);
        (d.*got)(series ? OFUserConveniences::extractUsersFromPaginatedSeries(*series)
                        : std::vector<core::Ref<OFUser>>{},
                 *self);
    });
    const OFDelegate failure =
        classDelegate().reporting([self, failed](OFUserDelegate& d, core::Object*) { (d.*failed)(*self); });
    // The failure report already exists at this point, so a missing service is reported before the
    // call returns, and the null handle tells the caller that nothing was sent.
    OFFriendsService* friends = OFClientServices::get<OFFriendsService>();
    if (!friends) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return classDelegate().file(ask(*friends, success, failure));
}

}  // namespace

OFUserDelegate::~OFUserDelegate() {
    OFUserConveniences::forgetDelegate(this);
}

void OFUserConveniences::setDelegate(OFUserDelegate* delegate) {
    classDelegate().set(delegate);
}

OFUserDelegate* OFUserConveniences::delegate() {
    return classDelegate().get();
}

void OFUserConveniences::forgetDelegate(const OFUserDelegate* delegate) {
    classDelegate().forget(delegate);
}

core::Ref<OFRequestHandle> OFUserConveniences::getUser(const std::string& userId) {
    const OFDelegate failure =
        classDelegate().reporting([](OFUserDelegate& d, core::Object*) { d.didFailGetUser(); });
    const OFDelegate success = classDelegate().reporting([](OFUserDelegate& d, core::Object* reply) {
        auto* series = dynamic_cast<OFPaginatedSeries*>(reply);
        // The count is checked before the first record is read. A first record of another type
        // gives null as well and so ends as didFailGetUser.
        auto* user = series && series->count() ? dynamic_cast<OFUser*>(series->objectAtIndex(0)) : nullptr;
        if (user)
            d.didGetUser(*user);
        else
            d.didFailGetUser();  // an empty reply names nobody
    });
    OFUserService* users = OFClientServices::get<OFUserService>();
    if (!users) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return classDelegate().file(users->getUser(userId, success, failure));
}

// The lambda may capture user by reference because friendsOf calls it before returning; only the
// reports, which hold their own reference, live longer.
core::Ref<OFRequestHandle> OFUserConveniences::getFriends(OFUser& user) {
    return friendsOf(user, &OFUserDelegate::didGetFriends, &OFUserDelegate::didFailGetFriends,
                     [&](OFFriendsService& friends, const OFDelegate& success, const OFDelegate& failure) {
                         return friends.getAllUsersFollowedByUserAlphabetical(user.userId(), success,
                                                                              failure);
                     });
}

core::Ref<OFRequestHandle> OFUserConveniences::getFriendsWithThisApplication(OFUser& user) {
    // An empty game id is the running game's.
    return friendsOf(user, &OFUserDelegate::didGetFriendsWithThisApplication,
                     &OFUserDelegate::didFailGetFriendsWithThisApplication,
                     [&](OFFriendsService& friends, const OFDelegate& success, const OFDelegate& failure) {
                         return friends.getAllUsersWithAppFollowedByUserAlphabetical("", user.userId(),
                                                                                     success, failure);
                     });
}

core::Ref<OFRequestHandle> OFUserConveniences::getProfilePicture(OFUser& user) {
    return OFRecordPicture::reportTo(user, &OFUser::m_pictureDownload, user.profilePictureUrl(),
                                     &OFUserDelegate::didGetProfilePicture,
                                     &OFUserDelegate::didFailGetProfilePicture);
}

std::vector<core::Ref<OFUser>> OFUserConveniences::extractUsersFromPaginatedSeries(
    const OFPaginatedSeries& series) {
    std::vector<core::Ref<OFUser>> out;
    // A starting capacity, not a limit.
    out.reserve(32);
    // Suppose a reply has the sections "Online Now" with Ann, "A" with Ann and "B" with Bob: the
    // result is Ann, Bob. The title is compared exactly, so a section spelled differently is taken
    // in like the others.
    bool sectioned = false;
    for (const auto& record : series.objects())
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(record.get())) {
            // Set for a skipped section too: a reply with nothing but "Online Now" gives an empty
            // list and is not read as one without sections.
            sectioned = true;
            if (section->page && section->title != "Online Now") appendUsers(*section->page, out);
        }
    if (!sectioned) appendUsers(series, out);
    return out;
}
