#pragma once
// The dashboard's notification strip: a 21-point bar across the dashboard
// (the screen's width, its height in landscape) with a centred line of
// bold 11-point grey text on "ZaruZudivDashboardNotificationBackground.png"
// and the disclosure arrow "ZaruZudivNotificationDisclosureArrow.png" at
// the text's end. The text and arrow are centred together and never wider
// than the strip. It keeps its place at the bottom of what it is added to
// (flexible top margin) and stretches across. A tap runs its input
// response when it has one.
//
// Made in code; nothing in the client shows one by itself. Main thread.
#include <string>

#include "online/dashboard/banners/OFNotificationInputResponse.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"

class OFDashboardNotificationView : public OFInputResponseView {
public:
    static constexpr float kHeight = 21;
    static constexpr float kFontSize = 11;
    static constexpr const char* kBackground = "ZaruZudivDashboardNotificationBackground.png";
    static constexpr const char* kArrow = "ZaruZudivNotificationDisclosureArrow.png";

    // Lays out for the dashboard in `landscape` (true: the screen's height
    // is the strip's width).
    static core::Ref<OFDashboardNotificationView> notificationWithText(const std::string& text,
                                                                       bool landscape);

    ui::Label* label() const { return m_label.get(); }
    ui::ImageView* arrow() const { return m_arrow.get(); }
    ui::ImageView* background() const { return m_background.get(); }

protected:
    OFDashboardNotificationView() = default;

private:
    // The strip's frame and pieces; false when the view cannot be initialised.
    bool build(const std::string& text, bool landscape);

    core::Ref<ui::ImageView> m_background;
    core::Ref<ui::Label> m_label;
    core::Ref<ui::ImageView> m_arrow;
};
