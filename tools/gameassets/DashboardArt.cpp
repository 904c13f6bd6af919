// The dashboard framework's pictures in the game's palette: the count
// badges (left cap, stretchable centre, right cap; red and green), the
// navigation bar, the segmented header's segments (small and large screen),
// the pages' background pattern and the button panel's and profile header's
// patterns, the shell's pictures (the content frame's borders, the large
// screen's shadow, the player banner's plate, offline plate,
// score separator and picture frames), the tab bar's plate and selected tab, the
// rounded panel's border, the tabbed dashboard's three image tabs (now
// playing, my account, games) in their portrait, landscape and large-screen
// widths with the divider between them, the table rows' default
// backgrounds (stretched over any row size), the ticker strip's bar and
// close button (small and large screen), the loading panel (its centre
// piece and the edge tile repeated beside it) and the plain table header's
// plate (stretched from 11/22-point caps).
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
// is orange. The plate leaves 2 clear points on the left and 3 on the right:
// the header lays its segments out from x = -1 to 4 points past its right
// edge, so the last segment's rounded end still lies inside the header.
Canvas segment(int height, bool active) {
    Canvas c(64, height);
    const float h = float(height);
    // The chosen segment's orange is dark enough for its white label.
    c.fill(roundedRect(31.5f, h / 2, 59, h - 4, 7), active ? pal::heroOrangeDark : pal::navyLight);
    c.stroke(roundedRect(31.5f, h / 2, 58, h - 5, 6.5f), active ? pal::heroOrange : pal::navySelected, 1);
    return c;
}

// The pages' background pattern: faint dots on transparency.
Canvas pattern() {
    Canvas c(16, 16);
    c.fill(circle(4, 4, 1.5f), withAlpha(pal::white, 0.08f));
    c.fill(circle(12, 12, 1.5f), withAlpha(pal::white, 0.08f));
    return c;
}

// The button panel's pattern: faint diagonal stripes on transparency.
Canvas buttonPanelPattern() {
    Canvas c(12, 12);
    c.stroke(polygon({{0, 0}, {12, 12}}), withAlpha(pal::white, 0.06f), 2);
    return c;
}

// The profile header's pattern: a faint chequer of small squares.
Canvas profilePattern() {
    Canvas c(8, 8);
    c.fillRect(Rect{{0, 0}, {4, 4}}, withAlpha(pal::white, 0.05f));
    c.fillRect(Rect{{4, 4}, {4, 4}}, withAlpha(pal::white, 0.05f));
    return c;
}

// The border round framed content, 51 x 51 with 25-point caps: a dark
// green ring 6 points wide at the sides and 8 at the top and bottom with a
// bright inner rule, clear inside; the round one has rounded outer corners.
Canvas contentFrameBorder(bool round) {
    Canvas c(51, 51);
    gfx::Path ring = round ? roundedRect(25.5f, 25.5f, 51, 51, 10) : roundedRect(25.5f, 25.5f, 51, 51, 0.5f);
    const gfx::Path inner = roundedRect(25.5f, 25.5f, 39, 35, 4);
    ring.addPath(inner);
    c.fill(ring, pal::shellDarkGreen, gfx::FillRule::EvenOdd);
    c.stroke(inner, pal::shellMiddleGreen, 1.5f);
    return c;
}

// The shadow behind the dashboard on a large screen: a soft dark plate
// (30-point caps) whose edge fades out.
Canvas dashboardShadow() {
    Canvas c(61, 61);
    for (int step = 0; step < 6; ++step) {
        const float inset = float(step);
        c.fill(roundedRect(30.5f, 30.5f, 61 - 2 * inset, 61 - 2 * inset, 10 - inset),
               withAlpha(pal::ink, 0.09f));
    }
    return c;
}

// The player banner's plate (caps 10 and 21): middle green over dark green
// with a bright rule along its top (y grows upwards).
Canvas playerBanner() {
    Canvas c(64, 44);
    c.fillRect(Rect{{0, 0}, {64, 44}}, pal::shellDarkGreen);
    c.fillRect(Rect{{0, 22}, {64, 22}}, mix(pal::shellDarkGreen, pal::shellMiddleGreen, 0.7f));
    c.fillRect(Rect{{0, 42}, {64, 2}}, withAlpha(pal::shellBrightGreen, 0.6f));
    return c;
}

// The banner of a player who is not there, and the game tab's strip while
// offline, 320 x 42 (shown at its size or stretched over the banner): the
// now-playing banner's road, dimmed to a grey-green plate.
Canvas offlineBanner() {
    Canvas c(320, 42);
    const Color plate = mix(pal::shellDarkGreen, pal::asphaltDark, 0.6f);
    c.fillRect(Rect{{0, 0}, {320, 42}}, plate);
    c.fillRect(Rect{{0, 21}, {320, 21}}, mix(plate, pal::asphaltLight, 0.3f));
    for (int x = 8; x < 320; x += 40)
        c.fillRect(Rect{{float(x), 19}, {20, 3}}, withAlpha(pal::lineWhite, 0.18f));
    c.fillRect(Rect{{0, 40}, {320, 2}}, withAlpha(pal::asphaltLight, 0.8f));
    return c;
}

// The rule before the gamer score (caps 0 and 1): dark then bright.
Canvas scoreSeparator() {
    Canvas c(2, 4);
    c.fillRect(Rect{{0, 0}, {1, 4}}, withAlpha(pal::ink, 0.6f));
    c.fillRect(Rect{{1, 0}, {1, 4}}, withAlpha(pal::shellBrightGreen, 0.5f));
    return c;
}

// The frame round the banner's picture: a yellow rounded ring `side`
// points across with a hole of `hole` points.
Canvas playerPictureFrame(int side, int hole) {
    Canvas c(side, side);
    const float mid = float(side) / 2;
    gfx::Path ring = roundedRect(mid, mid, float(side), float(side), 7);
    ring.addPath(roundedRect(mid, mid, float(hole), float(hole), 5));
    c.fill(ring, pal::shellYellow, gfx::FillRule::EvenOdd);
    return c;
}

void shellPictures(Output& out) {
    out.png("OFContentFrameBorder.png", contentFrameBorder(false), PngKind::RGBA);
    out.png("OFContentFrameBorderRound.png", contentFrameBorder(true), PngKind::RGBA);
    out.png("OFDashboardShadow.png", dashboardShadow(), PngKind::RGBA);
    out.png("OFPlayerBanner.png", playerBanner(), PngKind::RGBA);
    out.png("OFNowPlayingBannerOffline.png", offlineBanner(), PngKind::RGBA);
    out.png("OFPlayerRuzezPts.png", scoreSeparator(), PngKind::RGBA);
    out.png("OFPlayerFrame.png", playerPictureFrame(42, 36), PngKind::RGBA);
    out.png("OFPlayerFrameIPad.png", playerPictureFrame(58, 50), PngKind::RGBA);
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

// The rounded panel's border: a light 1-point line round a 10.5-point
// corner, 10 points of cap on each side of one stretched row and column.
Canvas roundedRectBorder() {
    Canvas c(21, 21);
    c.stroke(roundedRect(10.5f, 10.5f, 20, 20, 9.5f), withAlpha(pal::white, 0.55f), 1);
    return c;
}

// The tabbed dashboard's image tabs, 36 points high: a plate with a glyph.
// Normal: light plate, navy glyph; "Hit" (selected): orange plate, white
// glyph; "Disabled": light plate, faint glyph.
enum class TabGlyph { NowPlaying, MyAccount, Discovery };
enum class TabState { Normal, Hit, Disabled };
constexpr int kTabHeight = 36;

void tabGlyph(Canvas& c, TabGlyph glyph, float cx, float cy, gfx::Color ink) {
    switch (glyph) {
        case TabGlyph::NowPlaying:  // a play mark in a ring
            c.stroke(circle(cx, cy, 11), ink, 2);
            c.fill(polygon({{cx - 4, cy - 6}, {cx - 4, cy + 6}, {cx + 7, cy}}), ink);
            break;
        case TabGlyph::MyAccount:  // a head over shoulders
            c.fill(circle(cx, cy + 5, 5), ink);
            c.fill(roundedRect(cx, cy - 7, 20, 9, 4.5f), ink);
            break;
        case TabGlyph::Discovery:  // a magnifier
            c.stroke(circle(cx - 2, cy + 2, 7), ink, 2.5f);
            c.stroke(polygon({{cx + 3, cy - 3}, {cx + 10, cy - 10}}), ink, 3);
            break;
    }
}

Canvas dashboardTab(TabGlyph glyph, TabState state, int width) {
    Canvas c(width, kTabHeight);
    const float w = float(width), h = float(kTabHeight);
    const bool hit = state == TabState::Hit;
    c.fill(roundedRect(w / 2, h / 2, w - 4, h - 4, 6), hit ? pal::heroOrange : rgb(0xE9E9E9));
    const gfx::Color ink = hit                           ? pal::white
                           : state == TabState::Disabled ? withAlpha(pal::navy, 0.3f)
                                                         : pal::navy;
    tabGlyph(c, glyph, w / 2, h / 2, ink);
    return c;
}

Canvas tabDivider() {
    Canvas c(2, kTabHeight);
    c.fillRect(Rect{{0, 4}, {1, kTabHeight - 8}}, withAlpha(pal::navy, 0.35f));
    c.fillRect(Rect{{1, 4}, {1, kTabHeight - 8}}, withAlpha(pal::white, 0.6f));
    return c;
}

void dashboardTabs(Output& out) {
    struct Variant {
        const char* name;
        int width;
    };
    // Three tabs fill the dashboard's width: 320, 480 and 640 points.
    constexpr Variant kVariants[] = {{"Portrait", 106}, {"Landscape", 160}, {"IPad", 213}};
    struct Tab {
        const char* name;
        TabGlyph glyph;
        bool disabled;
    };
    constexpr Tab kTabs[] = {{"NowPlaying", TabGlyph::NowPlaying, false},
                             {"MyRuzez", TabGlyph::MyAccount, true},
                             {"Discovery", TabGlyph::Discovery, true}};
    for (const Tab& tab : kTabs)
        for (const Variant& v : kVariants) {
            const std::string stem = std::string("OFDashboardTab") + tab.name + v.name;
            out.png(stem + ".png", dashboardTab(tab.glyph, TabState::Normal, v.width), PngKind::RGBA);
            out.png(stem + "Hit.png", dashboardTab(tab.glyph, TabState::Hit, v.width), PngKind::RGBA);
            if (tab.disabled)
                out.png(stem + "Disabled.png", dashboardTab(tab.glyph, TabState::Disabled, v.width),
                        PngKind::RGBA);
        }
    out.png("OFTabBarDivider.png", tabDivider(), PngKind::RGBA);
}

// The ticker strip's bar, 24 points high: a night plate with a rounded left
// end, an orange flag on the 40-point cap the strip keeps, a lighter top
// line and an orange rule along the bottom; the rest stretches.
Canvas tickerBar(float flagHeight) {
    Canvas c(64, 24);
    c.fill(roundedRect(40, 12, 80, 24, 6), pal::night);
    c.fillRect(Rect{{0, 23}, {64, 1}}, pal::navySelected);
    c.fillRect(Rect{{0, 0}, {64, 1}}, pal::heroOrange);
    c.fill(polygon({{7, 12 - flagHeight / 2}, {7, 12 + flagHeight / 2}, {16, 12}}), pal::heroOrange);
    return c;
}

// The close button at the strip's right end: the plate's rounded end and a
// white cross in a ring.
Canvas tickerClose(float ringRadius) {
    Canvas c(29, 24);
    c.fill(roundedRect(8, 12, 40, 24, 6), pal::night);
    c.fillRect(Rect{{0, 23}, {23, 1}}, pal::navySelected);
    c.fillRect(Rect{{0, 0}, {23, 1}}, pal::heroOrange);
    c.fill(circle(14, 12, ringRadius), pal::navyLight);
    c.stroke(circle(14, 12, ringRadius), withAlpha(pal::white, 0.7f), 1);
    const float arm = ringRadius * 0.45f;
    c.stroke(polygon({{14 - arm, 12 - arm}, {14 + arm, 12 + arm}}), pal::white, 1.5f);
    c.stroke(polygon({{14 - arm, 12 + arm}, {14 + arm, 12 - arm}}), pal::white, 1.5f);
    return c;
}

// The resume button's background, 64 x 30: a dark rounded plate with an
// orange play mark.
Canvas resumeButtonBackground() {
    Canvas c(64, 30);
    c.fill(roundedRect(32, 15, 62, 28, 8), withAlpha(pal::night, 0.9f));
    c.stroke(roundedRect(32, 15, 61, 27, 7.5f), pal::navySelected, 1);
    c.fill(polygon({{26, 8}, {26, 22}, {38, 15}}), pal::heroOrange);
    return c;
}

// The loading panel's centre piece, 120 x 56: a navy plate with a dark
// round well where the busy indicator turns.
Canvas loadingCenter() {
    Canvas c(120, 56);
    c.fillRect(Rect{{0, 0}, {120, 56}}, pal::navy);
    c.fill(circle(60, 27, 17), pal::night);
    c.stroke(circle(60, 27, 17), pal::navySelected, 1.5f);
    return c;
}

// The tile repeated left and right of the centre piece, 30 x 56: the same
// plate with a faint diagonal stripe.
Canvas loadingEdge() {
    Canvas c(30, 56);
    c.fillRect(Rect{{0, 0}, {30, 56}}, pal::navy);
    c.stroke(polygon({{0, 0}, {30, 52}}), withAlpha(pal::white, 0.05f), 6);
    return c;
}

// The plain table header's plate, 23 x 45 (caps 11 and 22 leave a one-point
// stretch): a rounded navy plate with a lighter top half.
Canvas plainTableHeader() {
    Canvas c(23, 45);
    c.fill(roundedRect(11.5f, 22.5f, 23, 45, 6), pal::navy);
    c.fill(roundedRect(11.5f, 33.5f, 21, 21, 5), withAlpha(pal::navyLight, 0.8f));
    c.fillRect(Rect{{0, 0}, {23, 2}}, pal::heroOrange);
    return c;
}

}  // namespace

void makeDashboardArt(Output& out) {
    tableRows(out);
    badge(out, "Red", pal::kerbRed);
    badge(out, "Green", pal::grassDark);  // dark enough for the white count
    out.png("OFNavBar.png", navBar(), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegment.png", segment(33, false), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegmentActive.png", segment(33, true), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegmentIPad.png", segment(40, false), PngKind::RGBA);
    out.png("OFTabBarOverlappingSegmentActiveIPad.png", segment(40, true), PngKind::RGBA);
    out.png("OFIntroPattern.png", pattern(), PngKind::RGBA);
    out.png("OFButtonPanelBackgroundPattern.png", buttonPanelPattern(), PngKind::RGBA);
    out.png("OFProfileBackgroundPattern.png", profilePattern(), PngKind::RGBA);
    shellPictures(out);
    out.png("OFTabBarBackground.png", tabBarPlate(), PngKind::RGBA);
    out.png("OFTabBarActiveItem.png", tabBarSelected(), PngKind::RGBA);
    out.png("OFRoundedRectBorder.png", roundedRectBorder(), PngKind::RGBA);
    dashboardTabs(out);
    out.png("OFTickerBar.png", tickerBar(8), PngKind::RGBA);
    out.png("OFTickerBarIPad.png", tickerBar(10), PngKind::RGBA);
    out.png("OFTickerClose.png", tickerClose(7), PngKind::RGBA);
    out.png("OFTickerCloseIPad.png", tickerClose(8.5f), PngKind::RGBA);
    out.png("ZaruZudivResumeButtonBackground.png", resumeButtonBackground(), PngKind::RGBA);
    out.png("OFLoadingScreenCenter.png", loadingCenter(), PngKind::RGBA);
    out.png("OFLoadingScreenEdge.png", loadingEdge(), PngKind::RGBA);
    out.png("OFPlainTableHeader.png", plainTableHeader(), PngKind::RGBA);
}

}  // namespace gameassets
