/*
 * Asks for approval with a two-button alert and tells the front whether the button at index 1 was
 * the one clicked.
 */
#include "online/dashboard/dashboard/OFApprovalAlert.h"

void OFApprovalAlert::presentApprovalQuestion() {
    m_alert = ui::AlertView::alertWithTitle(
        "Online features", "Play online: scores, achievements and friends? You can change this later.", this,
        std::string("No"), {"Yes"});
    if (m_alert) m_alert->show();
}

void OFApprovalAlert::alertViewClickedButtonAtIndex(ui::AlertView*, int32_t index) {
    m_alert = nullptr;
    ZaruZudiv::userDidApproveRuzez(index == kYes);
}
