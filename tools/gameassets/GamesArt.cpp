// The games pages' pictures in the game's palette: the gamer-score coins of
// the played-game rows (silver, and gold for the higher score), the
// favourite star, the shopping cart, the discovery rows' grey plate with its
// two dividers and picture frame (stretched from 21/19-point caps), the
// discovery disclosure arrows, the now-playing banner's plate, the favourite
// page's star buttons and the fan club's six row icons.
#include <string>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// A coin with a star, 16 x 16.
Canvas scoreCoin(gfx::Color face, gfx::Color rim) {
    Canvas c(16, 16);
    c.fill(circle(8, 8, 7.5f), rim);
    c.fill(circle(8, 8, 6), face);
    c.fill(star(8, 8, 5, 2.2f, 4.8f), pal::white);
    return c;
}

Canvas favouriteStar() {
    Canvas c(10, 10);
    c.fillOutlined(star(5, 5, 5, 2, 4.8f), pal::gold, pal::heroOrangeDark, 0.8f);
    return c;
}

// A cart, 32 x 28, in orange.
Canvas shoppingCart() {
    Canvas c(32, 28);
    c.stroke(polygon({{2, 24}, {7, 24}, {11, 9}, {28, 9}, {30, 19}, {9, 19}}), pal::heroOrange, 2.5f);
    c.fill(circle(12, 5, 2.5f), pal::heroOrange);
    c.fill(circle(26, 5, 2.5f), pal::heroOrange);
    return c;
}

// The discovery rows' plate, 8 x 8: asphalt with faint grain.
Canvas greyPlate(gfx::Color base) {
    Canvas c(8, 8);
    c.fillRect(Rect{{0, 0}, {8, 8}}, base);
    c.fillRect(Rect{{1, 2}, {1, 1}}, withAlpha(pal::white, 0.06f));
    c.fillRect(Rect{{5, 6}, {1, 1}}, withAlpha(pal::white, 0.06f));
    return c;
}

Canvas dividerLine(gfx::Color color) {
    Canvas c(8, 1);
    c.fillRect(Rect{{0, 0}, {8, 1}}, color);
    return c;
}

// The frame round a discovery picture, 44 x 40 (caps 21 and 19): a light
// rounded ring with a dark inner rule, clear inside.
Canvas pictureFrame() {
    Canvas c(44, 40);
    gfx::Path ring = roundedRect(22, 20, 44, 40, 6);
    ring.addPath(roundedRect(22, 20, 38, 34, 3));
    c.fill(ring, pal::concrete, gfx::FillRule::EvenOdd);
    c.stroke(roundedRect(22, 20, 38, 34, 3), pal::ink, 1);
    return c;
}

Canvas disclosure(int w, int h) {
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    c.stroke(polygon({{fw * 0.25f, fh * 0.12f}, {fw * 0.75f, fh * 0.5f}, {fw * 0.25f, fh * 0.88f}}),
             pal::white, fw * 0.25f);
    return c;
}

// The now-playing banner, 320 x 42: navy with a road's dashes and an
// orange rule along its top (y grows upwards).
Canvas nowPlayingBanner() {
    Canvas c(320, 42);
    c.fillRect(Rect{{0, 0}, {320, 42}}, pal::navy);
    c.fillRect(Rect{{0, 21}, {320, 21}}, pal::navyLight);
    for (int x = 8; x < 320; x += 40)
        c.fillRect(Rect{{float(x), 19}, {20, 3}}, withAlpha(pal::lineYellow, 0.5f));
    c.fillRect(Rect{{0, 40}, {320, 2}}, pal::heroOrange);
    return c;
}

// `side` points square: 80 on a phone, 100 on a large screen.
Canvas starButton(bool filled, int side = 80) {
    Canvas c(side, side);
    const float k = float(side) / 80;
    c.fill(circle(40 * k, 40 * k, 38 * k), pal::navyLight);
    c.stroke(circle(40 * k, 40 * k, 37 * k), pal::navySelected, 2 * k);
    if (filled)
        c.fillOutlined(star(40 * k, 41 * k, 5, 13 * k, 30 * k), pal::gold, pal::heroOrangeDark, 2 * k);
    else
        c.stroke(star(40 * k, 41 * k, 5, 13 * k, 30 * k), pal::concrete, 3 * k);
    return c;
}

// A fan-club row icon, 32 x 32: a navy tile with a light glyph.
Canvas fanClubTile() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 30, 30, 6), pal::navyLight);
    c.stroke(roundedRect(16, 16, 29, 29, 5.5f), pal::navySelected, 1);
    return c;
}

Canvas fanClubIcon(int kind) {
    Canvas c = fanClubTile();
    const gfx::Color ink = pal::hudYellow;
    switch (kind) {
        case 0:  // favourite
            c.fill(star(16, 16, 5, 5, 11), ink);
            break;
        case 1:  // invite: an envelope
            c.stroke(roundedRect(16, 16, 20, 14, 1.5f), ink, 2);
            c.stroke(polygon({{6, 23}, {16, 15}, {26, 23}}), ink, 2);
            break;
        case 2:  // announcements: a megaphone
            c.fill(polygon({{8, 13}, {8, 19}, {24, 25}, {24, 7}}), ink);
            c.fillRect(Rect{{6, 13}, {3, 6}}, ink);
            break;
        case 3:  // newsletter: a page with lines
            c.stroke(roundedRect(16, 16, 16, 20, 1.5f), ink, 2);
            for (float y : {11.f, 15.f, 19.f}) c.fillRect(Rect{{11, y}, {10, 1.5f}}, ink);
            break;
        case 4:  // idea: a bulb
            c.fill(circle(16, 19, 7), ink);
            c.fillRect(Rect{{13, 7}, {6, 5}}, ink);
            break;
        default:  // more games: four squares
            for (float x : {9.f, 17.f})
                for (float y : {9.f, 17.f}) c.fill(roundedRect(x + 3, y + 3, 6, 6, 1.5f), ink);
            break;
    }
    return c;
}

}  // namespace

void makeGamesArt(Output& out) {
    out.png("OFTableRuzezPoints.png", scoreCoin(pal::concrete, pal::concreteShade), PngKind::RGBA);
    out.png("OFTableRuzezPointsWin.png", scoreCoin(pal::gold, pal::heroOrangeDark), PngKind::RGBA);
    out.png("OFFavoriteStar.png", favouriteStar(), PngKind::RGBA);
    out.png("OFShoppingCart.png", shoppingCart(), PngKind::RGBA);
    out.png("OFGameDiscoveryGreyBG.png", greyPlate(pal::asphaltDark), PngKind::RGBA);
    out.png("OFGameDiscoveryGreyBGSelected.png", greyPlate(pal::asphalt), PngKind::RGBA);
    out.png("OFGameDiscoveryDividerTop.png", dividerLine(pal::asphaltLight), PngKind::RGBA);
    out.png("OFGameDiscoveryDividerBottom.png", dividerLine(pal::night), PngKind::RGBA);
    out.png("OFGameDiscoveryIconFrame.png", pictureFrame(), PngKind::RGBA);
    out.png("OFCustomDisclosure.png", disclosure(9, 13), PngKind::RGBA);
    out.png("OFCustomDisclosureIPad.png", disclosure(12, 17), PngKind::RGBA);
    out.png("OFNowPlayingBanner.png", nowPlayingBanner(), PngKind::RGBA);
    out.png("OFButtonStarFilled.png", starButton(true), PngKind::RGBA);
    out.png("OFButtonStarEmpty.png", starButton(false), PngKind::RGBA);
    out.png("OFFavoriteThisGameIconRateOn.png", starButton(true, 100), PngKind::RGBA);
    out.png("OFFavoriteThisGameIconRateOff.png", starButton(false, 100), PngKind::RGBA);
    const char* icons[] = {"Star", "SendInvite", "DevAnnouncements", "NewsLetter", "Idea", "MoreGames"};
    for (int i = 0; i < 6; ++i)
        out.png(std::string("OFFanClubIcon") + icons[i] + ".png", fanClubIcon(i), PngKind::RGBA);
}

}  // namespace gameassets
