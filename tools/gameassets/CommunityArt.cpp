// The forum and chat pages' pictures in the game's palette: the topic icon
// (speech lines on a road sign), the chat icon and its full variant, the
// reply button, the filled and empty stars of a followed thread, the lock
// of a closed thread, the keyboard button's two arrows and the large
// screen's message bar plate.
#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// A speech bubble of w × h centred at (cx, cy) with its tail to the lower left.
void speechBubble(Canvas& c, float cx, float cy, float w, float h, Color fill, Color outline) {
    c.fillOutlined(roundedRect(cx, cy, w, h, h * 0.35f), fill, outline, 1.5f);
    c.fillOutlined(polygon({{cx - w * 0.3f, cy + h * 0.4f},
                            {cx - w * 0.42f, cy + h * 0.75f},
                            {cx - w * 0.1f, cy + h * 0.45f}}),
                   fill, outline, 1.5f);
    c.fill(roundedRect(cx - w * 0.3f, cy + h * 0.38f, w * 0.3f, 3, 1), fill);
}

// The forum topic: a navy plate with two text lines in a bubble.
Canvas forumTopicIcon() {
    Canvas c(28, 28);
    c.fill(roundedRect(14, 14, 27, 27, 6), pal::navyLight);
    speechBubble(c, 14, 12, 20, 13, pal::lineWhite, pal::navySelected);
    c.fillRect(Rect{{8, 9}, {12, 2}}, pal::navy);
    c.fillRect(Rect{{8, 13}, {8, 2}}, pal::navy);
    return c;
}

// The chat rooms: two bubbles; full rooms in the kerb red.
Canvas chatIcon(bool full) {
    Canvas c(28, 28);
    c.fill(roundedRect(14, 14, 27, 27, 6), full ? pal::kerbRed : pal::teal);
    speechBubble(c, 11, 10, 16, 11, pal::lineWhite, pal::ink);
    speechBubble(c, 17, 17, 16, 11, full ? pal::hudYellow : pal::heroOrange, pal::ink);
    return c;
}

// The reply button: a curved arrow on an orange pill.
Canvas replyButton() {
    Canvas c(36, 30);
    c.fill(roundedRect(18, 15, 34, 26, 7), pal::heroOrange);
    c.stroke(roundedRect(18, 15, 33, 25, 6.5f), pal::heroOrangeDark, 1);
    c.stroke(polygon({{26, 21}, {24, 14}, {12, 14}}), pal::white, 3);
    c.fill(polygon({{8, 14}, {14, 9}, {14, 19}}), pal::white);
    return c;
}

Canvas starIcon(bool filled) {
    Canvas c(16, 16);
    if (filled)
        c.fillOutlined(star(8, 8.5f, 5, 3.2f, 7.5f), pal::gold, pal::heroOrangeDark, 1);
    else
        c.stroke(star(8, 8.5f, 5, 3.2f, 7), pal::concreteShade, 1.4f);
    return c;
}

Canvas lockIcon() {
    Canvas c(20, 20);
    c.stroke(roundedRect(10, 7, 9, 10, 4.5f), pal::concreteShade, 2.2f);
    c.fill(roundedRect(10, 13, 14, 10, 2), pal::asphalt);
    c.fill(circle(10, 12.5f, 1.6f), pal::lineWhite);
    return c;
}

// The keyboard button: a key cap with an arrow up (bring) or down (hide).
Canvas keyboardButton(bool down) {
    Canvas c(36, 33);
    c.fill(roundedRect(18, 16.5f, 34, 29, 6), pal::navyLight);
    c.stroke(roundedRect(18, 16.5f, 33, 28, 5.5f), pal::navySelected, 1);
    for (float row = 0; row < 2; ++row)
        for (float key = 0; key < 4; ++key)
            c.fillRect(Rect{{7 + key * 6, 7 + row * 5}, {4, 3}}, pal::lineWhite);
    const float tip = down ? 28 : 19, base = down ? 22 : 25;
    c.fill(polygon({{13, base}, {23, base}, {18, tip}}), pal::hudYellow);
    return c;
}

Canvas largeBottomPlate() {
    Canvas c(64, 43);
    c.fillRect(Rect{{0, 0}, {64, 43}}, pal::navyLight);
    c.fillRect(Rect{{0, 0}, {64, 1}}, pal::navySelected);
    return c;
}

}  // namespace

void makeCommunityArt(Output& out) {
    out.png("OFForumTopicSmall.png", forumTopicIcon(), PngKind::RGBA);
    out.png("OFIconChat.png", chatIcon(false), PngKind::RGBA);
    out.png("OFIconChatFull.png", chatIcon(true), PngKind::RGBA);
    out.png("OFButtonReplyToThread.png", replyButton(), PngKind::RGBA);
    out.png("OFButtonStarFilledSmall.png", starIcon(true), PngKind::RGBA);
    out.png("OFButtonStarEmptySmall.png", starIcon(false), PngKind::RGBA);
    out.png("OFIconLocked.png", lockIcon(), PngKind::RGBA);
    out.png("OFKeyboardUp.png", keyboardButton(false), PngKind::RGBA);
    out.png("OFKeyboardDown.png", keyboardButton(true), PngKind::RGBA);
    out.png("OFCustomBottomViewBackgroundIPad.png", largeBottomPlate(), PngKind::RGBA);
}

}  // namespace gameassets
