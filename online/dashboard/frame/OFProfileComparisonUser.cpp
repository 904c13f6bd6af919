/*
 * Fills a score label and a picture from one user. The outlets are connected while the interface
 * file loads, and setUser writes only to those already connected, so it belongs after loading.
 */
#include "online/dashboard/frame/OFProfileComparisonUser.h"

#include "online/dashboard/frame/OFDashboardDevice.h"
#include "platform/core/Format.h"

void OFProfileComparisonUser::registerClasses(ui::ClassRegistry& r) {
    r.add<OFProfileComparisonUser, ui::View>(
         "OFProfileComparisonUser",
         [] { return core::Ref<OFProfileComparisonUser>(new OFProfileComparisonUser); })
        .outlet("score", &OFProfileComparisonUser::setScore)
        .outlet("avatar", &OFProfileComparisonUser::setAvatar);
    // The avatar outlet needs this class to be known; the check avoids registering it again when
    // other code already has.
    if (!r.find("OFImageView"))
        r.add<OFImageView, ui::View>("OFImageView", [] { return OFImageView::imageViewWithFrame({}); });
}

void OFProfileComparisonUser::setUser(OFUser* user) {
    m_user = core::keepAlive(user);
    if (m_avatar) {
        m_avatar->setUseFanbaseOverlay(false);
        m_avatar->useProfilePictureFromUser(user);
    }
    // The cast makes the argument match the signed "%d".
    if (m_score) m_score->setText(user ? core::format("%d", static_cast<int>(user->gamerScore())) : "");
}

void OFProfileComparisonUser::awakeFromNib() {
    // A quarter turn: the picture stands upright in a landscape dashboard.
    if (m_avatar && OFDashboardDevice::isInLandscapeMode()) m_avatar->setTransform({0, 1, -1, 0, 0, 0});
}
