#pragma once
// The banner of a received challenge ("ChallengeNotificationView"): "New
// Challenge!", the challenger's picture and "<name> has challenged you!",
// and the challenge's icon ("OFDefaultChallengeIcon.png" until the
// definition's icon URL has downloaded; the banner shows once that download
// has ended, at once without one). Without a challenge the picture, the
// challenger line and the status icon are hidden. Shown for 4 s; a tap runs
// the data's input response (by default: the dashboard's challenge list on
// the game's tab).
//
// Main thread only.
#include <optional>
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/banners/OFNotificationInputResponse.h"
#include "online/dashboard/banners/OFNotificationView.h"

// What the banner reads of a received challenge.
struct OFChallengeSummary {
    core::Ref<OFUser> challenger;  // may be null
    std::string iconUrl;           // the definition's icon; "" for none
};

// "New Challenge!", category 3, type 5, with the challenge and what a tap
// on its banner does.
class OFReceivedChallengeNotificationData : public OFNotificationData {
public:
    static constexpr const char* kText = "New Challenge!";
    // The default response opens the dashboard's challenge list on the
    // "GameProfile" tab.
    static core::Ref<OFReceivedChallengeNotificationData> dataWithChallenge(
        std::optional<OFChallengeSummary> challenge);
    const std::optional<OFChallengeSummary>& receivedChallenge() const { return m_challenge; }
    OFNotificationInputResponse* inputResponse() const { return m_response.get(); }
    void setInputResponse(OFNotificationInputResponse* r) { m_response = core::keepAlive(r); }

private:
    OFReceivedChallengeNotificationData() = default;
    std::optional<OFChallengeSummary> m_challenge;
    core::Ref<OFNotificationInputResponse> m_response;
};

class OFChallengeNotificationView : public OFNotificationView {
public:
    static constexpr const char* kDefaultIcon = "OFDefaultChallengeIcon.png";
    static void showChallengeNotice(OFReceivedChallengeNotificationData* data, ui::View* view,
                                    std::shared_ptr<OFNotificationHost> host);
    void configureWithNotificationData(OFReceivedChallengeNotificationData& data, ui::View* view);

    void setChallengeIcon(OFImageView* v) { m_challengeIcon = core::keepAlive(v); }
    void setChallengerProfileImage(OFImageView* v) { m_profileImage = core::keepAlive(v); }
    void setChallengerText(ui::Label* v) { m_challengerText = core::keepAlive(v); }
    OFImageView* challengeIcon() const { return m_challengeIcon.get(); }
    OFImageView* challengerProfileImage() const { return m_profileImage.get(); }
    ui::Label* challengerText() const { return m_challengerText.get(); }

protected:
    OFChallengeNotificationView() = default;
    friend class OFNotificationView;  // registration makes them

private:
    void iconFinishedDownloading();

    core::Ref<OFImageView> m_challengeIcon;
    core::Ref<OFImageView> m_profileImage;
    core::Ref<ui::Label> m_challengerText;
    core::Ref<OFChallengeNotificationView> m_waiting;  // self, while the icon downloads
};
