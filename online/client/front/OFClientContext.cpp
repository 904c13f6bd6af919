/*
 * Gives the neutral answers of a context that overrides nothing, and forwards screen requests to
 * the object screens() returns. That object is asked for anew on every request, so it may come and
 * go while the context lives; when it is null, a request falls back to a banner, a report to
 * screenUnanswered, or nothing. The static operations read one shared pointer, set through
 * setCurrent, and give empty answers while it is null.
 */
#include "online/client/front/OFClientContext.h"

#include <charconv>
#include <utility>

#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFUser.h"

namespace {

// A borrowed pointer: destroying a context does not reset it, so whoever set it must call
// setCurrent(nullptr) before that context goes away.
OFClientContext* g_current = nullptr;

}  // namespace

// The number only decides whether the id counts; the text itself is returned unchanged. "0" and
// "abc" give "", while "42" stays "42".
std::string OFClientContext::localUserId() {
    std::string id = lastLoggedInUserId();
    return OFUserIdValue(id) > 0 ? id : std::string();
}

core::Ref<OFUser> OFClientContext::localUser() {
    return nullptr;
}

core::Ref<OFGameProfilePageInfo> OFClientContext::localGameProfileInfo() {
    return nullptr;
}

void OFClientContext::addBootstrapDelegates(std::function<void(std::function<void()>)>,
                                            std::function<void()> failed) {
    // The failure runs before this call returns, so the caller must have its state ready
    // beforehand. The other callback is dropped uncalled.
    if (failed) failed();
}

bool OFClientContext::firstShowingOf(std::string_view notice) {
    // emplace adds only a name not yet in the set and reports whether it did, so a single call
    // both asks and remembers.
    return m_noticesShown.emplace(notice).second;
}

double OFClientContext::lastAnnouncementDate() {
    // The same number ZaruZudiv uses for a player without a stored date, so ordinary dates compare
    // as later.
    return -62135596800.0;  // the distant past: year 1
}

bool OFClientContext::isLargeScreen() {
    OFClientScreens* s = screens();
    return s && s->isLargeScreen();
}

bool OFClientContext::isInLandscapeMode() {
    OFClientScreens* s = screens();
    return s && s->isInLandscapeMode();
}

void OFClientContext::showAchievementNotice(OFResource* achievement, const std::string& title,
                                            double percentComplete) {
    // Returning the forwarded call ends the method, so the fallback below runs only without
    // screens. The other forwarders with a fallback work the same way.
    if (OFClientScreens* s = screens()) return s->showAchievementNotice(achievement, title, percentComplete);
    core::Ref<OFNotificationData> notice = OFNotificationData::dataWithText(
        percentComplete >= 100.0 ? "Achievement Unlocked!" : title, 6, achievement);
    showBackgroundNotice(*notice, kSubmissionBanner, true);
}

void OFClientContext::showChallengeNotice(core::Object& challengeToUser) {
    if (OFClientScreens* s = screens()) return s->showChallengeNotice(challengeToUser);
    screenUnanswered("the received challenge");
}

void OFClientContext::launchDashboard(const std::string& tabName,
                                      const std::vector<OFScreenRequest>& requests) {
    if (OFClientScreens* s = screens()) return s->launchDashboard(tabName, requests);
    // The pointer belongs to tabName, so an override of screenUnanswered that wants to keep the
    // text must copy it.
    screenUnanswered(tabName.c_str());
}

void OFClientContext::presentModal(const OFScreenRequest& screen) {
    if (OFClientScreens* s = screens()) return s->presentModal(screen);
    screenUnanswered(screen.controllerName.c_str());
}

void OFClientContext::openInviteTypeModal(const std::string& inviteIdentifier) {
    if (OFClientScreens* s = screens()) return s->openInviteTypeModal(inviteIdentifier);
    screenUnanswered("the invite types");
}

void OFClientContext::launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                               const std::string& imageName, const std::string& linkedUrl) {
    if (OFClientScreens* s = screens())
        return s->launchSocialNotification(text, originalMessage, imageName, linkedUrl);
    screenUnanswered("the social notification");
}

void OFClientContext::socialNotificationSent(bool succeeded) {
    if (OFClientScreens* s = screens()) s->socialNotificationSent(succeeded);
}

void OFClientContext::showActionSheet(const std::string& title, const std::string& cancelTitle,
                                      const std::string& destructiveTitle, std::function<void(int)> chosen) {
    if (OFClientScreens* s = screens())
        return s->showActionSheet(title, cancelTitle, destructiveTitle, std::move(chosen));
    screenUnanswered(title.c_str());
}

OFClientContext* OFClientContext::current() {
    return g_current;
}

void OFClientContext::setCurrent(OFClientContext* context) {
    g_current = context;
}

std::string OFClientContext::currentClientApplicationId() {
    return g_current ? g_current->clientApplicationId() : std::string();
}

bool OFClientContext::currentIsOnline() {
    return g_current && g_current->isOnline();
}

std::string OFClientContext::currentLocalUserId() {
    return g_current ? g_current->localUserId() : std::string();
}

core::Ref<OFUser> OFClientContext::currentLocalUser() {
    return g_current ? g_current->localUser() : nullptr;
}

int64_t OFUserIdValue(const std::string& userId) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(userId.data(), userId.data() + userId.size(), value);
    // The whole text must be consumed, so "12a" gives 0 although its digits parse. Empty text, a
    // leading space or plus sign, and a number too large for 64 bits also give 0, and "-5" parses
    // but fails the test for being above 0.
    return error == std::errc() && end == userId.data() + userId.size() && value > 0 ? value : 0;
}
