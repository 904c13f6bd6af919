// The achievement list's pictures in the game's palette: the round
// unlocked icon of the comparison's columns, the locked icon, the progress
// bar's trough and fill (stretched from a 10-point left cap) and a game's
// default icon.
#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// A gold star on a navy disc with an orange ring.
Canvas unlockedRoundIcon() {
    Canvas c(40, 40);
    c.fill(circle(20, 20, 19), pal::navyLight);
    c.stroke(circle(20, 20, 18), pal::heroOrange, 2);
    c.fill(star(20, 21, 5, 7, 14), pal::hudYellow);
    return c;
}

// A grey padlock on a dim plate.
Canvas lockedIcon() {
    Canvas c(40, 40);
    c.fill(roundedRect(20, 20, 38, 38, 6), withAlpha(pal::navy, 0.9f));
    c.stroke(roundedRect(20, 20, 38, 38, 6), pal::navySelected, 1.5f);
    c.stroke(roundedRect(20, 16, 12, 14, 6), pal::concrete, 3);
    c.fill(roundedRect(20, 25, 20, 14, 3), pal::concrete);
    c.fill(circle(20, 24, 2.2f), pal::navy);
    c.fillRect(Rect{{19, 25}, {2, 4}}, pal::navy);
    return c;
}

// The trough, 24 x 10, its round ends inside the 10-point caps.
Canvas progressTrough() {
    Canvas c(24, 10);
    c.fill(roundedRect(12, 5, 24, 10, 5), pal::night);
    c.stroke(roundedRect(12, 5, 23, 9, 4.5f), pal::navySelected, 1);
    return c;
}

// The fill: orange with a lighter top half.
Canvas progressFill() {
    Canvas c(24, 10);
    c.fill(roundedRect(12, 5, 24, 10, 5), pal::heroOrangeDark);
    c.fill(roundedRect(12, 3.5f, 22, 5, 2.5f), pal::heroOrange);
    return c;
}

// A game without its own icon: a road sign on a navy tile.
Canvas defaultApplicationIcon() {
    Canvas c(40, 40);
    c.fill(roundedRect(20, 20, 38, 38, 7), pal::navyLight);
    c.fill(polygon({{20, 7}, {33, 20}, {20, 33}, {7, 20}}), pal::lineYellow);
    c.stroke(polygon({{20, 12}, {20, 28}}), pal::ink, 3);
    c.stroke(polygon({{15, 17}, {20, 12}, {25, 17}}), pal::ink, 3);
    return c;
}

}  // namespace

void makeAchievementArt(Output& out) {
    out.png("OFUnlockedAchievementIconNotSquare.png", unlockedRoundIcon(), PngKind::RGBA);
    out.png("OFLockedAchievementIcon.png", lockedIcon(), PngKind::RGBA);
    out.png("OFAchievementProgressBackground.png", progressTrough(), PngKind::RGBA);
    out.png("OFAchievementProgressBar.png", progressFill(), PngKind::RGBA);
    out.png("OFDefaultApplicationIcon.png", defaultApplicationIcon(), PngKind::RGBA);
}

}  // namespace gameassets
