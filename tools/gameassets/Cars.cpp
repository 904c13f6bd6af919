// The traffic (ten cars of one size, each a body type and a colour) and the
// player's sports car. Every car faces up, fills its canvas (the canvas is
// its hit box) and carries no cast shadow, so the engine's vertical flip for
// oncoming traffic stays correct; shading is left/right only.
#include <cmath>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// Lighter (t > 0) or darker (t < 0) by a fraction.
Color shade(Color c, float t) {
    return t >= 0 ? mix(c, pal::white, t) : mix(c, Color::black(), -t);
}

enum class Body { Saloon, Hatchback, Estate, Taxi, Van, Limousine, Pickup, Coupe, Compact, Sports };

Body bodyOf(int number) {
    static const Body bodies[12] = {Body::Saloon, Body::Saloon,  Body::Hatchback, Body::Estate,
                                    Body::Taxi,   Body::Van,     Body::Limousine, Body::Pickup,
                                    Body::Coupe,  Body::Compact, Body::Saloon,    Body::Sports};
    return bodies[number];
}

// One car in local units: centre at the origin, nose up, w × h.
void drawLocalCar(Canvas& c, int number, float w, float h) {
    const Body body = bodyOf(number);
    const Color paint = number == 11 ? pal::heroOrange : kTrafficColours[number];
    const float top = h / 2, left = -w / 2, right = w / 2;
    auto row = [&](float fromNose) { return top - fromNose; };  // y of a row counted from the nose
    auto band = [&](float fromNose0, float fromNose1, float inset) {
        return Rect{{left + inset, row(fromNose1)}, {w - 2 * inset, fromNose1 - fromNose0}};
    };
    const gfx::Path outline = roundedRect(0, 0, w - 1, h - 1, body == Body::Van ? 3 : 4);
    c.fill(outline, paint);
    // Side shading: a darker right flank, a lighter left one.
    c.cg().saveGState();
    c.cg().addPath(outline);
    c.cg().clip();
    c.fillRect(Rect{{right - 3, -top}, {3, h}}, withAlpha(shade(paint, -0.25f), 1));
    c.fillRect(Rect{{left, -top}, {2, h}}, shade(paint, 0.15f));
    // Stripes run nose to tail under the glass.
    if (body == Body::Coupe || body == Body::Sports) {
        const float sw = body == Body::Sports ? 2 : 1.5f;
        c.fillRect(Rect{{-1 - sw, -top}, {sw, h}}, pal::white);
        c.fillRect(Rect{{1, -top}, {sw, h}}, pal::white);
    }

    const float wind0 = 8, wind1 = 12;
    float rear0 = 22, rear1 = 25;
    if (body == Body::Hatchback) rear0 = 24, rear1 = 28;
    if (body == Body::Estate) rear0 = 27, rear1 = 29;
    if (number == 11) rear0 = 25, rear1 = 28;
    const float roofEnd = body == Body::Van ? h - 3 : body == Body::Pickup ? 19 : rear0;
    // Roof: lighter by 12 %, with a highlight strip down its left side.
    c.fillRect(band(wind1, roofEnd, 3), shade(paint, 0.12f));
    c.fillRect(Rect{{left + 3, row(roofEnd)}, {1.5f, roofEnd - wind1}}, shade(paint, 0.35f));
    // Windscreen: a glass trapezoid, wider at its base.
    c.fill(polygon({{left + 2.5f, row(wind1)},
                    {right - 2.5f, row(wind1)},
                    {right - 3.5f, row(wind0)},
                    {left + 3.5f, row(wind0)}}),
           pal::glass);
    c.fillRect(Rect{{left + 4, row(wind0 + 1.5f)}, {2, 1}}, withAlpha(pal::white, 0.5f));  // glint
    if (body != Body::Van && body != Body::Pickup)
        c.fill(polygon({{left + 3.5f, row(rear1)},
                        {right - 3.5f, row(rear1)},
                        {right - 2.5f, row(rear0)},
                        {left + 2.5f, row(rear0)}}),
               pal::glass);
    switch (body) {
        case Body::Taxi:
            c.fillRect(Rect{{-3, row(17)}, {6, 3}}, pal::white);
            c.fillRect(Rect{{-3, row(16)}, {6, 1}}, pal::ink);
            break;
        case Body::Van:
            for (float r = 15; r < h - 5; r += 4) c.fillRect(band(r, r + 1, 3.5f), shade(paint, -0.12f));
            break;
        case Body::Limousine:
            c.fillRect(Rect{{left + 1.5f, row(rear0)}, {1.5f, rear0 - wind1 - 1}}, pal::glass);
            c.fillRect(Rect{{right - 3, row(rear0)}, {1.5f, rear0 - wind1 - 1}}, pal::glass);
            break;
        case Body::Pickup: {
            c.fillRect(band(19, 20, 3), pal::glass);  // the cab's rear window
            const Rect bed = band(21.5f, h - 1.5f, 2.5f);
            c.fillRect(bed, shade(paint, -0.35f));
            for (float r = 23.5f; r < h - 2; r += 2.5f)
                c.fillRect(band(r, r + 0.8f, 3.5f), shade(paint, -0.15f));
            break;
        }
        case Body::Sports:
            c.fillRect(Rect{{left, -top}, {w, 3}}, pal::ink);  // rear spoiler, bottom three rows
            break;
        default:
            break;
    }
    // Lamps: headlights 2 × 2 at the front corners, tail lights 2 × 1 at the rear.
    const Color lamp = number == 11 ? pal::white : pal::headlight;
    c.fillRect(Rect{{left + 1.5f, top - 3}, {2, 2}}, lamp);
    c.fillRect(Rect{{right - 3.5f, top - 3}, {2, 2}}, lamp);
    const float tailY = body == Body::Sports ? -top + 3 : -top + 1;
    c.fillRect(Rect{{left + 1.5f, tailY}, {2, 1}}, pal::tailLight);
    c.fillRect(Rect{{right - 3.5f, tailY}, {2, 1}}, pal::tailLight);
    c.cg().restoreGState();
    // Mirror nubs at row 9 and the ink outline.
    c.fillRect(Rect{{left, row(10)}, {1, 1}}, pal::ink);
    c.fillRect(Rect{{right - 1, row(10)}, {1, 1}}, pal::ink);
    c.stroke(outline, pal::ink, 1);
}

}  // namespace

void drawCar(Canvas& canvas, int number, float cx, float cy, float scale, float angle) {
    const bool hero = number == 11;
    gfx::BitmapContext& cg = canvas.cg();
    cg.saveGState();
    cg.translateCTM(cx, cy);
    cg.rotateCTM(angle);
    cg.scaleCTM(scale, scale);
    drawLocalCar(canvas, number, hero ? 18 : 16, hero ? 36 : 32);
    cg.restoreGState();
}

void makeCars(Output& out) {
    for (int n = 1; n <= 11; ++n) {
        const bool hero = n == 11;
        Canvas c(hero ? 18 : 16, hero ? 36 : 32);
        drawCar(c, n, float(c.width()) / 2, float(c.height()) / 2);
        out.png("enemy (" + std::to_string(n) + ").png", c, PngKind::RGBA);
    }
}

}  // namespace gameassets
