// The dashboard framework's pictures in the game's palette: the count
// badges (left cap, stretchable centre, right cap; red and green), the
// navigation bar, the segmented header's segments (small and large screen),
// the pages' background pattern, the tab bar's plate and selected tab, and
// the table rows' default backgrounds (stretched over any row size).
#include <string>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

constexpr int kBadgeHeight = 27;
constexpr int kBadgeCap = 12;

// One part of a pill `kBadgeHeight` high: the pill is drawn centred at
// `pillCenterX` so a cap shows its rounded half and the centre a flat slice.
Canvas badgePart(int width, float pillCenterX, gfx::Color color) {
    Canvas c(width, kBadgeHeight);
    const float h = float(kBadgeHeight);
    c.fill(roundedRect(pillCenterX, h / 2, 2 * kBadgeCap + 40 - 2, h - 2, (h - 2) / 2), pal::white);
    c.fill(roundedRect(pillCenterX, h / 2, 2 * kBadgeCap + 40 - 5, h - 5, (h - 5) / 2), color);
    return c;
}

void badge(Output& out, const std::string& colourName, gfx::Color color) {
    out.png("OFBadgeLeft" + colourName + ".png", badgePart(kBadgeCap, float(kBadgeCap) + 20, color),
            PngKind::RGBA);
    out.png("OFBadgeRight" + colourName + ".png", badgePart(kBadgeCap, -20, color), PngKind::RGBA);
    out.png("OFBadgeCenter" + colourName + ".png", badgePart(2, 1, color), PngKind::RGBA);
}

// The navigation bar: navy with a lighter top and an orange rule along the
// bottom (y grows upwards).
Canvas navBar() {
    Canvas c(320, 44);
    c.fillRect(Rect{{0, 0}, {320, 44}}, pal::navy);
    c.fillRect(Rect{{0, 22}, {320, 22}}, pal::navyLight);
    c.fillRect(Rect{{0, 0}, {320, 2}}, pal::heroOrange);
    return c;
}

// A segment: a rounded plate whose left 27 points stretch; the selected one
// is orange.
Canvas segment(int height, bool active) {
    Canvas c(64, height);
    const float h = float(height);
    c.fill(roundedRect(32, h / 2, 62, h - 4, 7), active ? pal::heroOrange : pal::navyLight);
    c.stroke(roundedRect(32, h / 2, 61, h - 5, 6.5f), active ? pal::heroOrangeDark : pal::navySelected, 1);
    return c;
}

// The pages' background pattern: faint dots on transparency.
Canvas pattern() {
    Canvas c(16, 16);
    c.fill(circle(4, 4, 1.5f), withAlpha(pal::white, 0.08f));
    c.fill(circle(12, 12, 1.5f), withAlpha(pal::white, 0.08f));
    return c;
}

Canvas tabBarPlate() {
    Canvas c(320, 49);
    c.fillRect(Rect{{0, 0}, {320, 49}}, pal::night);
    c.fillRect(Rect{{0, 47}, {320, 2}}, pal::navySelected);
    return c;
}

Canvas tabBarSelected() {
    Canvas c(80, 49);
    c.fill(roundedRect(40, 24.5f, 76, 45, 6), pal::navySelected);
    c.fillRect(Rect{{10, 2}, {60, 3}}, pal::heroOrange);
    return c;
}

// A table row 320 x 44: a plate of `fill` with a lighter line along its top
// and a dark rule along its bottom (y grows upwards), so rows read apart.
Canvas tableRow(gfx::Color fill, gfx::Color top) {
    Canvas c(320, 44);
    c.fillRect(Rect{{0, 0}, {320, 44}}, fill);
    c.fillRect(Rect{{0, 43}, {320, 1}}, top);
    c.fillRect(Rect{{0, 0}, {320, 1}}, pal::night);
    return c;
}

void tableRows(Output& out) {
    out.png("OFTableCellDefaultBackground.png", tableRow(pal::navy, pal::navyLight), PngKind::RGBA);
    out.png("OFTableCellDefaultBackgroundOdd.png",
            tableRow(mix(pal::navy, pal::navyLight, 0.5f), pal::navySelected), PngKind::RGBA);
    out.png("OFTableCellDefaultBackgroundSelected.png", tableRow(pal::heroOrangeDark, pal::heroOrange),
            PngKind::RGBA);
    out.png("OFTableCellDefaultBackgroundOddSelected.png", tableRow(pal::heroOrange, pal::heroOrange),
            PngKind::RGBA);
    // A section's leading row, which takes no touches: the tab bar's night.
    out.png("OFLeadingCellBackground.png", tableRow(pal::night, pal::navySelected), PngKind::RGBA);
}

}  // namespace

void makeDashboardArt(Output& out) {
    tableRows(out);
    badge(out, "Red", pal::kerbRed);
    badge(out, "Green", pal::grass);
    out.png("OFNavBar.png", navBar(), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegment.png", segment(33, false), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegmentActive.png", segment(33, true), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegmentIPad.png", segment(40, false), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegmentActiveIPad.png", segment(40, true), PngKind::RGBA);
    out.png("OFIntroPattern.png", pattern(), PngKind::RGBA);
    out.png("OFTabBarBackground.png", tabBarPlate(), PngKind::RGBA);
    out.png("OFTabBarActiveItem.png", tabBarSelected(), PngKind::RGBA);
}

}  // namespace gameassets
