#pragma once
// A plain table header ("PlainTableHeader"): a label on a background
// picture stretched from its 11-point left and 22-point top caps, sized by
// the table page (resizeView) to the table's width and 60 points.
// Made once per table by the table helper, which owns it. Main thread only.
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFPlainTableHeaderController : public OFViewController, public OFTableControllerHeader {
public:
    static constexpr const char* kName = "PlainTableHeader";
    static constexpr float kHeight = 60;
    static constexpr int kLeftCap = 11, kTopCap = 22;

    static void registerClasses(ui::ClassRegistry& registry);

    void awakeFromNib() override;
    ui::Label* headerLabel() const { return m_headerLabel.get(); }
    ui::ImageView* bgView() const { return m_bgView.get(); }
    void setHeaderLabel(ui::View* view) { m_headerLabel = core::keepAlive(dynamic_cast<ui::Label*>(view)); }
    void setBgView(ui::View* view) { m_bgView = core::keepAlive(dynamic_cast<ui::ImageView*>(view)); }

    // The header's view becomes (0, 0, the table's width, 60).
    void resizeView(ui::View* table) override;

protected:
    OFPlainTableHeaderController() = default;

private:
    core::Ref<ui::Label> m_headerLabel;
    core::Ref<ui::ImageView> m_bgView;
};
