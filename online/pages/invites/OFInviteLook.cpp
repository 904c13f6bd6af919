/*
 * Small free functions that give the invitation pages one look. They keep no state of their own:
 * each works on the views or page it is handed, and what they create goes to the caller, the
 * parent view or the page's cell maker. The header fitting depends on order, since the last label
 * must have its final height before the header's bottom is measured.
 */
#include "online/pages/invites/OFInviteLook.h"

#include <algorithm>

#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Label.h"

namespace OFInviteLook {

ui::Color headerBackground() {
    return ui::Color::colorWithRed(0.16f, 0.30f, 0.22f, 1);
}

core::Ref<OFImageView> addInviteIcon(ui::View* parent, const gfx::Rect& frame,
                                     const std::string& defaultImage) {
    core::Ref<OFImageView> icon = OFImageView::imageViewWithFrame(frame);
    icon->setUnframed(true);
    icon->setShouldScaleImageToFillRect(false);
    icon->setDefaultImageNamed(defaultImage);
    parent->addSubview(icon.get());
    return icon;
}

void fitHeaderBelow(ui::View& header, ui::View& last, ui::View& icon, ui::View* pageView) {
    const float width = pageView ? pageView->frame().size.width : 320;
    if (auto* label = dynamic_cast<ui::Label*>(&last)) {
        gfx::Rect frame = label->frame();
        // A label at x 62 on a 320-point page becomes 320 - 62 - 10 = 248 wide; the clamp keeps a
        // very narrow page from giving a negative width.
        frame.size.width = std::max(0.0f, width - frame.origin.x - 10);
        frame.size.height = label->sizeThatFitsText(gfx::Size{frame.size.width, 10000}).height;
        label->setFrame(frame);
    }
    const float bottom = std::max(last.frame().origin.y + last.frame().size.height,
                                  icon.frame().origin.y + icon.frame().size.height);
    header.setFrame(gfx::makeRect(0, 0, width, bottom + 10));
    header.layoutIfNeeded();
}

void loadCellsByName(OFTableControllerHelper& page) {
    // The maker holds the page as a plain pointer and adds no reference, so it must not be called
    // after the page is gone.
    page.setCellMaker([owner = &page](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        // A loaded cell of another class makes the cast, and so the result, null.
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
}

void showAlert(const std::string& title, const std::string& message) {
    if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(title, message, nullptr, "OK", {}))
        alert->show();
}

}  // namespace OFInviteLook
