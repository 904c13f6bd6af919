/*
 * Builds the parts of a game-area row. The label, icon and arrow functions each make a view, set
 * its look and return it for the caller to place, while paintRow hands its two backgrounds
 * straight to the cell. Nothing is kept between calls.
 */
#include "online/pages/game/OFGamePageLook.h"

#include "platform/gfx/SystemFont.h"
#include "platform/ui/views/Color.h"

namespace OFGamePageLook {

core::Ref<ui::Label> rowLabel(const gfx::Rect& frame, float size, bool bold) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(gfx::Color{0.12f, 0.12f, 0.14f, 1});
    label->setFont(
        (bold ? gfx::SystemFont::boldSystemFontOfSize(size) : gfx::SystemFont::systemFontOfSize(size)).get());
    return label;
}

core::Ref<ui::ImageView> rowIcon(const std::string& picture, float rowHeight) {
    core::Ref<ui::ImageView> icon = ui::ImageView::imageViewWithImage(ui::Image::named(picture).get());
    // Half of the height the icon leaves free goes above it: in a row 44 high, (44 - 32) / 2 = 6.
    icon->setFrame(gfx::makeRect(8, (rowHeight - 32) / 2, 32, 32));
    return icon;
}

core::Ref<ui::ImageView> disclosureArrow(float rowHeight) {
    core::Ref<ui::ImageView> arrow =
        ui::ImageView::imageViewWithImage(ui::Image::named("OFTableDisclosureArrow.png").get());
    // In a row 44 high the top edge is at (44 - 13) / 2 = 15.5.
    arrow->setFrame(gfx::makeRect(kDisclosureX, (rowHeight - 13) / 2, 9, 13));
    return arrow;
}

void paintRow(ui::TableViewCell& cell, bool odd) {
    core::Ref<ui::View> background = ui::View::viewWithFrame(cell.bounds());
    background->setBackgroundColor(odd ? ui::Color::colorWithWhite(0.93f, 1)
                                       : ui::Color::colorWithWhite(1, 1));
    cell.setBackgroundView(background.get());
    core::Ref<ui::View> touched = ui::View::viewWithFrame(cell.bounds());
    touched->setBackgroundColor(ui::Color::colorWithRed(0.80f, 0.92f, 0.80f, 1));
    cell.setSelectedBackgroundView(touched.get());
}

}  // namespace OFGamePageLook
