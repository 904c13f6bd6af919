// The screens and their buttons: the splash, the menu picture, the menu
// buttons and the stamp, the high-score background, the help screen, and the
// back and online buttons. Words are Comic Neue (Bold for titles and buttons,
// Regular for body text); every line is checked against its box.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/gfx/StringDrawing.h"
#include "tools/gameassets/Families.h"
#include "tools/gameassets/Noise.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// Radians in one degree. The -6 degree tilts here are written as -6 * kDegree, about -0.105.
constexpr float kDegree = float(M_PI) / 180;

// Measures words in the same face and size they are later drawn in, so wrapping and placing agree
// with the drawing. Outlines and shadows are not counted.
float widthOf(const std::string& words, Face face, float size) {
    return gfx::sizeWithFont(words, font(face, size).get()).width;
}

// One line with its left end at x, centred vertically on cy.
float textLeft(Canvas& c, const std::string& where, const std::string& words, const TextStyle& style, float x,
               float cy, float maxWidth) {
    // Canvas::text centres words on the x it is given, so half the measured width is added to x.
    // With x = 50 and words 40 wide, the centre is 70. The value returned lets instructions()
    // place the next words after these.
    const float w = widthOf(words, style.face, style.size);
    return c.text(where, words, style, x + w / 2, cy, maxWidth);
}

// Breaks words into lines: the first `firstWidth` wide, the others `width`.
std::vector<std::string> wrap(const std::string& text, Face face, float size, float firstWidth, float width) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string word, line;
    // Reading by whitespace drops line breaks and repeated spaces in the text, and an empty text
    // gives no lines at all.
    while (in >> word) {
        const std::string candidate = line.empty() ? word : line + " " + word;
        // lines stays empty until the first line is pushed, so firstWidth applies to that line
        // only.
        const float limit = lines.empty() ? firstWidth : width;
        // A word is never split. One that is wider than the limit by itself still gets a line,
        // because the test is skipped while line is empty, and the caller's own width limit has to
        // deal with it.
        if (!line.empty() && widthOf(candidate, face, size) > limit) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    // The loop pushes a line only when the next word overflows it, so the last one is still
    // pending here.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A navy panel with faint diagonal stripes, over the whole canvas or x ≥ left.
void navyPanel(Canvas& c, float left) {
    c.fillRect(Rect{{left, 0}, {float(c.width()) - left, float(c.height())}}, pal::navy);
    // Each stripe climbs at 45 degrees from (k, 0) to (k + height, height). Starting at k =
    // -height covers the corner above the left end; from 0 the upper left triangle would stay
    // plain.
    for (float k = -float(c.height()); k < float(c.width()); k += 18) {
        gfx::Path stripe;
        stripe.moveTo({k, 0});
        stripe.lineTo({k + float(c.height()), float(c.height())});
        // Stripes that start left of the panel would cross into the area beside it, which
        // menuPicture() keeps for its road. The clip cuts them off, and the save and restore pair
        // keeps it from reaching later drawing.
        c.cg().saveGState();
        c.cg().clipToRect(Rect{{left, 0}, {float(c.width()) - left, float(c.height())}});
        c.stroke(stripe, withAlpha(pal::navyLight, 0.12f * 4), 5, gfx::LineJoin::Miter, gfx::LineCap::Butt);
        c.cg().restoreGState();
    }
}

// Draws the words twice in one size. The outlined white pass has to come first, since drawn second
// it would cover the orange face.
void title(Canvas& c, const std::string& where, const std::string& words, float size, float cx, float cy,
           float outline, float maxWidth) {
    TextStyle ink{Face::Bold, size, pal::white, outline, pal::ink};
    c.text(where, words, ink, cx, cy - 1, maxWidth);  // outline and a white upper edge
    c.text(where, words, TextStyle{Face::Bold, size, pal::heroOrange}, cx, cy, maxWidth);
}

void splash(Output& out) {
    const char* name = "mainscreen2.png";
    Canvas c(320, 480);
    paintHighway(c, name);
    c.fillRect(Rect{{0, 0}, {320, 480}}, withAlpha(Color::black(), 0.35f));
    // The seed comes from the file name, so renaming the picture also changes its streaks.
    Draws d(seedOf(name), 1);
    for (int i = 0; i < 40; ++i) {  // motion streaks
        // The draws are taken in a fixed order: x, y, length, then opacity. An extra draw in this
        // loop would shift every streak after it.
        const float x = d.range(0, 320), y = d.range(0, 480), len = d.range(30, 120);
        c.fillRect(Rect{{x, y}, {1, len}}, withAlpha(pal::white, d.range(0.04f, 0.12f)));
    }
    const float angle = -6 * kDegree;
    // The nitro flame and a soft shadow, then the hero car at 3×.
    gfx::Path flame;
    // The flame is outlined around the car's centre as origin, with its base at y = -54 and its
    // tip at -110. Moved to (160, 200) they land at 146 and 90, and turning about that same point
    // keeps the flame behind the tilted car.
    flame.moveTo({-12, -54});
    flame.curveTo({-10, -80}, {-3, -96}, {0, -110});
    flame.curveTo({3, -96}, {10, -80}, {12, -54});
    flame.close();
    c.fill(rotated(flame.transformed(gfx::AffineTransform::makeTranslation(160, 200)), 160, 200, angle),
           withAlpha(pal::nitro, 0.8f));
    // The white core is the flame at half width and three-quarter height. Moved to 188 instead of
    // 200, its base is 188 - 40.5 = 147.5, close to the outer base at 146. It still turns about
    // the car's centre, not its own.
    c.fill(rotated(flame.transformed(gfx::concat(gfx::AffineTransform::makeScale(0.5f, 0.75f),
                                                 gfx::AffineTransform::makeTranslation(160, 188))),
                   160, 200, angle),
           withAlpha(pal::white, 0.85f));
    // Four nested shapes, from 62 x 116 down to 56 x 110, each add a tenth of black. Where all
    // overlap the darkness is 1 - 0.9^4, about 0.34, and it falls off in steps at the rim. The
    // shadow must precede the car, which covers most of it.
    for (int i = 4; i >= 1; --i)
        c.fill(rotated(roundedRect(166, 194, 54 + float(i) * 2, 108 + float(i) * 2, 14), 166, 194, angle),
               withAlpha(Color::black(), 0.1f));
    drawCar(c, 11, 160, 200, 3, angle);
    title(c, name, "VARNOTREK", 48, 160, 400, 3, 300);
    c.text(name, "an endless road", TextStyle{Face::Regular, 18, pal::white, 1, pal::ink}, 160, 362, 300);
    c.text(name, "TAP TO START", TextStyle{Face::Bold, 22, pal::hudYellow, 1, pal::ink}, 160, 70, 300);
    out.png(name, c, PngKind::RGB);
}

void menuPicture(Output& out) {
    const char* name = "car5.png";
    Canvas c(320, 480);
    navyPanel(c, 84);
    // The road strip on the left: three lanes, the hero car, two traffic cars, speed streaks.
    c.field([seed = seedOf(name)](int x, int y) {
        // The panel is already painted from x = 84 on, so the field stays clear there and colours
        // only the road strip.
        if (x >= 84) return Color::clear();
        // The two lines split the 84 wide strip into lanes centred near 14, 42 and 70, which is
        // where the cars below are put. A dash is 22 rows long with a gap of 18.
        const bool line = (x == 27 || x == 28 || x == 55 || x == 56) && (y % 40) < 22;
        if (line) return pal::lineWhite;
        return mix(pal::asphalt, pal::asphaltDark, 0.5f * valueNoise(seed, 1, float(x), float(y), 3));
    });
    drawCar(c, 2, 14, 330, 1);
    drawCar(c, 4, 70, 290, 1);
    drawCar(c, 11, 42, 160, 2);
    Draws d(seedOf(name), 2);
    for (int i = 0; i < 14; ++i)
        c.fillRect(Rect{{d.range(2, 80), d.range(0, 480)}, {1, d.range(20, 60)}},
                   withAlpha(pal::white, 0.25f));
    c.fillRect(Rect{{84, 0}, {3, 480}}, pal::heroOrange);
    // The paper the menu's stamp lands on (stamp.png, 120 x 60 centred at
    // (100, 410), turned as the stamp is), with its shadow.
    const float tilt = -6 * kDegree;
    // Shadow and paper both turn about the paper's centre (100, 410), so they stay parallel. The
    // tilt repeats the angle in stamp(), so change both together. The 130 x 66 paper leaves 5
    // units at the sides and 3 above and below the 120 x 60 stamp.
    c.fill(rotated(roundedRect(102, 407, 130, 66, 4), 100, 410, tilt), withAlpha(Color::black(), 0.35f));
    c.fill(rotated(roundedRect(100, 410, 130, 66, 4), 100, 410, tilt), pal::lineWhite);
    // A width of 230 centred on 202 runs from 87 to 317, starting just where the orange edge ends.
    title(c, name, "VARNOTREK", 36, 202, 458, 1, 230);
    c.text(name, "Hold left or right to steer", TextStyle{Face::Regular, 13, pal::white, 1, pal::ink}, 185,
           40, 230);
    out.png(name, c, PngKind::RGB);
}

// The size drops from 30 in steps of 1 and stops at 8 even if the word is still too wide. Only
// "INSTRUCTIONS" is measured, so a longer label would have to be measured too.
void menuButtons(Output& out) {
    // One size for all three: the largest that fits "INSTRUCTIONS" into 148 px.
    float size = 30;
    while (size > 8 && widthOf("INSTRUCTIONS", Face::Bold, size) > 148) size -= 1;
    const struct {
        const char* stem;
        const char* words;
    } buttons[] = {{"play", "PLAY"}, {"high core", "HIGH SCORES"}, {"instructions", "INSTRUCTIONS"}};
    for (const auto& b : buttons)
        for (bool selected : {false, true}) {
            // The stem goes into the file name as it stands: "play" gives "play 1.png" for the
            // normal state and "play 2.png" for the selected one.
            const std::string name = std::string(b.stem) + (selected ? " 2.png" : " 1.png");
            Canvas c(180, 60);
            // The selected button sits 2 units lower, spanning 0 to 56 instead of 2 to 58. Face,
            // outline and words all take cy, so they move together.
            const float cy = selected ? 28 : 30;
            const gfx::Path shape = roundedRect(90, cy, 176, 56, 12);
            c.fill(shape, selected ? pal::heroOrangeDark : pal::heroOrange);
            // Only the normal state has the sheen, which fades from the top edge, cy + 28, to
            // nothing at the middle.
            if (!selected)
                c.linearGradient(
                    roundedRect(90, cy, 176, 56, 12),
                    gfx::Gradient{{{0, withAlpha(pal::white, 0.18f)}, {1, withAlpha(pal::white, 0)}}},
                    Point{90, cy + 28}, Point{90, cy});
            c.stroke(roundedRect(90, cy, 175, 55, 11.5f), pal::ink, 2);
            c.text(
                name, b.words,
                TextStyle{
                    Face::Bold, size, selected ? pal::hudYellow : pal::white, 0, pal::ink, {1, 1}, pal::ink},
                90, cy, 148);
            out.png(name, c, PngKind::RGBA);
        }
}

void stamp(Output& out) {
    const char* name = "stamp.png";
    Canvas c(120, 60);
    gfx::BitmapContext& cg = c.cg();
    cg.saveGState();
    // Moving the centre to the origin, turning and moving back tilts the stamp about its own
    // middle. A bare rotation would swing it around the canvas corner.
    cg.translateCTM(60, 30);
    cg.rotateCTM(-6 * kDegree);
    cg.translateCTM(-60, -30);
    c.stroke(roundedRect(60, 30, 112, 44, 7), pal::stampRed, 2);
    c.stroke(roundedRect(60, 30, 104, 36, 5), pal::stampRed, 1);
    c.text(name, "NO BRAKES!", TextStyle{Face::Bold, 18, pal::stampRed}, 60, 30, 100);
    cg.restoreGState();
    const uint32_t seed = seedOf(name);
    // Wear is applied after all the ink is down, so both frames and the words share the same
    // holes.
    c.multiplyAlpha([seed](int x, int y) {
        // Smooth noise makes worn patches and per-pixel noise roughens them. Where the smooth part
        // is 0.5 it gives 0.3, so the pixel part must exceed 0.9 to pass 0.66; where it is 0.9,
        // anything above 0.3 does.
        const float n = 0.6f * valueNoise(seed, 1, float(x), float(y), 3) + 0.4f * hash01(seed, 2, x, y);
        return n > 0.66f ? 0.0f : 1.0f;  // about an eighth of the ink knocked out
    });
    out.png(name, c, PngKind::RGBA);
}

void highScores(Output& out) {
    const char* name = "high score.jpg";
    const uint32_t seed = seedOf(name);
    Canvas c(320, 480);
    c.field([seed](int x, int y) {
        Color base = mix(pal::night, pal::navy, float(y) / 479);
        // Grain of at most 2/255 either way. The same amount goes to all three channels, so it
        // changes brightness and not hue.
        const float g = (hash01(seed, 1, x, y) - 0.5f) * 4.0f / 255;
        base = {base.r + g, base.g + g, base.b + g, 1};
        // The lines shift 2 pixels sideways per row: one at x = 53 in row 0 is at x = 51 in row 1.
        // The broad noise keeps only stretches of them, so they look broken.
        const bool speedLine = ((x + y * 2) % 53) == 0 && valueNoise(seed, 2, float(x), float(y), 40) > 0.6f;
        return speedLine ? mix(base, pal::navyLight, 0.8f) : base;
    });
    const Color medals[3] = {pal::gold, pal::silver, pal::bronze};
    for (int i = 0; i < 10; ++i) {
        // Row centres run from 410 for rank 1 down to 50 for rank 10. Bands 32 high at a pitch of
        // 40 leave gaps of 8.
        const float y = 410 - 40 * float(i);
        const gfx::Path band = roundedRect(160, y, 304, 32, 8);
        if (i < 3) {
            // The solid navy goes under the translucent medal colour, so the tint does not depend
            // on the gradient or speed lines behind it.
            c.fill(band, pal::navy);
            c.fill(band, withAlpha(medals[i], 0.35f));
            c.fillOutlined(circle(160, y, 10), medals[i], pal::ink, 1);
            c.text(name, std::to_string(i + 1), TextStyle{Face::Bold, 14, pal::ink}, 160, y, 18);
        } else {
            c.fill(band, withAlpha(pal::navyLight, 0.6f));
            c.text(name, std::to_string(i + 1), TextStyle{Face::Bold, 14, pal::rankGrey}, 160, y, 24);
        }
    }
    c.text(name, "HIGH SCORES", TextStyle{Face::Bold, 30, pal::white, 0, pal::ink, {2, 2}, pal::heroOrange},
           190, 455, 230);
    out.jpeg(name, c, 0.92f);
}

void instructions(Output& out) {
    const char* name = "instruction.png";
    Canvas c(320, 480);
    navyPanel(c, 0);
    c.text(name, "HOW TO PLAY", TextStyle{Face::Bold, 28, pal::white, 1, pal::ink, {0, 0}}, 185, 458, 240);
    const TextStyle bold{Face::Bold, 13, pal::hudYellow}, body{Face::Regular, 13, pal::white};
    constexpr float kLeft = 14, kRight = 310, kLine = 16, kGap = 6;
    float top = 436;  // top of the next line
    // Writes a bold head with body text running on after it, then moves the shared top down by 16
    // for each line and 6 for the gap. Calls must therefore follow reading order. The first line
    // is narrower by the head's width plus 5; later lines start back at left.
    auto paragraph = [&](const std::string& head, const std::string& text, float left) {
        const float headW = widthOf(head, Face::Bold, 13) + 5;
        const auto lines = wrap(text, Face::Regular, 13, kRight - left - headW, kRight - left);
        textLeft(c, name, head, bold, left, top - kLine / 2, kRight - left);
        for (size_t i = 0; i < lines.size(); ++i) {
            const float x = i == 0 ? left + headW : left;
            textLeft(c, name, lines[i], body, x, top - kLine / 2, kRight - x);
            top -= kLine;
        }
        top -= kGap;
    };
    // Kept because paragraph() moves top, while the two arrow pads belong beside the first lines
    // of the text. The left edge of 58 leaves them room.
    const float steerTop = top;
    paragraph("Steer", "Hold the left or right half of the screen. Keep off the kerb: it throws sparks.", 58);
    drawArrowPad(c, kLeft, steerTop - 15, true, false, 0.25f);
    drawArrowPad(c, kLeft + 21, steerTop - 15, false, false, 0.25f);
    paragraph("Keyboard", "The left and right arrow keys steer.", kLeft);
    paragraph("Traffic", "Dodge the cars. A scrape only sparks; a crash ends the run.", kLeft);
    paragraph("Power-ups", "Drive over one to take it. Your car blinks when it is running out.", kLeft);
    const struct {
        PowerKind kind;
        const char* head;
        const char* text;
    } tokens[] = {{PowerKind::Bomb, "Bomb", "crashes can't hurt you; ram cars"},
                  {PowerKind::Bullets, "Bullets", "fire at the cars ahead"},
                  {PowerKind::StayAway, "Stay-away", "cars ahead leave the road"},
                  {PowerKind::Destruction, "Destruction", "every car on screen blows up"},
                  {PowerKind::Nitro, "Nitro", "a burst of speed; ram cars"},
                  {PowerKind::Invisibility, "Invisibility", "crashes can't hurt you"}};
    // Each token takes a row of 26 with everything centred 13 below its top. The text starts 6
    // after the head's width, so the descriptions do not form a column.
    for (const auto& t : tokens) {
        const float cy = top - 13;
        drawToken(c, t.kind, 0, kLeft + 16, cy);
        const float x = kLeft + 36;
        const float w = textLeft(c, name, t.head, bold, x, cy, kRight - x);
        textLeft(c, name, t.text, body, x + w + 6, cy, kRight - x - w - 6);
        top -= 26;
    }
    top -= kGap;
    paragraph("Score", "10 points a kilometre, 100 for every car blown up. The ten best distances are kept.",
              kLeft);
    // These distances are plain words that nothing here checks against the game's rules, so they
    // have to be changed by hand along with them.
    paragraph("Road", "The road narrows at 49, 69 and 109 km.", kLeft);
    drawPauseDisc(c, kLeft + 16, top - 13);
    textLeft(c, name, "Pause at any time.", body, kLeft + 36, top - 13, kRight - kLeft - 36);
    // The pause row takes 26 below top, and at least 4 must remain under it. Longer text anywhere
    // above pushes top down, and the throw comes before the file is written.
    if (top - 26 < 4) throw GeneratorError(std::string(name) + ": the words do not fit on the screen");
    out.png(name, c, PngKind::RGB);
}

void smallButtons(Output& out) {
    for (bool selected : {false, true}) {
        // The numbers run opposite ways in the two pairs: back1 is the selected picture, but for
        // the online button it is fient2.
        const std::string name = selected ? "back1.PNG" : "back2.PNG";
        Canvas c(60, 30);
        // Only the chevron and the word drop by one; the button's body stays where it is.
        const float dy = selected ? -1 : 0;
        c.fillOutlined(roundedRect(30, 15, 56, 22, 10), selected ? pal::tealDark : pal::teal, pal::ink, 1);
        c.stroke(chevron(12, 15 + dy, 5, 9, float(M_PI) / 2), pal::white, 2);
        c.text(name, "BACK", TextStyle{Face::Bold, 13, selected ? pal::hudYellow : pal::white}, 35, 15 + dy,
               40);
        out.png(name, c, PngKind::RGBA);
    }
    for (bool selected : {false, true}) {
        const std::string name = selected ? "fient2.PNG" : "fient1.PNG";
        Canvas c(160, 30);
        c.fillOutlined(roundedRect(80, 15, 156, 24, 12), selected ? pal::navySelected : pal::navyLight,
                       pal::ink, 1);
        // A globe: a disc outline, a meridian and the equator.
        c.stroke(circle(20, 15, 7), pal::white, 1.3f);
        c.stroke(ellipse(20, 15, 3, 7), pal::white, 1);
        c.fillRect(Rect{{13, 14.5f}, {14, 1}}, pal::white);
        // A width of 120 centred on 88 begins at 28, just clear of the globe, whose outline ends
        // at 27.65.
        c.text(name, "ONLINE SCORES", TextStyle{Face::Bold, 14, selected ? pal::hudYellow : pal::white}, 88,
               15, 120);
        out.png(name, c, PngKind::RGBA);
    }
}

}  // namespace

// Each painter uses its own canvas, and the random patterns are seeded by file name, so the order
// does not affect the pictures. If instructions() throws, the small buttons are not made.
void makeScreens(Output& out) {
    splash(out);
    menuPicture(out);
    menuButtons(out);
    stamp(out);
    highScores(out);
    instructions(out);
    smallButtons(out);
}

}  // namespace gameassets
