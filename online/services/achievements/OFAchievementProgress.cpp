#include "online/services/achievements/OFAchievementProgress.h"

#include "online/client/front/OFClientServices.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/services/OFRecordPicture.h"
#include "online/services/achievements/OFAchievementService.h"

namespace {

// The class-wide delegate: its requests are filed under its module, and a
// reply reaches it only while it is still the one set when the request
// started.
OFClassDelegate<OFAchievementDelegate>& achievementDelegate() {
    return OFClassDelegateOf<OFAchievementDelegate>();
}

OFAchievementService* service() {
    return OFClientServices::get<OFAchievementService>();
}

}  // namespace

namespace OFAchievementProgress {

void setDelegate(OFAchievementDelegate* delegate) {
    achievementDelegate().set(delegate);
}

OFAchievementDelegate* delegate() {
    return achievementDelegate().get();
}

core::Ref<OFAchievement> achievement(const std::string& achievementId) {
    core::Ref<OFAchievement> stored =
        service() ? service()->getAchievementLocalWithUnlockInfo(achievementId) : nullptr;
    return stored ? stored : OFAchievement::withId(achievementId);
}

std::vector<core::Ref<OFAchievement>> achievements() {
    return service() ? service()->getAchievementsLocal() : std::vector<core::Ref<OFAchievement>>{};
}

core::Ref<OFRequestHandle> updateProgressionComplete(OFAchievement& achievement, double percentComplete,
                                                     bool showNotification) {
    const core::Ref<OFAchievement> record = core::keepAlive(&achievement);
    const OFDelegate success = achievementDelegate().reporting(
        [record](OFAchievementDelegate& d, core::Object*) { d.didUpdateProgressionComplete(*record); });
    const OFDelegate failure = achievementDelegate().reporting(
        [record](OFAchievementDelegate& d, core::Object*) { d.didFailUpdateProgressionComplete(*record); });
    if (!service()) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return achievementDelegate().file(service()->updateAchievement(
        achievement.resourceId().value_or(""), percentComplete, showNotification, success, failure));
}

core::Ref<OFRequestHandle> unlock(OFAchievement& achievement) {
    return updateProgressionComplete(achievement, 100.0, false);
}

void deferUpdateProgressionComplete(OFAchievement& achievement, double percentComplete,
                                    bool showNotification) {
    if (service())
        service()->queueUpdateAchievement(achievement.resourceId().value_or(""), percentComplete,
                                          showNotification);
}

void unlockAndDefer(OFAchievement& achievement) {
    deferUpdateProgressionComplete(achievement, 100.0, false);
}

core::Ref<OFRequestHandle> submitDeferredAchievements() {
    const OFDelegate success = achievementDelegate().reporting(
        [](OFAchievementDelegate& d, core::Object*) { d.didSubmitDeferredAchievements(); });
    const OFDelegate failure = achievementDelegate().reporting(
        [](OFAchievementDelegate& d, core::Object*) { d.didFailSubmittingDeferredAchievements(); });
    if (!service()) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return achievementDelegate().file(service()->submitQueuedUpdateAchievements(success, failure));
}

}  // namespace OFAchievementProgress

core::Ref<OFRequestHandle> OFAchievement::getIcon() {
    return OFRecordPicture::reportTo(*this, &OFAchievement::m_iconDownload, iconUrl,
                                     &OFAchievementDelegate::didGetIcon,
                                     &OFAchievementDelegate::didFailGetIcon);
}
