#pragma once
// The front object's banner seam (OFBannerPresenter) served by the status
// banners: a notice is logged ("Online client: <text>") and goes to the
// dispatcher with the failure icon or none.
// The dashboard's installation hands it to the front
// (OFDashboardInstallation::seams()).
//
// Main thread.
#include "online/client/front/ZaruZudiv.h"

class OFStatusBanners final : public OFBannerPresenter {
public:
    static OFStatusBanners& shared();
    void showBackgroundNotice(const OFNotificationData& notice, int type, OFNotificationStatus status,
                              const std::string& imageName) override;

private:
    OFStatusBanners() = default;
    ~OFStatusBanners() override = default;
};
