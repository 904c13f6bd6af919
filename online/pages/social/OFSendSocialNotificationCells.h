#pragma once
// The rows of the posting page (OFSendSocialNotificationController), built
// in code:
//   OFSendSocialNotificationSubmitTextCell ("SendSocialNotificationSubmitText"):
//     the game's or achievement's icon, the fixed line the opener prepared
//     (its font the largest that fits) and the player's message field. The
//     message holds at most maxMessageCharacters characters (code points)
//     however the change comes: typing, pasting or replacing a selection;
//     shortening it is always allowed.
//   OFSendSocialNotificationCell ("SendSocialNotification"): one network: when
//     connected, its icon, "Post to …" and a tick box; when not, "Connect to …".
//   OFNotConnectedToSocialNetworkCell ("NotConnectedToSocialNetwork"): the
//     line shown first while no network is linked.
// Main thread only.
#include <cstdint>
#include <string>

#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/text/TextField.h"

class OFSocialNotificationService;

class OFSendSocialNotificationSubmitTextCell : public OFTableCellHelper, public ui::TextFieldDelegate {
public:
    static constexpr const char* kCellName = "SendSocialNotificationSubmitText";
    static constexpr uint32_t kInitialMaxMessageCharacters = 20;
    static constexpr float kLineFontSize = 15;

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }

    OFImageView* gameIcon() const { return m_gameIcon.get(); }
    ui::Label* prePopulatedText() const { return m_prePopulatedText.get(); }
    ui::TextField* message() const { return m_message.get(); }
    uint32_t maxMessageCharacters() const { return m_maxMessageCharacters; }
    void setMaxMessageCharacters(uint32_t max) { m_maxMessageCharacters = max; }
    // The fixed line in the largest font (15 down to 10 points) that fits it.
    void setPrePopulatedLine(const std::string& text);

    // The icon: the URL the service gives for an image of the game's, else
    // the game's own icon (`gameIconUrl`).
    void setSocialNotificationImageName(OFSocialNotificationService* service, const std::string& imageName,
                                        const std::string& gameIconUrl);
    void setDefaultImageName(const std::string& name);
    void setIconUrl(const std::string& url);

    // Whether a change of the message keeps it within the limit (see above).
    static bool changeKeepsLimit(const std::string& text, ui::TextRange range, const std::string& replacement,
                                 uint32_t maxCharacters);
    bool shouldChangeCharactersInRange(ui::TextField* field, ui::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField* field) override;
    void layoutSubviews() override;

private:
    void fitLineFont();

    core::Ref<OFImageView> m_gameIcon;
    core::Ref<ui::Label> m_prePopulatedText;
    core::Ref<ui::TextField> m_message;
    uint32_t m_maxMessageCharacters = kInitialMaxMessageCharacters;
};

class OFSendSocialNotificationCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "SendSocialNotification";
    static constexpr const char* kChecked = "OFCheckBoxSelected.png";
    static constexpr const char* kUnchecked = "OFCheckBox.png";

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object*) override { refreshViews(); }

    // The network's texts and pictures ("" for none).
    void setNetwork(int32_t type, const std::string& connectText, const std::string& postText,
                    const std::string& connectImage, const std::string& connectedIcon);
    int32_t networkType() const { return m_networkType; }
    bool connectedToNetwork() const { return m_connectedToNetwork; }
    bool checked() const { return m_checked; }
    void setConnectedToNetwork(bool connected);
    void setChecked(bool checked);

    ui::View* connectedView() const { return m_connectedView.get(); }
    ui::View* notConnectedView() const { return m_notConnectedView.get(); }
    ui::Label* postToNetworkLabel() const { return m_postToNetworkLabel.get(); }
    ui::Label* connectToNetworkLabel() const { return m_connectToNetworkLabel.get(); }
    ui::ImageView* sendToNetworkCheckBoxView() const { return m_sendToNetworkCheckBoxView.get(); }

private:
    void refreshViews();

    core::Ref<ui::View> m_connectedView, m_notConnectedView;
    core::Ref<ui::Label> m_connectToNetworkLabel, m_postToNetworkLabel;
    core::Ref<ui::ImageView> m_sendToNetworkCheckBoxView, m_connectToNetworkImage, m_connectedNetworkIcon;
    bool m_connectedToNetwork = false;
    bool m_checked = false;
    int32_t m_networkType = 0;
};

class OFNotConnectedToSocialNetworkCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "NotConnectedToSocialNetwork";
    static constexpr const char* kText = "Connect Twitter or Fanbase below to post about your games.";
    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
};

namespace OFSendSocialNotificationCells {
void registerClasses(ui::ClassRegistry& registry);
}
