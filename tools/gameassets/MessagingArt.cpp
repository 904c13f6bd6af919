// The inbox's and the conversation page's pictures in the game's palette:
// the two speech bubbles (the player's green, the other player's grey) with
// their arrows, the inbox's three row icons, the forum thread icons (open
// and locked), the IM picture frame, the row's expand arrows and the action
// row's inlay.
#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

constexpr Color kBubbleGreen{0.72f, 0.9f, 0.6f, 1};
constexpr Color kBubbleGreenEdge{0.42f, 0.66f, 0.32f, 1};
constexpr Color kBubbleGrey{0.88f, 0.89f, 0.91f, 1};
constexpr Color kBubbleGreyEdge{0.6f, 0.62f, 0.66f, 1};

// A bubble stretched from 8-point side and 16-point top caps.
Canvas bubble(Color fill, Color edge) {
    Canvas c(24, 40);
    c.fillOutlined(roundedRect(12, 20, 22.5f, 38.5f, 7), fill, edge, 1);
    return c;
}

// The arrow on the bubble's side towards the picture (pointing left; the
// player's is drawn turned).
Canvas bubbleArrow(Color fill, Color edge) {
    Canvas c(9, 14);
    c.fillOutlined(polygon({{9.5f, 1}, {0.8f, 7}, {9.5f, 13}}), fill, edge, 1);
    c.fillRect(Rect{{8, 2}, {1.5f, 10}}, fill);
    return c;
}

// A 32-point row icon: a plate with a motif.
Canvas envelopeIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 31, 31, 7), pal::heroOrange);
    c.fillOutlined(roundedRect(16, 17, 22, 15, 2), pal::lineWhite, pal::heroOrangeDark, 1);
    c.stroke(polygon({{5.5f, 24}, {16, 16}, {26.5f, 24}}), pal::heroOrangeDark, 1.4f);
    c.fill(polygon({{21, 25}, {27, 19}, {29, 21}, {23, 27}}), pal::teal);
    return c;
}

Canvas speechIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 31, 31, 7), pal::teal);
    c.fillOutlined(roundedRect(13, 12, 18, 12, 4), pal::lineWhite, pal::tealDark, 1);
    c.fillOutlined(roundedRect(19, 20, 18, 12, 4), kBubbleGreen, pal::tealDark, 1);
    return c;
}

Canvas threadsIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 31, 31, 7), pal::navyLight);
    for (int line = 0; line < 3; ++line)
        c.fillRect(Rect{{7, 9.f + float(line) * 6}, {18, 3}}, pal::lineWhite);
    c.fillOutlined(star(24, 23, 5, 2.6f, 6), pal::gold, pal::heroOrangeDark, 1);
    return c;
}

// A forum thread: a page with lines, a padlock on the locked one.
Canvas threadIcon(bool locked) {
    Canvas c(40, 40);
    c.fillOutlined(roundedRect(18, 20, 24, 30, 3), pal::lineWhite, pal::concreteShade, 1);
    for (int line = 0; line < 4; ++line)
        c.fillRect(Rect{{10, 11.f + float(line) * 5}, {16, 2}}, pal::navyLight);
    if (locked) {
        c.stroke(roundedRect(30, 24, 8, 9, 4), pal::concreteShade, 2);
        c.fill(roundedRect(30, 30, 13, 10, 2), pal::asphalt);
    } else {
        c.fill(polygon({{24, 33}, {34, 23}, {37, 26}, {27, 36}}), pal::heroOrange);
    }
    return c;
}

// The IM row's frame: a rounded plate round the picture with a speech tail.
Canvas imFrame() {
    Canvas c(65, 44);
    c.fillOutlined(roundedRect(29, 22, 44, 42, 6), pal::navyLight, pal::navySelected, 1.5f);
    c.fill(roundedRect(29, 22, 40, 38, 4), pal::navy);
    c.fillOutlined(polygon({{50, 14}, {63, 8}, {56, 22}}), kBubbleGreen, kBubbleGreenEdge, 1);
    return c;
}

Canvas expandArrow(bool up) {
    Canvas c(24, 24);
    c.fillOutlined(circle(12, 12, 11), pal::navyLight, pal::navySelected, 1);
    const float tip = up ? 17 : 7, base = up ? 9 : 15;  // the canvas's y runs up
    c.fill(polygon({{6, base}, {18, base}, {12, tip}}), pal::hudYellow);
    return c;
}

// The action row's inlay, stretched from a 15-point side cap and a 35-point top cap.
Canvas actionInlay() {
    Canvas c(40, 50);
    c.fill(roundedRect(20, 24, 38, 46, 5), pal::night);
    c.stroke(roundedRect(20, 24, 37, 45, 4.5f), pal::navySelected, 1);
    c.fill(polygon({{10, 46.5f}, {16, 46.5f}, {13, 50}}), pal::night);
    return c;
}

}  // namespace

void makeMessagingArt(Output& out) {
    out.png("OFConversationBubbleGreen.png", bubble(kBubbleGreen, kBubbleGreenEdge), PngKind::RGBA);
    out.png("OFConversationBubbleGrey.png", bubble(kBubbleGrey, kBubbleGreyEdge), PngKind::RGBA);
    out.png("OFConversationArrowGreen.png", bubbleArrow(kBubbleGreen, kBubbleGreenEdge), PngKind::RGBA);
    out.png("OFConversationArrowGrey.png", bubbleArrow(kBubbleGrey, kBubbleGreyEdge), PngKind::RGBA);
    out.png("OFInboxAcceptInviteIcon.png", envelopeIcon(), PngKind::RGBA);
    out.png("OFInboxIMIcon.png", speechIcon(), PngKind::RGBA);
    out.png("OFInboxForumsIcon.png", threadsIcon(), PngKind::RGBA);
    out.png("OFForumThreadNormalIcon.png", threadIcon(false), PngKind::RGBA);
    out.png("OFForumThreadLockedIcon.png", threadIcon(true), PngKind::RGBA);
    out.png("OFPlayerFrameIM.png", imFrame(), PngKind::RGBA);
    out.png("OFButtonArrowUp.png", expandArrow(true), PngKind::RGBA);
    out.png("OFButtonArrowDown.png", expandArrow(false), PngKind::RGBA);
    out.png("OFIMActionInlay.png", actionInlay(), PngKind::RGBA);
}

}  // namespace gameassets
