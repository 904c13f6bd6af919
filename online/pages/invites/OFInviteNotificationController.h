#pragma once
// The overlay that announces an invitation over the game
// ("InviteNotification"): a header line, the invitation's text and the
// sender's picture on a plate (its picture stretched from its middle). It
// is shown as the dashboard's modal overlay; its "dismiss" action (the
// whole plate is a button) closes the dashboard with it.
//
// Ownership: the outlets are retained; the dashboard's root keeps the page
// while it shows. Main thread.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

class OFInviteNotificationController : public ui::ViewController {
public:
    static constexpr const char* kName = "InviteNotification";

    static void registerClasses(ui::ClassRegistry& registry);
    // Loads the overlay, fills the header, the text and the sender's picture
    // (`sender` may be null: the other-player default) and presents it over
    // the game. Null, logged, when the overlay does not load.
    static core::Ref<OFInviteNotificationController> showInviteNotification(const std::string& text,
                                                                            OFUser* sender,
                                                                            const std::string& headerText);

    ui::Label* headerText() const { return m_headerText.get(); }
    ui::Label* notificationText() const { return m_notificationText.get(); }
    OFImageView* userIcon() const { return m_userIcon.get(); }
    ui::ImageView* bgImage() const { return m_bgImage.get(); }
    void setHeaderText(ui::Label* label) { m_headerText = core::keepAlive(label); }
    void setNotificationText(ui::Label* label) { m_notificationText = core::keepAlive(label); }
    void setUserIcon(OFImageView* icon) { m_userIcon = core::keepAlive(icon); }
    void setBgImage(ui::ImageView* image) { m_bgImage = core::keepAlive(image); }

    // Closes the dashboard the overlay is shown in.
    void dismiss();
    // The file's outlets are connected: the plate's picture becomes stretchable.
    void awakeFromNib() override;

protected:
    OFInviteNotificationController() = default;

private:
    core::Ref<ui::Label> m_headerText;
    core::Ref<ui::Label> m_notificationText;
    core::Ref<OFImageView> m_userIcon;
    core::Ref<ui::ImageView> m_bgImage;
};
