#include "online/client/front/OFFrontContext.h"

#include <utility>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFResource.h"
#include "platform/core/Log.h"

namespace {

OFClientContext* g_screens = nullptr;

unsigned counter(int64_t value) {
    return value > 0 ? static_cast<unsigned>(value) : 0u;
}

}  // namespace

OFFrontContext& OFFrontContext::shared() {
    static OFFrontContext context;
    return context;
}

void OFFrontContext::setScreens(OFClientContext* screens) {
    g_screens = screens;
}

OFClientContext* OFFrontContext::screensFor(const char* what) {
    if (!g_screens) core::log("Online client: no dashboard to show %s", what);
    return g_screens;
}

bool OFFrontContext::hasUserApprovedOnlineFeatures() {
    return ZaruZudiv::hasUserApprovedRuzez();
}

bool OFFrontContext::isOnline() {
    return ZaruZudiv::isOnline();
}

std::string OFFrontContext::clientApplicationId() {
    return ZaruZudiv::clientApplicationId().value_or("");
}

std::string OFFrontContext::lastLoggedInUserId() {
    return ZaruZudiv::lastLoggedInUserId();
}

core::Ref<OFUser> OFFrontContext::localUser() {
    return ZaruZudiv::localUser();
}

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

void OFFrontContext::addBootstrapDelegates(std::function<void(std::function<void()>)> succeeded,
                                           std::function<void()> failed) {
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

bool OFFrontContext::firstShowingOf(std::string_view notice) {
    ZaruZudiv* front = ZaruZudiv::sharedInstance();
    return !front || front->firstShowingOf(notice);
}

void OFFrontContext::showBackgroundNotice(const OFNotificationData& notice, int type, bool success) {
    ZaruZudiv::showNotice(notice, type,
                          success ? OFNotificationStatus::Success : OFNotificationStatus::Failure,
                          notice.imageName());
}

void OFFrontContext::setDefaultBackgroundNotice(const OFNotificationData& notice, bool success) {
    ZaruZudiv::setDefaultNotice(notice,
                                success ? OFNotificationStatus::Success : OFNotificationStatus::Failure);
}

void OFFrontContext::showAchievementNotice(OFResource* achievement, const std::string& title,
                                           double percentComplete) {
    // The dashboard's banner (icon, title, gamer score) while it is installed.
    if (g_screens) {
        g_screens->showAchievementNotice(achievement, title, percentComplete);
        return;
    }
    // Without it, a plain notice of category 6 (the achievement notices); the
    // record rides along as user data.
    core::Ref<OFNotificationData> notice = OFNotificationData::dataWithText(
        percentComplete >= 100.0 ? "Achievement Unlocked!" : title, 6, achievement);
    showBackgroundNotice(*notice, kSubmissionBanner, true);
}

bool OFFrontContext::isLargeScreen() {
    return g_screens && g_screens->isLargeScreen();
}

bool OFFrontContext::isInLandscapeMode() {
    return g_screens && g_screens->isInLandscapeMode();
}

void OFFrontContext::showChallengeNotice(core::Object& challengeToUser) {
    if (OFClientContext* s = screensFor("the received challenge")) s->showChallengeNotice(challengeToUser);
}

void OFFrontContext::launchDashboard(const std::string& tabName,
                                     const std::vector<OFScreenRequest>& screens) {
    if (OFClientContext* s = screensFor(tabName.c_str())) s->launchDashboard(tabName, screens);
}

void OFFrontContext::presentModal(const OFScreenRequest& screen) {
    if (OFClientContext* s = screensFor(screen.controllerName.c_str())) s->presentModal(screen);
}

void OFFrontContext::openInviteTypeModal(const std::string& inviteIdentifier) {
    if (OFClientContext* s = screensFor("the invite types")) s->openInviteTypeModal(inviteIdentifier);
}

void OFFrontContext::launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                              const std::string& imageName, const std::string& linkedUrl) {
    if (OFClientContext* s = screensFor("the social notification"))
        s->launchSocialNotification(text, originalMessage, imageName, linkedUrl);
}

void OFFrontContext::socialNotificationSent(bool succeeded) {
    if (g_screens) g_screens->socialNotificationSent(succeeded);
}

void OFFrontContext::showActionSheet(const std::string& title, const std::string& cancelTitle,
                                     const std::string& destructiveTitle, std::function<void(int)> chosen) {
    if (OFClientContext* s = screensFor(title.c_str()))
        s->showActionSheet(title, cancelTitle, destructiveTitle, std::move(chosen));
}
