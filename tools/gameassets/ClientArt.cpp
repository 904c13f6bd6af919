// The online client's pictures (status-banner backgrounds for each position
// and screen size, the status and default icons, the dashboard strip and its
// arrow), in the game's palette. The
// banners' interface files are checked in under assets/ui/.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// A banner plate: navy with a lighter rim, its bright edge towards the
// screen's middle (the side away from the edge it rests against).
Canvas bannerPlate(int w, int h, bool top, bool rightCorner) {
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    c.fill(roundedRect(fw / 2, fh / 2, fw - 2, fh - 2, 8), withAlpha(pal::navy, 0.92f));
    c.stroke(roundedRect(fw / 2, fh / 2, fw - 3, fh - 3, 7.5f), withAlpha(pal::navySelected, 0.95f), 1.5f);
    // The accent stripe on the side facing the middle of the screen (y grows upwards).
    const float y = top ? 3 : fh - 6;
    c.fillRect(Rect{{6, y}, {fw - 12, 3}}, withAlpha(pal::heroOrange, 0.9f));
    if (rightCorner) c.fill(circle(fw - 10, fh / 2, 3), pal::hudYellow);
    return c;
}

// The dashboard's notification strip: a dark band with a lighter top rule.
Canvas dashboardStrip() {
    Canvas c(320, 21);
    c.fillRect(Rect{{0, 0}, {320, 21}}, withAlpha(pal::ink, 0.9f));
    c.fillRect(Rect{{0, 19.5f}, {320, 1.5f}}, withAlpha(pal::navySelected, 0.9f));
    return c;
}

// The strip's disclosure arrow, pointing right.
Canvas disclosureArrow() {
    Canvas c(9, 13);
    c.stroke(chevron(4.5f, 6.5f, 5, 9, -float(M_PI) / 2), withAlpha(pal::white, 0.62f), 2);
    return c;
}

// A table row's disclosure arrow: the strip's chevron in dark grey, for
// light rows.
Canvas rowDisclosureArrow() {
    Canvas c(9, 13);
    c.stroke(chevron(4.5f, 6.5f, 5, 9, -float(M_PI) / 2), withAlpha(pal::asphalt, 0.85f), 2);
    return c;
}

// The high-score page's map button: a red map pin with a white eye.
Canvas mapButton() {
    Canvas c(30, 30);
    c.fill(polygon({{9.5f, 17}, {20.5f, 17}, {15, 3}}), pal::kerbRed);
    c.fillOutlined(circle(15, 19, 7.5f), pal::kerbRed, pal::white, 1.5f);
    c.fill(circle(15, 19, 2.75f), pal::white);
    return c;
}

// The high-score row's button that fetches a score's data for the game: a
// green disc with a white arrow down into a tray.
Canvas scoreDataButton() {
    Canvas c(28, 28);
    c.fill(circle(14, 14, 13), pal::grass);
    c.stroke(circle(14, 14, 12.25f), mix(pal::grass, pal::ink, 0.45f), 1.5f);
    c.fillRect(Rect{{12.5f, 11}, {3, 10}}, pal::white);
    c.fill(polygon({{8, 13}, {20, 13}, {14, 7}}), pal::white);
    c.fillRect(Rect{{7, 5}, {14, 2}}, pal::white);
    return c;
}

// The high-score map's pin under the player's picture: a white mount with
// a dark rim, two points wider than the 30-point picture on each side.
Canvas mapPinMount() {
    Canvas c(34, 34);
    c.fill(roundedRect(17, 17, 33, 33, 5), withAlpha(pal::ink, 0.85f));
    c.fill(roundedRect(17, 17, 31, 31, 4.5f), pal::white);
    return c;
}

// The status icons: a white-rimmed disc, red with an exclamation mark for a
// failure, green with a tick for a success.
Canvas statusDisc(gfx::Color color) {
    Canvas c(24, 24);
    c.fill(circle(12, 12, 11), color);
    c.stroke(circle(12, 12, 10.25f), pal::white, 1.5f);
    return c;
}

Canvas statusFailure() {
    Canvas c = statusDisc(pal::kerbRed);
    c.fillRect(Rect{{10.5f, 9}, {3, 9}}, pal::white);
    c.fillRect(Rect{{10.5f, 5}, {3, 3}}, pal::white);
    return c;
}

Canvas statusSuccess() {
    Canvas c = statusDisc(pal::grass);
    c.stroke(tick(12, 12, 12), pal::white, 3);
    return c;
}

Canvas profileIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 30, 30, 5), pal::navyLight);
    c.fill(circle(16, 20, 6), pal::lineWhite);
    c.fill(ellipse(16, 6, 11, 7), pal::lineWhite);
    return c;
}

Canvas logoIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 30, 30, 5), pal::navyLight);
    c.stroke(circle(16, 16, 9), pal::heroOrange, 4);
    c.fill(circle(16, 16, 3.5f), pal::hudYellow);
    return c;
}

// The banner icon of a posted score: a podium with a gold star over the
// winner's step.
Canvas scoreNoticeIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 30, 30, 5), pal::navyLight);
    c.fillRect(Rect{{5, 5}, {7, 8}}, pal::silver);
    c.fillRect(Rect{{12.5f, 5}, {7, 12}}, pal::gold);
    c.fillRect(Rect{{20, 5}, {7, 5}}, pal::bronze);
    c.fill(star(16, 23, 5, 2.5f, 5.5f), pal::hudYellow);
    return c;
}

Canvas trophyIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 30, 30, 5), pal::navyLight);
    c.fill(star(16, 17, 5, 5.5f, 12), pal::hudYellow);
    return c;
}

Canvas challengeIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 30, 30, 5), pal::navyLight);
    c.stroke(chevron(11, 16, 10, 12, 0), pal::heroOrange, 4);
    c.stroke(chevron(21, 16, 10, 12, float(M_PI)), pal::teal, 4);
    return c;
}

Canvas pointsBadge(bool percentLock) {
    Canvas c(16, 16);
    if (percentLock) {
        c.fillRect(Rect{{3, 2}, {10, 8}}, pal::white);
        c.stroke(roundedRect(8, 11, 6, 8, 3), pal::white, 2);
    } else {
        c.fill(star(8, 8, 5, 3, 7.5f), pal::white);
    }
    return c;
}

// A button plate: a rounded face with a rim, darker when pressed.
Canvas buttonPlate(int w, int h, gfx::Color face, bool pressed) {
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    const gfx::Color body = pressed ? mix(face, pal::ink, 0.3f) : face;
    c.fill(roundedRect(fw / 2, fh / 2, fw - 2, fh - 2, 6), body);
    c.stroke(roundedRect(fw / 2, fh / 2, fw - 3, fh - 3, 5.5f), mix(body, pal::ink, 0.45f), 1.5f);
    c.fillRect(Rect{{5, fh - 8}, {fw - 10, 2}}, withAlpha(pal::white, pressed ? 0.15f : 0.35f));
    return c;
}

// A long bevelled button face, the same in every column: its users stretch
// it with caps 0 and 1 (scaled across, its second row repeated down), so
// only a picture without sides or corners keeps its look at any size. The
// top row is a highlight, the second the face, then the face darkens to a
// shaded bottom edge.
Canvas bevelStrip(int w, int h, gfx::Color face, bool pressed) {
    Canvas c(w, h);
    const gfx::Color body = pressed ? mix(face, pal::ink, 0.3f) : face;
    c.field([&](int, int y) {
        const int row = h - 1 - y;  // from the top
        if (row == 0) return mix(body, pal::white, pressed ? 0.15f : 0.35f);
        if (row >= h - 2) return mix(body, pal::ink, row == h - 1 ? 0.65f : 0.45f);
        return mix(body, pal::ink, 0.3f * float(row - 1) / float(h - 3));
    });
    return c;
}

// A grid tile of the game profile page, 3 x 3 so its 1-point caps keep a
// 1-point rim and stretch the face: the rim lighter towards the top row.
Canvas profileTile(float rimLight, bool pressed) {
    Canvas c(3, 3);
    c.fillRect(Rect{{0, 0}, {3, 3}}, mix(pal::navy, pal::white, rimLight));
    c.fillRect(Rect{{1, 1}, {1, 1}}, pressed ? pal::navySelected : pal::navyLight);
    return c;
}

// A soft shadowed plate, 40 x 40 so the 20-point caps stretch its middle.
Canvas shadowedPlate(gfx::Color face) {
    Canvas c(41, 41);
    c.fill(roundedRect(20.5f, 19.5f, 39, 37, 9), withAlpha(pal::ink, 0.35f));
    c.fill(roundedRect(20.5f, 21.5f, 37, 35, 8), face);
    return c;
}

// The photo frame drawn around profile pictures: a rim with a clear middle.
Canvas photoFrame(gfx::Color rim) {
    Canvas c(62, 64);
    c.stroke(roundedRect(31, 32, 56, 58, 7), rim, 4);
    c.stroke(roundedRect(31, 32, 60, 62, 8), withAlpha(pal::ink, 0.5f), 1);
    return c;
}

Canvas fanBadge() {
    Canvas c(14, 14);
    c.fill(circle(7, 7, 6.5f), pal::heroOrange);
    c.fill(star(7, 7, 5, 2.2f, 5), pal::white);
    return c;
}

Canvas followedMark() {
    Canvas c(16, 16);
    c.fill(circle(8, 8, 7.5f), pal::teal);
    c.stroke(chevron(8, 8, 7, 6, float(M_PI) / 2), pal::white, 2);
    return c;
}

// The tick box of a row that picks a player, empty or ticked.
Canvas checkBox(bool ticked) {
    Canvas c(22, 22);
    c.fill(roundedRect(11, 11, 20, 20, 4), pal::white);
    c.stroke(roundedRect(11, 11, 19, 19, 3.5f), pal::concreteShade, 1.5f);
    if (ticked) c.stroke(tick(11, 11, 13), pal::grass, 3);
    return c;
}

// The invitation rows' icons: a leaf for network friends, a phone for
// contacts (both on a navy tile).
Canvas inviteLeaf() {
    Canvas c(36, 36);
    c.fill(roundedRect(18, 18, 34, 34, 6), pal::navyLight);
    c.fill(rotated(ellipse(18, 18, 8, 13), 18, 18, 0.6f), pal::grassLight);
    c.stroke(polygon({{11, 10}, {25, 26}}), pal::grassDark, 1.5f);
    return c;
}

Canvas invitePhone(int side) {
    const float s = float(side);
    Canvas c(side, side);
    c.fill(roundedRect(s / 2, s / 2, s * 0.5f, s * 0.9f, s * 0.08f), pal::lineWhite);
    c.fill(roundedRect(s / 2, s * 0.54f, s * 0.38f, s * 0.6f, s * 0.03f), pal::pond);
    c.fill(circle(s / 2, s * 0.14f, s * 0.05f), pal::concreteShade);
    return c;
}

Canvas inviteMail(int side, bool onTile) {
    const float s = float(side);
    Canvas c(side, side);
    if (onTile) c.fill(roundedRect(s / 2, s / 2, s * 0.94f, s * 0.94f, s * 0.14f), pal::navyLight);
    const float inset = onTile ? 0.22f : 0.04f;
    c.fill(roundedRect(s / 2, s / 2, s * (1 - 2 * inset), s * (1 - 2 * inset) * 0.68f, s * 0.04f),
           pal::lineWhite);
    c.stroke(chevron(s / 2, s * 0.56f, s * (1 - 2 * inset) * 0.34f, s * (1 - 2 * inset) * 0.9f, float(M_PI)),
             onTile ? pal::heroOrange : pal::concreteShade, std::max(1.0f, s * 0.05f));
    return c;
}

Canvas textViewFrame() {
    Canvas c(15, 15);
    c.fill(roundedRect(7.5f, 7.5f, 14, 14, 4), pal::white);
    c.stroke(roundedRect(7.5f, 7.5f, 13, 13, 3.5f), pal::concreteShade, 1);
    return c;
}

// A social network's connect button of the account pages (180 x 36, the
// credential rows' picture place): the network's mark and "Connect <name>".
Canvas accountConnectButton(const char* picture, const char* letter, const char* network, gfx::Color face) {
    Canvas c = buttonPlate(180, 36, face, false);
    c.fill(roundedRect(20, 18, 22, 22, 5), pal::white);
    c.text(picture, letter, TextStyle{Face::Bold, 15, face}, 20, 18, 20);
    c.text(picture, std::string("Connect ") + network, TextStyle{Face::Bold, 15, pal::white}, 104, 18, 136);
    return c;
}

// The dashboard controls' buttons, frames, badges and marks. The faces are
// dark enough for the buttons' white titles.
void makeDashboardControlArt(Output& out) {
    const struct {
        const char* name;
        gfx::Color face;
    } bordered[] = {{"Green", pal::grassDark}, {"Red", pal::kerbRed}};
    for (const auto& b : bordered) {
        for (const char* screen : {"", "IPad"}) {
            const int w = screen[0] ? 120 : 80;
            out.png(std::string("OFButton") + b.name + screen + ".png", buttonPlate(w, 37, b.face, false),
                    PngKind::RGBA);
            out.png(std::string("OFButton") + b.name + "Hit" + screen + ".png",
                    buttonPlate(w, 37, b.face, true), PngKind::RGBA);
        }
    }
    out.png("OFButtonGrey.png", buttonPlate(80, 37, pal::asphaltLight, false), PngKind::RGBA);
    out.png("OFButtonSmallGreen.png", buttonPlate(60, 30, pal::grassDark, false), PngKind::RGBA);
    out.png("OFButtonSmallGreenHit.png", buttonPlate(60, 30, pal::grassDark, true), PngKind::RGBA);
    out.png("OFButtonSmallGrey.png", buttonPlate(60, 30, pal::asphaltLight, false), PngKind::RGBA);
    out.png("OFButtonSmallGreyHit.png", buttonPlate(60, 30, pal::asphaltLight, true), PngKind::RGBA);
    out.png("OFButtonShadowGreen.png", shadowedPlate(pal::grassDark), PngKind::RGBA);
    out.png("OFButtonShadowGrey.png", shadowedPlate(pal::asphaltLight), PngKind::RGBA);
    out.png("OFButtonBevel.png", bevelStrip(40, 32, pal::navySelected, false), PngKind::RGBA);
    out.png("OFButtonBevelHit.png", bevelStrip(40, 32, pal::navySelected, true), PngKind::RGBA);
    // The game profile page's grid buttons, by row.
    const std::pair<const char*, float> rows[] = {{"Top", 0.30f}, {"Middle", 0.22f}, {"Bottom", 0.15f}};
    for (const auto& [row, rim] : rows) {
        out.png(std::string("OFGameProfileButton") + row + ".png", profileTile(rim, false), PngKind::RGBA);
        out.png(std::string("OFGameProfileButton") + row + "Hit.png", profileTile(rim, true), PngKind::RGBA);
    }
    out.png("OFProfilePhotoFrame.png", photoFrame(pal::lineWhite), PngKind::RGBA);
    out.png("OFGameCenterProfileFrame.png", photoFrame(pal::hudYellow), PngKind::RGBA);
    out.png("OFProfileIconDefault.png", profileIcon(), PngKind::RGBA);
    out.png("OFUnknownProfilePicture.png", profileIcon(), PngKind::RGBA);
    out.png("OFProfilePictureFanbaseIcon.png", fanBadge(), PngKind::RGBA);
    out.png("OFFriendshipIndicatorFollowedByLocalUser.png", followedMark(), PngKind::RGBA);
    out.png("OFTextViewFrame.png", textViewFrame(), PngKind::RGBA);
    out.png("OFCheckBox.png", checkBox(false), PngKind::RGBA);
    out.png("OFCheckBoxSelected.png", checkBox(true), PngKind::RGBA);
    out.png("OFSelectInviteTypeLeaf.png", inviteLeaf(), PngKind::RGBA);
    out.png("OFSelectInviteTypePhone.png", invitePhone(36), PngKind::RGBA);
    out.png("OFDefaultInviteIcon.png", inviteMail(64, true), PngKind::RGBA);
    out.png("OFSelectInviteContactPhoneSmall.png", invitePhone(14), PngKind::RGBA);
    out.png("OFSelectInviteContactMailSmall.png", inviteMail(14, false), PngKind::RGBA);
}

}  // namespace

void makeClientArt(Output& out) {
    out.png("OFNotificationBackgroundIPhoneTop.png", bannerPlate(320, 50, true, false), PngKind::RGBA);
    out.png("OFNotificationBackgroundIPhoneBottom.png", bannerPlate(320, 50, false, false), PngKind::RGBA);
    out.png("OFNotificationBackgroundIPadTopLeft.png", bannerPlate(480, 50, true, false), PngKind::RGBA);
    out.png("OFNotificationBackgroundIPadTopRight.png", bannerPlate(480, 50, true, true), PngKind::RGBA);
    out.png("OFNotificationBackgroundIPadBottomLeft.png", bannerPlate(480, 50, false, false), PngKind::RGBA);
    out.png("OFNotificationBackgroundIPadBottomRight.png", bannerPlate(480, 50, false, true), PngKind::RGBA);
    out.png("OFNotificationBackground.png", bannerPlate(320, 50, false, false), PngKind::RGBA);
    out.png("ZaruZudivStatusIconNotificationFailure.png", statusFailure(), PngKind::RGBA);
    out.png("ZaruZudivStatusIconNotificationSuccess.png", statusSuccess(), PngKind::RGBA);
    out.png("OFProfileIconDefaultSelf.png", profileIcon(), PngKind::RGBA);
    out.png("OFUnlockedAchievementIcon.png", trophyIcon(), PngKind::RGBA);
    out.png("HighScoreNotificationIcon.png", scoreNoticeIcon(), PngKind::RGBA);
    out.png("ZaruZudivLogoNotificationIcon.png", logoIcon(), PngKind::RGBA);
    out.png("OFDefaultChallengeIcon.png", challengeIcon(), PngKind::RGBA);
    out.png("OFRuzezPointsWhite.png", pointsBadge(false), PngKind::RGBA);
    out.png("ORuzezPercentLockWhite.png", pointsBadge(true), PngKind::RGBA);
    out.png("ZaruZudivDashboardNotificationBackground.png", dashboardStrip(), PngKind::RGBA);
    out.png("ZaruZudivNotificationDisclosureArrow.png", disclosureArrow(), PngKind::RGBA);
    out.png("OFTableDisclosureArrow.png", rowDisclosureArrow(), PngKind::RGBA);
    out.png("OFMapButton.png", mapButton(), PngKind::RGBA);
    out.png("OFBlankIcon.png", mapPinMount(), PngKind::RGBA);
    out.png("OFHighScoreDataButton.png", scoreDataButton(), PngKind::RGBA);
    out.png(
        "ZaruZudivAccountSetupTwitterConnectButton.png",
        accountConnectButton("ZaruZudivAccountSetupTwitterConnectButton.png", "t", "Twitter", pal::tealDark),
        PngKind::RGBA);
    out.png("ZaruZudivAccountSetupFBAuthButton.png",
            accountConnectButton("ZaruZudivAccountSetupFBAuthButton.png", "f", "Fanbase", pal::navySelected),
            PngKind::RGBA);
    makeDashboardControlArt(out);
}

}  // namespace gameassets
