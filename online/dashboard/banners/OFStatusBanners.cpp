/*
 * Logs the front object's notice, rebuilds it with the requested type and image name and passes it
 * to the dispatcher together with a status icon name.
 */
#include "online/dashboard/banners/OFStatusBanners.h"

#include "online/dashboard/banners/OFNotification.h"
#include "platform/core/Log.h"

void OFStatusBanners::showBackgroundNotice(const OFNotificationData& notice, int type,
                                           OFNotificationStatus status, const std::string& imageName) {
    // The front object's notices are logged as well (headless runs read them).
    core::log("Online client: %s", notice.notificationText().c_str());
    // The const notice cannot take the image name, so a new record is built from its text and
    // category.
    core::Ref<OFNotificationData> data = OFNotificationData::dataWithTextCategoryAndType(
        notice.notificationText(), notice.notificationCategory(), type);
    data->setImageName(imageName);
    m_notifications.showBackgroundNotice(*data, status == OFNotificationStatus::Failure
                                                    ? OFNotificationStatusFailure
                                                    : OFNotificationStatusSuccess);
}
