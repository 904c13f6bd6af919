/*
 * Builds a one-line strip with a background picture, a text and an arrow, the last two centred as
 * a group. notificationWithText creates the strip and build() does the layout, measuring the text
 * and the arrow before placing either.
 */
#include "online/dashboard/banners/OFDashboardNotificationView.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Device.h"

core::Ref<OFDashboardNotificationView> OFDashboardNotificationView::notificationWithText(
    const std::string& text, bool landscape) {
    return core::makeInitialised(new OFDashboardNotificationView, [&](OFDashboardNotificationView& strip) {
        return strip.build(text, landscape);
    });
}

bool OFDashboardNotificationView::build(const std::string& text, bool landscape) {
    const gfx::Size screen = ui::Screen::mainScreen().bounds().size;
    // Takes the screen bounds as portrait ones, so the landscape width is their height: 480 on a
    // 320 by 480 screen.
    const float width = landscape ? screen.height : screen.width;
    if (!initWithFrame(gfx::makeRect(0, 0, width, kHeight))) return false;

    core::Ref<ui::Image> backgroundImage = ui::Image::named(kBackground);
    m_background = ui::ImageView::imageViewWithFrame(gfx::makeRect(0, 0, width, kHeight));
    m_background->setImage(backgroundImage.get());
    m_background->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(m_background.get());

    core::Ref<gfx::SystemFont> font = gfx::SystemFont::boldSystemFontOfSize(kFontSize);
    const float lineHeight = backgroundImage ? backgroundImage->size().height : kHeight;
    const float textWidth = gfx::sizeWithFont(text, font.get(), {width, lineHeight}).width;
    core::Ref<ui::Image> arrowImage = ui::Image::named(kArrow);
    const gfx::Size arrowSize = arrowImage ? arrowImage->size() : gfx::Size{0, 0};
    // The 2 is the gap between text and arrow. With width 320, text 150 and arrow 10 the group is
    // 162 wide and left is 79; the label ends at 229 and the arrow starts at 231.
    const float contentWidth = std::min(width, textWidth + arrowSize.width + 2);
    const float left = std::floor((width - contentWidth) / 2);

    // The text's room ends at the arrow (the strip's width less the left
    // edge would run a long text under the arrow and off the screen; a
    // long one ends in an ellipsis before the arrow instead).
    const float textRoom = std::max(0.f, contentWidth - arrowSize.width - 2);
    m_label = ui::Label::labelWithFrame(gfx::makeRect(left, 2, textRoom, kHeight));
    m_label->setText(text);
    m_label->setFont(font.get());
    m_label->setTextColor(gfx::Color{157 / 255.f, 157 / 255.f, 157 / 255.f, 1});
    m_label->setShadowColor(gfx::Color{43 / 255.f, 43 / 255.f, 43 / 255.f, 1});
    m_label->setShadowOffset({1, 0});
    // A clear, non-opaque label lets the background picture, added earlier and so behind it, show
    // through.
    m_label->setBackgroundColor(ui::Color::clearColor());
    m_label->setOpaque(false);
    addSubview(m_label.get());

    m_arrow = ui::ImageView::imageViewWithImage(arrowImage.get());
    // Centres the arrow vertically on 12.5 whatever its height: one 11 high gets y 7.
    m_arrow->setFrame(gfx::makeRect(left + contentWidth - arrowSize.width, 10.5f - arrowSize.height / 2 + 2,
                                    arrowSize.width, arrowSize.height));
    addSubview(m_arrow.get());

    setAutoresizesSubviews(true);
    // The flexible top margin keeps the strip at its parent's bottom edge when the parent's height
    // changes.
    setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    return true;
}
