/*
 * Answers the services' questions about the session by forwarding to the front object's static
 * functions, converting types where the two sides differ: a missing id becomes an empty string, a
 * negative count zero, a success flag a notification status. The only state kept here is the
 * installed screens pointer.
 */
#include "online/client/front/OFFrontContext.h"

#include <utility>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFResource.h"
#include "platform/core/Log.h"

namespace {

// Kept outside the context object, so screens can be installed before shared() is first called.
// Borrowed: whoever installs it clears it with setScreens(nullptr) before destroying it.
OFClientScreens* g_screens = nullptr;

// Keeps a negative saved count from wrapping: 3 stays 3, while -1 gives 0 instead of a huge
// unsigned number.
unsigned counter(int64_t value) {
    return value > 0 ? static_cast<unsigned>(value) : 0u;
}

}  // namespace

OFFrontContext& OFFrontContext::shared() {
    static OFFrontContext context;
    return context;
}

void OFFrontContext::setScreens(OFClientScreens* screens) {
    g_screens = screens;
}

// Null until screens are installed, and again after they are removed.
OFClientScreens* OFFrontContext::screens() {
    return g_screens;
}

void OFFrontContext::screenUnanswered(const char* what) {
    core::log("Online client: no dashboard to show %s", what);
}

bool OFFrontContext::hasUserApprovedOnlineFeatures() {
    return ZaruZudiv::hasUserApprovedRuzez();
}

bool OFFrontContext::isOnline() {
    return ZaruZudiv::isOnline();
}

// An absent id comes back as "", so callers test for empty.
std::string OFFrontContext::clientApplicationId() {
    return ZaruZudiv::clientApplicationId().value_or("");
}

std::string OFFrontContext::lastLoggedInUserId() {
    return ZaruZudiv::lastLoggedInUserId();
}

core::Ref<OFUser> OFFrontContext::localUser() {
    return ZaruZudiv::localUser();
}

// Null is ignored and the current user stays, so this cannot be used to clear the user.
void OFFrontContext::setLocalUser(OFUser* user) {
    if (user) ZaruZudiv::setLocalUser(*user);
}

core::Ref<OFGameProfilePageInfo> OFFrontContext::localGameProfileInfo() {
    return ZaruZudiv::localGameProfileInfo();
}

void OFFrontContext::setLocalGameProfileInfo(OFGameProfilePageInfo& info) {
    ZaruZudiv::setLocalGameProfileInfo(info);
}

std::optional<geo::Location> OFFrontContext::userLocation() {
    return ZaruZudiv::getUserLocation();
}

std::string OFFrontContext::deviceIdentifier() {
    return ZaruZudiv::deviceIdentifier();
}

// Folds the two callbacks into the single one the front takes, of which at most one runs per
// result. Either may be empty, and that outcome then passes silently.
void OFFrontContext::addBootstrapDelegates(std::function<void(std::function<void()>)> succeeded,
                                           std::function<void()> failed) {
    // The success callback receives an empty function as its argument, so it must test it before
    // calling: invoking an empty std::function throws.
    ZaruZudiv::whenBootstrapped([succeeded = std::move(succeeded), failed = std::move(failed)](bool ok) {
        if (ok && succeeded)
            succeeded({});
        else if (!ok && failed)
            failed();
    });
}

double OFFrontContext::lastAnnouncementDate() {
    return ZaruZudiv::lastAnnouncementDateForLocalUser();
}

void OFFrontContext::setLastAnnouncementDate(double secondsSince1970) {
    ZaruZudiv::setLastAnnouncementDateForLocalUser(secondsSince1970);
}

unsigned OFFrontContext::unviewedChallengesCount() {
    return counter(ZaruZudiv::unviewedChallengesCount());
}

unsigned OFFrontContext::pendingFriendsCount() {
    return counter(ZaruZudiv::pendingFriendsCount());
}

unsigned OFFrontContext::unreadInboxTotal() {
    return counter(ZaruZudiv::unreadInboxTotal());
}

bool OFFrontContext::lastLoggedInUserHadFriendsOnBootup() {
    return ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserHadFriendsOnBootup);
}

bool OFFrontContext::userAllowsNotifications() {
    return ZaruZudiv::userFlag(ZaruZudivKeys::kUserAllowsNotifications);
}

// With no front object there is no memory of earlier showings, so the answer is true and a notice
// is shown rather than lost.
bool OFFrontContext::firstShowingOf(std::string_view notice) {
    ZaruZudiv* front = ZaruZudiv::sharedInstance();
    return !front || front->firstShowingOf(notice);
}

// The image name is read from the notice itself and passed separately, since the front takes it as
// its own argument.
void OFFrontContext::showBackgroundNotice(const OFNotificationData& notice, int type, bool success) {
    ZaruZudiv::showNotice(notice, type,
                          success ? OFNotificationStatus::Success : OFNotificationStatus::Failure,
                          notice.imageName());
}

// Unlike showBackgroundNotice(), passes neither a type nor an image name.
void OFFrontContext::setDefaultBackgroundNotice(const OFNotificationData& notice, bool success) {
    ZaruZudiv::setDefaultNotice(notice,
                                success ? OFNotificationStatus::Success : OFNotificationStatus::Failure);
}
