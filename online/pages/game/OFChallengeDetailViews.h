#pragma once
// The views of one challenge, built in code:
//   OFChallengeDetailFrame: the challenge in a speech-bubble frame: its
//     type's icon and title, the description, the challenger's picture, name
//     and message in the bubble, and the result with its icon. The detail
//     page's header and the completed-challenge header both show one.
//   OFChallengeDetailHeaderController ("ChallengeDetailHeader"): the detail
//     page's table header: the frame and "Start Challenge", shown only for
//     the local player's own copy, not completed, of a challenge of the
//     running game; the button calls the page's acceptChallenge.
//   OFChallengeDetailCell ("ChallengeDetail"): one player who received the
//     challenge: picture (tag 1), name (2), result icon (4), result text (5)
//     and attempts (7: "1 try", "3 tries"; hidden for 0 or a single-attempt
//     type).
// The header holds its page weakly. Main thread only.
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

class OFChallengeDetailController;

class OFChallengeDetailFrame : public ui::View {
public:
    static constexpr const char* kDefaultIcon = "OFDefaultChallengeIcon.png";
    static constexpr float kWidth = 320;
    static core::Ref<OFChallengeDetailFrame> make();

    bool initWithFrame(const gfx::Rect& frame) override;
    void setChallengeToUser(const OFChallengeToUser& record);
    bool hasChallengeToUserBeenSet() const { return m_hasChallengeToUserBeenSet; }

    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* descriptionLabel() const { return m_descriptionLabel.get(); }
    ui::Label* resultLabel() const { return m_resultLabel.get(); }
    ui::ImageView* resultIcon() const { return m_resultIcon.get(); }
    ui::View* speechBubble() const { return m_speechBubble.get(); }
    ui::Label* challengerNameLabel() const { return m_challengerNameLabel.get(); }
    ui::Label* challengerUserMessageLabel() const { return m_challengerUserMessageLabel.get(); }
    OFImageView* challengeIconPictureView() const { return m_challengeIconPictureView.get(); }
    OFImageView* challengerProfilePictureView() const { return m_challengerProfilePictureView.get(); }

protected:
    OFChallengeDetailFrame() = default;

private:
    bool m_hasChallengeToUserBeenSet = false;
    core::Ref<ui::Label> m_descriptionLabel, m_resultLabel, m_titleLabel;
    core::Ref<ui::ImageView> m_resultIcon;
    core::Ref<ui::View> m_speechBubble;
    core::Ref<OFImageView> m_challengeIconPictureView, m_challengerProfilePictureView;
    core::Ref<ui::Label> m_challengerNameLabel, m_challengerUserMessageLabel;
};

class OFChallengeDetailHeaderController : public ui::ViewController, public OFTableControllerHeader {
public:
    static constexpr const char* kName = "ChallengeDetailHeader";
    static constexpr const char* kStartTitle = "Start Challenge";
    static void registerClasses(ui::ClassRegistry& registry);

    void setChallengeDetailController(OFChallengeDetailController* page);
    void loadView() override;
    void viewDidLoad() override;
    // Fills the frame, shows the start button when the player may start
    // the challenge, and sizes the header to what shows.
    void setChallengeToUser(const OFChallengeToUser& record);
    void resizeView(ui::View* pageView) override;

    ui::Button* startChallengeButton() const { return m_startChallengeButton.get(); }
    OFChallengeDetailFrame* challengeDescriptionContainer() const { return m_frame.get(); }

private:
    void startPressed();
    float contentBottom() const;

    core::Weak<OFChallengeDetailController> m_page;
    core::Ref<ui::Button> m_startChallengeButton;
    core::Ref<OFChallengeDetailFrame> m_frame;
};

class OFChallengeDetailCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ChallengeDetail";
    static constexpr const char* kNotCompleted = "Challenge not completed yet.";
    enum Tag { Picture = 1, Name = 2, ResultIcon = 4, ResultText = 5, Attempts = 7 };

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

    // "%d try" / "%d tries".
    static std::string attemptsText(uint32_t attempts);
};
