#pragma once
// The look the invitation pages share, built in code: row colours on the
// dashboard's dark lists, the headers' background, the framed invitation
// icon, a header fitted to the page's width and its last view, and the
// flow's one-button alerts. Main thread only.
#include <string>

#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "platform/ui/views/View.h"

namespace OFInviteLook {

// The flow's refusal of an empty recipient list (type and compose pages).
inline constexpr const char* kNoneSelectedTitle = "No Friends Selected";
inline constexpr const char* kNoneSelectedMessage = "You must select at least one friend to invite.";

// Light text on the dashboard's dark rows.
inline const gfx::Color kRowTitle{1, 1, 1, 1};
inline const gfx::Color kRowDetail{0.79f, 0.82f, 0.89f, 1};

ui::Color headerBackground();
// The invitation icon, unframed, not stretched, showing `defaultImage` until
// a picture URL is given.
core::Ref<OFImageView> addInviteIcon(ui::View* parent, const gfx::Rect& frame,
                                     const std::string& defaultImage);
// Gives `header` the page's width (320 without a page) and the height down
// to the lower of `last` and `icon`, plus 10 points, then lays it out.
// `last` first grows to fit its text when it is a label.
void fitHeaderBelow(ui::View& header, ui::View& last, ui::View& icon, ui::View* pageView);
// The page's cells made by short name through the controller loader.
void loadCellsByName(OFTableControllerHelper& page);
// An alert with the one button "OK".
void showAlert(const std::string& title, const std::string& message);

}  // namespace OFInviteLook
