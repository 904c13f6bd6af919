/*
 * Prepares a table's header: loading makes its background picture stretchable, and resizeView fits
 * its view to the table.
 */
#include "online/pages/shell/OFPlainTableHeaderController.h"

void OFPlainTableHeaderController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFPlainTableHeaderController, ui::ViewController>(
         "OFPlainTableHeaderController",
         [] { return core::Ref<OFPlainTableHeaderController>(new OFPlainTableHeaderController); })
        .outlet("headerLabel", &OFPlainTableHeaderController::setHeaderLabel)
        .outlet("bgView", &OFPlainTableHeaderController::setBgView);
}

void OFPlainTableHeaderController::awakeFromNib() {
    OFViewController::awakeFromNib();
    // Stretching needs a picture, so a header without a background view or image is left as it is.
    if (m_bgView && m_bgView->image())
        m_bgView->setImage(m_bgView->image()->stretchable(kLeftCap, kTopCap).get());
}

void OFPlainTableHeaderController::resizeView(ui::View* table) {
    if (table) view()->setFrame(gfx::makeRect(0, 0, table->bounds().width(), kHeight));
}
