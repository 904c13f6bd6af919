#include "online/dashboard/dashboard/OFApprovalAlert.h"

void OFApprovalAlert::presentApprovalQuestion() {
    alert_ = ui::AlertView::alertWithTitle(
        "Online features", "Play online: scores, achievements and friends? You can change this later.", this,
        std::string("No"), {"Yes"});
    if (alert_) alert_->show();
}

void OFApprovalAlert::alertViewClickedButtonAtIndex(ui::AlertView*, int32_t index) {
    alert_ = nullptr;
    ZaruZudiv::userDidApproveRuzez(index == kYes);
}
