/*
 * Turns the services' requests for screens into calls on the dashboard. The shape queries and the
 * launch and modal requests are passed straight on, while the two notice methods first reduce a
 * record to the data their banner needs and show nothing when no data comes back. State outlives a
 * call in two places: launchSocialNotification leaves a weak reference that socialNotificationSent
 * later locks, and showActionSheet holds an OFSheetAnswer until the sheet's dismissal removes it.
 */
#include "online/pages/OFDashboardScreens.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/banners/OFAchievementNotificationView.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFScreenRequests.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/services/achievements/OFAchievement.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/ActionSheet.h"

namespace {

// One action sheet's answer: the button index goes to the requester once the
// sheet has gone; `gone` lets the holder drop this answer first.
class OFSheetAnswer final : public core::Object, public ui::ActionSheetDelegate {
public:
    OFSheetAnswer(std::function<void(int)> chosen, std::function<void(OFSheetAnswer&)> gone)
        : m_chosen(std::move(chosen)), m_gone(std::move(gone)) {}

    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet*, int32_t index) override {
        // m_gone makes the holder drop its reference, which may be the last one. Without this one
        // the object, and the m_gone function still running inside it, would be destroyed in the
        // middle of the call.
        const core::Ref<OFSheetAnswer> keep = core::keepAlive(this);
        std::function<void(int)> chosen = std::move(m_chosen);
        // Runs before the requester's call-back, so this answer is already out of the holder's
        // list if the call-back puts up another sheet.
        if (m_gone) m_gone(*this);
        // Calling an empty std::function throws, so a requester that passed none is skipped.
        if (chosen) chosen(index);
    }

private:
    std::function<void(int)> m_chosen;
    std::function<void(OFSheetAnswer&)> m_gone;
};

}  // namespace

bool OFDashboardScreens::isLargeScreen() {
    return OFDashboardDevice::isLargeScreen();
}

bool OFDashboardScreens::isInLandscapeMode() {
    return OFDashboardDevice::isInLandscapeMode();
}

void OFDashboardScreens::launchDashboard(const std::string& tabName,
                                         const std::vector<OFScreenRequest>& screens) {
    OFScreenRequests::launchDashboard(tabName, screens);
}

void OFDashboardScreens::presentModal(const OFScreenRequest& screen) {
    OFScreenRequests::presentFramedModal(screen);
}

void OFDashboardScreens::showChallengeNotice(core::Object& challengeToUser) {
    const auto* copy = dynamic_cast<const OFChallengeToUser*>(&challengeToUser);
    if (!copy) {
        core::log("ZaruZudiv: a challenge banner for a %s, not a received challenge",
                  challengeToUser.className().c_str());
        return;
    }
    const OFChallenge* challenge = copy->challenge.get();
    const OFChallengeDefinition* definition = challenge ? challenge->challengeDefinition.get() : nullptr;
    // A missing challenge or definition does not stop the banner here: the challenger is then null
    // and the icon URL empty, and dataWithChallenge decides whether that is enough.
    OFChallengeSummary summary{challenge ? challenge->challenger : core::Ref<OFUser>(),
                               definition ? definition->iconUrl : std::string()};
    core::Ref<OFReceivedChallengeNotificationData> data =
        OFReceivedChallengeNotificationData::dataWithChallenge(std::move(summary));
    if (data) m_banners.showChallengeNotice(*data);
}

void OFDashboardScreens::showAchievementNotice(OFResource* achievement, const std::string&,
                                               double percentComplete) {
    std::optional<OFAchievementSummary> summary;
    // A cast from null gives null, so no achievement and a record of another class both leave the
    // summary empty. The title shown comes from the record; the title argument is not used.
    if (const auto* record = dynamic_cast<const OFAchievement*>(achievement))
        summary = OFAchievementSummary{record->resourceId().value_or(""), record->title,
                                       static_cast<int>(record->gamerscore), record->iconUrl};
    core::Ref<OFUnlockedAchievementNotificationData> data =
        OFUnlockedAchievementNotificationData::dataWithAchievement(std::move(summary), percentComplete);
    if (data) m_banners.showAchievementNotice(*data);
}

void OFDashboardScreens::launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                                  const std::string& imageName,
                                                  const std::string& linkedUrl) {
    core::Ref<OFSendSocialNotificationController> page =
        OFSendSocialNotificationController::pageWithText(text, originalMessage);
    if (!page) return;  // logged by the loader
    // An empty URL means no link, which the page takes as an absent value and not as an empty
    // string.
    const std::optional<std::string> link = linkedUrl.empty() ? std::nullopt : std::optional(linkedUrl);
    if (!imageName.empty()) {
        page->setImageName(imageName, link);
    } else {
        page->setImageType("achievement_definitions", "game_icon", link);
        const core::Ref<OFGameProfilePageInfo> game = ZaruZudiv::localGameProfileInfo();
        // Without a local game profile the page gets no URL, but keeps the image type set above.
        page->setImageUrl(game ? std::optional(game->iconUrl()) : std::nullopt, std::nullopt);
    }
    page->setDismissDashboardWhenSent(true);
    // Set before the dashboard opens, so the page can be found as soon as it is up. A later launch
    // replaces it, so a post's outcome goes to the page opened most recently.
    m_postPage = core::Weak<OFSendSocialNotificationController>(page.get());
    OFDashboard::launchDashboard(nullptr, ZaruZudivDashBoardTabNowPlaying, {page});
}

void OFDashboardScreens::socialNotificationSent(bool succeeded) {
    // The lock fails once the page is gone, and the outcome is then dropped.
    if (const core::Ref<OFSendSocialNotificationController> page = m_postPage.lock())
        page->postAnswered(succeeded);
}

void OFDashboardScreens::openInviteTypeModal(const std::string& inviteIdentifier) {
    const core::Ref<OFSelectInviteTypeController> page =
        OFSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(inviteIdentifier);
    if (page) page->openAsModal();  // else logged by the loader
}

void OFDashboardScreens::showActionSheet(const std::string& title, const std::string& cancelTitle,
                                         const std::string& destructiveTitle,
                                         std::function<void(int)> chosen) {
    const core::Ref<OFSheetAnswer> answer(new OFSheetAnswer(std::move(chosen), [this](OFSheetAnswer& gone) {
        // Matches by address, so dismissing one sheet leaves the answers of other sheets in place.
        std::erase_if(m_sheetAnswers,
                      [&](const core::Ref<core::Object>& held) { return held.get() == &gone; });
    }));
    // The sheet is given a bare pointer to the answer as its delegate, and the empty list means no
    // buttons beyond the destructive and cancel ones.
    const core::Ref<ui::ActionSheet> sheet =
        ui::ActionSheet::sheetWithTitle(title, answer.get(), cancelTitle, destructiveTitle, {});
    if (!sheet) return;  // the call-back goes with the answer, unanswered
    // Held before the sheet is shown, so the answer outlives this call and is already in the list
    // when a dismissal comes to remove it.
    m_sheetAnswers.push_back(answer);
    sheet->showInView(OFDashboard::getTopLevelView());
}
