#pragma once
// The approval of the online features asked with an alert ("Yes" / "No")
// until the dashboard's own approval screen exists: the front's approval
// presenter while the dashboard is installed (OFDashboardInstallation). The
// player's answer goes back to the front (ZaruZudiv::userDidApproveRuzez).
// One alert at a time (the front asks once until answered). Main thread.
#include "online/client/front/ZaruZudiv.h"
#include "platform/ui/alerts/AlertView.h"

class OFApprovalAlert final : public core::Object, public ui::AlertViewDelegate, public OFApprovalPresenter {
public:
    static constexpr int32_t kYes = 1;

    void presentApprovalQuestion() override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int32_t index) override;

private:
    core::Ref<ui::AlertView> m_alert;
};
