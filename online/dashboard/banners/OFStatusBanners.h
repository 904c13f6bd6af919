#pragma once
// The front object's banner seam (OFBannerPresenter) served by the status
// banners: a notice is logged ("Online client: <text>") and goes to its
// dispatcher with the failure icon or none.
// The dashboard's installation keeps one over its dispatcher and hands it to
// the front (OFDashboardInstallation::seams()).
//
// Ownership: the dispatcher is not owned and outlives it. Main thread.
#include "online/client/front/ZaruZudiv.h"

class OFNotification;

class OFStatusBanners final : public OFBannerPresenter {
public:
    explicit OFStatusBanners(OFNotification& notifications) : m_notifications(notifications) {}
    ~OFStatusBanners() override = default;
    OFStatusBanners(const OFStatusBanners&) = delete;
    OFStatusBanners& operator=(const OFStatusBanners&) = delete;

    void showBackgroundNotice(const OFNotificationData& notice, int type, OFNotificationStatus status,
                              const std::string& imageName) override;

private:
    OFNotification& m_notifications;
};
