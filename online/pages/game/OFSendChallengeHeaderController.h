#pragma once
// The send page's header ("SendChallengeHeader"): the challenge type's icon
// and title ("Loading..." until the type has come), the challenge's text, a
// message field (its text, else its placeholder, goes with the challenge),
// "Send" (the page's submitChallenge) and, when the game implements
// userRestartedCreateChallenge, "Try Again" (createStrongerChallenge: the
// game hears createStrongerChallenge when it implements it, then the page
// closes). The type is downloaded when the view loads, unless the page has
// it already (setChallengeDefinition); the download keeps
// the header and the page alive until it answers. A failed download or an
// empty answer shows "Error Occurred".
//
// The page is held weakly. Main thread only.
#include "online/dashboard/forms/OFTextFields.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

class OFSendChallengeController;

class OFSendChallengeHeaderController : public ui::ViewController, public OFTableControllerHeader {
public:
    static constexpr const char* kName = "SendChallengeHeader";
    static constexpr const char* kDefaultIcon = "OFDefaultChallengeIcon.png";
    static constexpr const char* kLoading = "Loading...";
    static constexpr const char* kPlaceholder = "Think you can beat me?";
    static constexpr const char* kDownloadFailedTitle = "Error Occurred";
    static constexpr const char* kDownloadFailedMessage =
        "ZaruZudiv failed downloading data. Please check your connection and try again.";
    static void registerClasses(ui::ClassRegistry& registry);

    void setSendChallengeController(OFSendChallengeController* page);
    void loadView() override;
    void viewDidLoad() override;
    void setChallenge(const OFChallengeDefinition& definition);
    bool allowCreateStrongerChallenge() const;
    void createStrongerChallenge();
    void resizeView(ui::View* pageView) override;

    bool finishedDownloadingChallenge() const { return m_finishedDownloadingChallenge; }
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* descriptionLabel() const { return m_descriptionLabel.get(); }
    ui::Button* sendChallengeButton() const { return m_sendChallengeButton.get(); }
    ui::Button* tryAgainButton() const { return m_tryAgainButton.get(); }
    OFDefaultTextField* userMessageTextField() const { return m_userMessageTextField.get(); }

private:
    void sendPressed();
    void definitionDownloadFailed();

    bool m_finishedDownloadingChallenge = false;
    core::Weak<OFSendChallengeController> m_page;
    core::Ref<ui::Label> m_titleLabel, m_descriptionLabel;
    core::Ref<ui::Button> m_sendChallengeButton, m_tryAgainButton;
    core::Ref<OFImageView> m_challengeIconImageView;
    core::Ref<OFDefaultTextField> m_userMessageTextField;
};
