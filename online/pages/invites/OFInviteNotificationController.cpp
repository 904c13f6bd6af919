/*
 * Builds the invitation overlay, fills it and hands it to the dashboard to show. The class
 * registry connects the outlets through the setters, awakeFromNib then adapts the plate's picture,
 * and showInviteNotification writes the contents before presenting, so the overlay appears already
 * filled. Closing goes through the dashboard and not through the overlay itself.
 */
#include "online/pages/invites/OFInviteNotificationController.h"

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/OFPages.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"

void OFInviteNotificationController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFInviteNotificationController, ui::ViewController>(
         "OFInviteNotificationController",
         [] { return core::Ref<OFInviteNotificationController>(new OFInviteNotificationController); })
        .outlet("headerText", &OFInviteNotificationController::setHeaderText)
        .outlet("notificationText", &OFInviteNotificationController::setNotificationText)
        .outlet("userIcon", &OFInviteNotificationController::setUserIcon)
        .outlet("bgImage", &OFInviteNotificationController::setBgImage)
        .action("dismiss", &OFInviteNotificationController::dismiss);
}

core::Ref<OFInviteNotificationController> OFInviteNotificationController::showInviteNotification(
    const std::string& text, OFUser* sender, const std::string& headerText) {
    core::Ref<OFInviteNotificationController> overlay = OFPages::load<OFInviteNotificationController>();
    if (!overlay) return nullptr;
    // The view is asked for before the outlets are read, so that it exists by then. An outlet that
    // is still missing leaves its piece unfilled and the overlay is presented all the same.
    overlay->view();
    if (overlay->m_headerText) overlay->m_headerText->setText(headerText);
    if (overlay->m_notificationText) overlay->m_notificationText->setText(text);
    if (overlay->m_userIcon) overlay->m_userIcon->useProfilePictureFromUser(sender);
    OFDashboard::presentModalOverlay(overlay.get());
    return overlay;
}

void OFInviteNotificationController::dismiss() {
    OFDashboard::dismissDashboard();
}

void OFInviteNotificationController::awakeFromNib() {
    ui::ViewController::awakeFromNib();
    if (!m_bgImage || !m_bgImage->image()) return;
    const gfx::Size size = m_bgImage->image()->size();
    // The caps are half the size, cut to whole numbers: a 41 by 30 picture gets 20 and 15, so
    // stretching happens at the middle and the corners keep their shape.
    m_bgImage->setImage(m_bgImage->image()->stretchable(int(size.width / 2), int(size.height / 2)).get());
    m_bgImage->setContentMode(ui::ContentMode::ScaleToFill);
}
