// The six pick-ups (one family of 24 × 24 tokens and their three-frame
// loops in the PowersAnime sheet), the invisibility ring and the bullet.
#include <cmath>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// Gives the token's ring its base colour; drawToken then lightens it for the later frames. Leaving
// out a default case lets compilers that check enum switches warn when a new kind has no colour.
Color ringColour(PowerKind kind) {
    switch (kind) {
        case PowerKind::Bomb:
            return pal::bomb;
        case PowerKind::Bullets:
            return pal::bullets;
        case PowerKind::StayAway:
            return pal::stayAway;
        case PowerKind::Destruction:
            return pal::destruction;
        case PowerKind::Nitro:
            return pal::nitro;
        case PowerKind::Invisibility:
            return pal::invisibility;
        case PowerKind::Neutral:
            break;
    }
    // Reached by Neutral, and by a value that matches no case.
    return pal::white;
}

// A small car outline (the stay-away and invisibility icons), centred at the origin.
gfx::Path smallCar(float w, float h) {
    return roundedRect(0, 0, w, h, 2);
}

// The icon in local units around the origin (the token's centre).
void drawIcon(Canvas& c, PowerKind kind, int frame) {
    // Here y points up and the drawing sits around (0, 0), because drawToken has already moved the
    // origin. The frame must be 0, 1 or 2, since one case uses it as an array index.
    switch (kind) {
        case PowerKind::Bomb: {
            c.fillOutlined(circle(-0.8f, -1.2f, 4.8f), pal::ink, pal::white, 0.8f);
            c.fill(circle(-2.3f, 0.3f, 1.3f), withAlpha(pal::white, 0.7f));
            c.fillRect(Rect{{0.8f, 2.6f}, {2.2f, 1.6f}}, pal::concreteShade);
            gfx::Path fuse;
            fuse.moveTo({2, 4});
            fuse.quadTo({3, 6.5f}, {5, 6});
            c.stroke(fuse, pal::white, 1);
            // The spark sits on the fuse's end point (5, 6): yellow, then white, then gone, which
            // makes it flicker over the loop.
            if (frame < 2) c.fill(star(5, 6, 4, 0.8f, 2.6f, 0.4f), frame == 0 ? pal::hudYellow : pal::white);
            break;
        }
        case PowerKind::Bullets:
            // Three stacked chevrons at y = -4.5, -0.3 and 3.9. The one whose index equals the
            // frame is lit, so the highlight climbs as the loop runs.
            for (int i = 0; i < 3; ++i)
                c.stroke(chevron(0, -4.5f + 4.2f * float(i), 3.2f, 8, 0),
                         i == frame ? pal::hudYellow : withAlpha(pal::white, 0.55f), 1.8f,
                         gfx::LineJoin::Miter, gfx::LineCap::Butt);
            break;
        case PowerKind::StayAway: {
            c.fillOutlined(smallCar(5, 9), pal::white, pal::ink, 0.8f);
            // The arcs grow through radii 5.5, 6.5 and 7.5 while fading to 0.8 and 0.6. At the
            // widest their outer edge is 7.5 + 0.6 = 8.1, still inside the ring, whose inner edge
            // is at 8.5.
            const float r = 5.5f + float(frame);
            for (float side : {-1.0f, 1.0f}) {
                gfx::Path arc;
                for (int i = 0; i <= 8; ++i) {
                    // Runs from -0.7 to 0.7 radians, about 40° either way. Only x is multiplied by
                    // side, so the two arcs mirror each other left and right of the car.
                    const float a = (float(i) / 8 - 0.5f) * 1.4f;
                    const Point p{side * r * std::cos(a), r * std::sin(a)};
                    i == 0 ? arc.moveTo(p) : arc.lineTo(p);
                }
                c.stroke(arc, withAlpha(pal::stayAway, 1 - 0.2f * float(frame)), 1.2f);
            }
            break;
        }
        case PowerKind::Destruction: {
            // An eight-pointed star looks the same after 45°, so the steps 0°, 15° and 30° lead
            // back to frame 0 without a jump.
            const float turn = float(frame) * float(M_PI) / 12;  // 15° a frame
            c.fill(star(0, 0, 8, 3.2f, 7, turn), pal::heroOrange);
            // The extra 22.5° is half the spacing between points, which puts the yellow tips, at
            // radius 4, over the orange star's valleys at radius 3.2.
            c.fill(star(0, 0, 8, 1.8f, 4, turn + float(M_PI) / 8), pal::hudYellow);
            break;
        }
        case PowerKind::Nitro: {
            // Height factors are 1, 1.08 and 0.92. They multiply only the tongue tips, so the
            // middle one reaches 7.5, 8.1 and 6.9 while the base stays at -6.
            const float h = 1 + 0.08f * float(frame == 1 ? 1 : frame == 2 ? -1 : 0);
            // A flame: a round base and three tongues, the middle one tallest.
            gfx::Path flame;
            flame.moveTo({0, -6});
            flame.curveTo({4.5f, -6}, {5.5f, -1}, {4, 3 * h});
            flame.quadTo({3, 0.5f}, {1.6f, 1.5f});
            flame.quadTo({1.5f, 4}, {0, 7.5f * h});
            flame.quadTo({-1.5f, 4}, {-1.6f, 1.5f});
            flame.quadTo({-3, 0.5f}, {-4, 3.5f * h});
            flame.curveTo({-5.5f, -1}, {-4.5f, -6}, {0, -6});
            flame.close();
            // Frame 1 swaps the outer and core colours, so the flame flashes as it stretches.
            c.fill(flame, frame == 1 ? pal::white : rgb(0x9CC3FF));
            c.fill(ellipse(0, -3, 2.2f, 2.6f * h), frame == 1 ? rgb(0x9CC3FF) : pal::white);
            break;
        }
        case PowerKind::Invisibility: {
            const float opacity[3] = {1, 0.6f, 0.3f};
            const float w = 6, h = 11;
            // Dashes along the outline: short strokes every other step around it.
            std::vector<Point> ring;
            for (int i = 0; i < 16; ++i) {
                const float t = float(i) / 16 * 2 * float(M_PI);
                // The power 0.4 pushes the points of an ellipse out towards a rounded box. At 45°
                // the cosine 0.707 becomes about 0.87, so x is 2.61 instead of 2.12. The power is
                // taken of the absolute value, since a negative base with a fractional exponent
                // gives NaN, and copysign then restores the side.
                ring.push_back({w / 2 * std::copysign(std::pow(std::fabs(std::cos(t)), 0.4f), std::cos(t)),
                                h / 2 * std::copysign(std::pow(std::fabs(std::sin(t)), 0.4f), std::sin(t))});
            }
            // Stepping by two leaves a gap after each dash. The last i is 14, so i + 1 stays
            // within the 16 points.
            for (int i = 0; i < 16; i += 2) {
                gfx::Path dash;
                dash.moveTo(ring[size_t(i)]);
                dash.lineTo(ring[size_t(i + 1)]);
                c.stroke(dash, withAlpha(pal::white, opacity[frame]), 1.3f);
            }
            break;
        }
        case PowerKind::Neutral:
            c.fill(star(0, 0, 5, 2.6f, 6), pal::white);
            break;
    }
}

}  // namespace

// Draws one token centred at (cx, cy) in canvas coordinates, for a single picture or a sheet cell.
// The outer stroke ends at 11 + 0.5 = 11.5, just inside a 24-pixel cell.
void drawToken(Canvas& c, PowerKind kind, int frame, float cx, float cy) {
    const Color ring = kind == PowerKind::Neutral ? pal::white : ringColour(kind);
    Color ringNow = ring;
    if (frame == 1) ringNow = mix(ring, pal::white, 0.25f);
    if (frame == 2) ringNow = mix(ring, pal::white, 0.5f);
    c.fill(circle(cx, cy, 11), withAlpha(pal::navy, 0.9f));
    c.stroke(circle(cx, cy, 9.5f), ringNow, 2);
    c.stroke(circle(cx, cy, 11), pal::ink, 1);
    gfx::BitmapContext& cg = c.cg();
    cg.saveGState();
    // Translating before scaling makes the icon grow about the token's centre. In the other order
    // a centre at 12 would land at 13.2. The save and restore keep both changes from leaking into
    // the next token.
    cg.translateCTM(cx, cy);
    if (frame == 1) cg.scaleCTM(1.1f, 1.1f);
    drawIcon(c, kind, frame);
    cg.restoreGState();
    // Drawn after the restore, so its position needs cx and cy added.
    if (frame == 2) c.fill(star(cx - 5.5f, cy + 5.5f, 4, 0.6f, 2.4f), pal::white);  // the glint
}

void makePowerUps(Output& out) {
    const struct {
        const char* name;
        PowerKind kind;
    } bases[] = {{"bombSmall2.png", PowerKind::Bomb},
                 {"arrow.png", PowerKind::Bullets},
                 {"4.png", PowerKind::StayAway},
                 {"apple.png", PowerKind::Destruction},
                 {"fruit.png", PowerKind::Neutral}};
    // The single pictures use frame 0, the resting pose.
    for (const auto& b : bases) {
        Canvas c(24, 24);
        drawToken(c, b.kind, 0, 12, 12);
        out.png(b.name, c, PngKind::RGBA);
    }

    // The sheet: one row per kind, one column per frame.
    static const char* kRows[6] = {"Hit", "bullet", "Traffic", "blast", "Nitro", "Invisible"};
    // Cells are 28 pixels, a 24-pixel token with 2 pixels of margin on each side: 3 * 28 = 84 and
    // 6 * 28 = 168.
    Canvas sheet(84, 168);
    std::vector<SheetFrame> frames;
    // k is cast straight to PowerKind below, so the order of kRows has to follow the enum's
    // numeric order.
    for (int k = 0; k < 6; ++k)
        for (int f = 0; f < 3; ++f) {
            // Frame names count from 1 while f counts from 0, so the first is "Hit(1).png".
            frames.push_back({std::string(kRows[k]) + "(" + std::to_string(f + 1) + ").png", f, k});
            // Rows run down the sheet but y runs up, hence the subtraction: row 0 is centred at
            // 154 and row 5 at 14.
            drawToken(sheet, PowerKind(k), f, float(2 + 28 * f + 12), float(168 - (2 + 28 * k) - 12));
        }
    out.png("PowersAnime.png", sheet, PngKind::RGBA);
    // The cell and sheet sizes repeat those used above and must change with them.
    out.plist("PowersAnime.plist", frameList(frames, 24, 24, "PowersAnime.png", 84, 168));

    // The invisibility ring: an ellipse with a soft glow and brighter dashes.
    Canvas ring(48, 64);
    const gfx::Path e = ellipse(24, 32, 19, 27);
    // Three strokes on the same path, wide and faint to narrow and strong, build the glow. The
    // widest reaches 19 + 4 = 23 across and 27 + 4 = 31 up, leaving one pixel to the edge.
    ring.stroke(e, withAlpha(pal::invisibility, 0.12f), 8);
    ring.stroke(e, withAlpha(pal::invisibility, 0.18f), 5);
    ring.stroke(e, withAlpha(pal::invisibility, 0.85f), 2);
    for (int i = 0; i < 16; ++i) {
        // Dashes start every 0.39 radians and span 0.14, so they cover about a third of the ring.
        const float a0 = float(i) / 16 * 2 * float(M_PI), a1 = a0 + 0.14f;
        gfx::Path dash;
        dash.moveTo({24 + 19 * std::cos(a0), 32 + 27 * std::sin(a0)});
        dash.lineTo({24 + 19 * std::cos(a1), 32 + 27 * std::sin(a1)});
        ring.stroke(dash, pal::white, 2, gfx::LineJoin::Round, gfx::LineCap::Butt);
    }
    out.png("ringpower4.png", ring, PngKind::RGBA);

    // The bullet: a tracer flying up, its lower rows fading out.
    Canvas bullet(6, 14);
    bullet.fillOutlined(roundedRect(3, 7, 4, 12, 2), pal::hudYellow, pal::ink, 1);
    bullet.fill(roundedRect(3, 8, 2, 8, 1), pal::white);
    // Scales the alpha of what is already drawn, so it has to follow both fills. Row 0 becomes
    // fully clear, row 3 keeps 0.6, and rows from 5 up are unchanged.
    bullet.multiplyAlpha([](int, int y) { return y >= 5 ? 1.0f : float(y) / 5.0f; });
    out.png("bullet2.png", bullet, PngKind::RGBA);
}

}  // namespace gameassets
