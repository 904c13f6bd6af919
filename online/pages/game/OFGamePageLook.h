#pragma once
// The look the game area's rows share: light rows (white and a pale grey,
// alternating) with dark text, so every row reads well inside the
// dashboard's frame, the row's labels and its disclosure arrow. Main thread.
#include <string>

#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"

namespace OFGamePageLook {

inline constexpr float kRowHeight = 44;
inline constexpr float kRowWidth = 320;
// Where the disclosure arrow starts (its left edge) in a row.
inline constexpr float kDisclosureX = 290;
inline constexpr const char* kLeaderboardIcon = "OFUnlockedAchievementIcon.png";

// A label in a row: clear background, dark text of `size` points.
core::Ref<ui::Label> rowLabel(const gfx::Rect& frame, float size, bool bold);
// A 32 × 32 picture at the row's left, centred in a row `rowHeight` high.
core::Ref<ui::ImageView> rowIcon(const std::string& picture, float rowHeight = kRowHeight);
// The arrow at kDisclosureX, centred in a row `rowHeight` high.
core::Ref<ui::ImageView> disclosureArrow(float rowHeight);
// Paints the row light: white, or pale grey for odd rows; a touched row
// turns pale green.
void paintRow(ui::TableViewCell& cell, bool odd);

}  // namespace OFGamePageLook
