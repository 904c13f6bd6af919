// The pictures the dashboard's sample records point at, so the app's scenes
// show each sample game, category and news item with its own picture: they
// sit in the bundle's samples/ folder under the records' relative addresses
// (a record's "icons/game-4.png" is samples/icons/game-4.png). Game icons
// are 44 x 44 tiles, category pictures 104 x 48, news icons 40 x 40 and the
// featured banners 320 x 42, each at the size its row shows it.
#include <cmath>
#include <string>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

constexpr float kPi = 3.14159265f;

// A rounded tile filling the canvas, edged a shade darker; what is drawn
// after it stays inside its face (the canvas is left clipped to it).
void tile(Canvas& c, Color face, Color edge, float radius) {
    const float w = float(c.width()), h = float(c.height());
    c.fill(roundedRect(w / 2, h / 2, w, h, radius), edge);
    const gfx::Path inside = roundedRect(w / 2, h / 2, w - 3, h - 3, radius - 1.5f);
    c.fill(inside, face);
    c.cg().saveGState();
    c.cg().addPath(inside);
    c.cg().clip();
}

// ---- game icons, 44 x 44

// Varnotrek: the hero's orange car on a lane of the road.
Canvas varnotrekIcon() {
    Canvas c(44, 44);
    tile(c, pal::asphalt, pal::ink, 9);
    for (float y = 4; y < 42; y += 12) {
        c.fillRect(Rect{{9, y}, {2, 7}}, pal::lineWhite);
        c.fillRect(Rect{{33, y}, {2, 7}}, pal::lineWhite);
    }
    drawCar(c, 11, 22, 22, 0.9f);
    return c;
}

// Other Road: a winding road over green hills.
Canvas otherRoadIcon() {
    Canvas c(44, 44);
    tile(c, pal::grass, pal::grassDark, 9);
    c.fill(circle(36, 8, 10), pal::grassLight);
    c.fill(circle(6, 38, 9), pal::grassLight);
    gfx::Path road;
    road.moveTo({10, -2});
    road.curveTo({2, 16}, {40, 22}, {32, 46});
    c.stroke(road, pal::asphalt, 10, gfx::LineJoin::Round, gfx::LineCap::Butt);
    c.stroke(road, pal::lineYellow, 1.5f, gfx::LineJoin::Round, gfx::LineCap::Butt);
    return c;
}

// Harbour Rally: a white anchor over the harbour's water.
Canvas harbourRallyIcon() {
    Canvas c(44, 44);
    tile(c, pal::sea, pal::seaDeep, 9);
    for (float y : {7.f, 13.f})
        c.stroke(polygon({{6, y}, {12, y + 3}, {18, y}, {24, y + 3}, {30, y}, {38, y + 3}}),
                 withAlpha(pal::foam, 0.45f), 1.5f);
    const Color ink = pal::white;
    c.stroke(circle(22, 35, 3.5f), ink, 2.5f);
    c.fillRect(Rect{{20.75f, 11}, {2.5f, 21}}, ink);
    c.fillRect(Rect{{14, 27}, {16, 2.5f}}, ink);
    gfx::Path arms;
    arms.moveTo({10, 20});
    arms.curveTo({11, 12}, {16, 10}, {22, 10});
    arms.curveTo({28, 10}, {33, 12}, {34, 20});
    c.stroke(arms, ink, 2.5f);
    c.fill(polygon({{7, 20}, {13, 21}, {10, 16}}), ink);
    c.fill(polygon({{37, 20}, {31, 21}, {34, 16}}), ink);
    c.fill(circle(34, 35, 3), pal::kerbRed);  // the rally's red pennant pin
    return c;
}

// Harbour Run: a tug on the harbour's water at sunset.
Canvas harbourRunIcon() {
    Canvas c(44, 44);
    tile(c, mix(pal::heroOrange, pal::hudYellow, 0.45f), pal::heroOrangeDark, 9);
    c.fill(circle(30, 22, 8), withAlpha(pal::fireWhite, 0.8f));
    c.fillRect(Rect{{0, 0}, {44, 15}}, pal::seaDeep);
    c.stroke(polygon({{4, 8}, {10, 10}, {16, 8}, {22, 10}, {28, 8}, {34, 10}, {40, 8}}),
             withAlpha(pal::foam, 0.5f), 1.2f);
    c.fill(polygon({{6, 22}, {34, 22}, {30, 14}, {10, 14}}), pal::kerbRed);
    c.fillRect(Rect{{13, 22}, {12, 7}}, pal::white);
    c.fillRect(Rect{{15, 24}, {3, 3}}, pal::glass);
    c.fillRect(Rect{{20, 24}, {3, 3}}, pal::glass);
    c.fillRect(Rect{{17, 29}, {4, 6}}, pal::ink);
    return c;
}

// Night Rally: headlights under a crescent moon.
Canvas nightRallyIcon() {
    Canvas c(44, 44);
    tile(c, pal::night, pal::navySelected, 9);
    c.fill(circle(12, 33, 6), pal::hudYellow);
    c.fill(circle(15, 35, 5.5f), pal::night);
    for (float x : {31.f, 36.f, 24.f}) c.fill(circle(x, 38 - (x - 24) * 0.6f, 0.9f), pal::white);
    c.fill(polygon({{24, 22}, {14, 42}, {24, 42}}), withAlpha(pal::headlight, 0.35f));
    c.fill(polygon({{30, 22}, {30, 42}, {40, 42}}), withAlpha(pal::headlight, 0.35f));
    drawCar(c, 2, 27, 12, 0.8f);
    return c;
}

// Canal Drift: a teal car sliding sideways, its tyre marks curling behind it.
Canvas canalDriftIcon() {
    Canvas c(44, 44);
    tile(c, mix(pal::destruction, pal::night, 0.55f), pal::night, 9);
    for (float r : {13.f, 19.f}) {
        gfx::Path mark;
        mark.moveTo({6, 40 - r});
        mark.curveTo({10, 40 - r * 0.2f}, {22, 32}, {28, 28});
        c.stroke(mark, withAlpha(pal::white, 0.45f), 2);
    }
    drawCar(c, 9, 27, 23, 0.85f, -35 * kPi / 180);
    return c;
}

// Bridge Builder: an orange truss bridge over a river.
Canvas bridgeBuilderIcon() {
    Canvas c(44, 44);
    tile(c, pal::sandLight, pal::sandDark, 9);
    c.fillRect(Rect{{2, 6}, {40, 10}}, pal::pond);
    c.fillRect(Rect{{2, 16}, {40, 3}}, pal::concreteShade);
    c.stroke(polygon({{5, 19}, {5, 31}, {39, 31}, {39, 19}}), pal::heroOrange, 2.5f);
    c.stroke(polygon({{5, 19}, {13.5f, 31}, {22, 19}, {30.5f, 31}, {39, 19}}), pal::heroOrange, 2);
    c.fillRect(Rect{{4, 17.5f}, {36, 2.5f}}, pal::ink);
    c.fillRect(Rect{{10, 7}, {3, 9}}, pal::concrete);
    c.fillRect(Rect{{31, 7}, {3, 9}}, pal::concrete);
    return c;
}

// ---- category pictures, 104 x 48

// The network's five picks: five gold stars.
Canvas fivePicks() {
    Canvas c(104, 48);
    tile(c, pal::navyLight, pal::navySelected, 7);
    for (int i = 0; i < 5; ++i) {
        const float lift = i == 2 ? 4.f : (i == 1 || i == 3) ? 2.f : 0.f;
        c.fillOutlined(star(16 + 18 * float(i), 22 + lift, 5, 3.6f, 8.5f), pal::gold, pal::heroOrangeDark, 1);
    }
    return c;
}

// Racing: two cars crossing a chequered line.
Canvas racing() {
    Canvas c(104, 48);
    tile(c, pal::asphalt, pal::ink, 7);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 2; ++col)
            c.fillRect(Rect{{46 + 6 * float(col), 3 + 7 * float(row)}, {6, 7}},
                       (row + col) % 2 ? pal::white : pal::ink);
    drawCar(c, 1, 30, 24, 1, -kPi / 2);
    drawCar(c, 2, 72, 16, 1, -kPi / 2);
    return c;
}

// Puzzles of bridges and junctions: a crossroads with a jigsaw piece on it.
Canvas puzzle() {
    Canvas c(104, 48);
    tile(c, pal::grass, pal::grassDark, 7);
    c.fillRect(Rect{{2, 18}, {100, 12}}, pal::asphalt);
    c.fillRect(Rect{{46, 2}, {12, 44}}, pal::asphalt);
    for (float x = 6; x < 40; x += 10) {
        c.fillRect(Rect{{x, 23.5f}, {5, 1}}, pal::lineWhite);
        c.fillRect(Rect{{x + 60, 23.5f}, {5, 1}}, pal::lineWhite);
    }
    gfx::Path piece = roundedRect(52, 24, 18, 18, 2);
    piece.addPath(circle(52, 34, 4.5f));
    piece.addPath(circle(62, 24, 4.5f));
    c.fillOutlined(piece, pal::hudYellow, pal::ink, 1.2f);
    c.fill(circle(42, 24, 4), pal::asphalt);  // the piece's hollow
    return c;
}

// Friends playing: three players, heads and shoulders.
Canvas friendsPlaying() {
    Canvas c(104, 48);
    tile(c, pal::tealDark, mix(pal::tealDark, pal::night, 0.4f), 7);
    const struct {
        float cx, scale;
        Color colour;
    } people[] = {{32, 0.8f, withAlpha(pal::foam, 0.7f)},
                  {72, 0.8f, withAlpha(pal::foam, 0.7f)},
                  {52, 1.0f, pal::white}};
    for (const auto& p : people) {
        c.fill(circle(p.cx, 8 + 22 * p.scale, 7 * p.scale), p.colour);
        c.fill(roundedRect(p.cx, 4 + 7 * p.scale, 24 * p.scale, 16 * p.scale, 8 * p.scale), p.colour);
    }
    return c;
}

// ---- news icons, 40 x 40

// The coast road: a lighthouse over the sea.
Canvas lighthouse() {
    Canvas c(40, 40);
    tile(c, mix(pal::nitro, pal::white, 0.45f), pal::seaDeep, 8);
    c.fill(polygon({{2, 2}, {38, 2}, {38, 11}, {2, 11}}), pal::sea);
    c.fill(polygon({{29, 24}, {38, 28}, {38, 20}}), withAlpha(pal::hudYellow, 0.7f));
    c.fill(polygon({{11, 24}, {2, 28}, {2, 20}}), withAlpha(pal::hudYellow, 0.7f));
    c.fill(polygon({{14, 7}, {26, 7}, {23.5f, 20}, {16.5f, 20}}), pal::white);
    c.fill(polygon({{13.2f, 11}, {26.8f, 11}, {25.8f, 16}, {14.2f, 16}}), pal::stampRed);
    c.fillRect(Rect{{16, 20}, {8, 7}}, pal::hudYellow);
    c.fill(polygon({{14.5f, 27}, {25.5f, 27}, {20, 33}}), pal::stampRed);
    c.fillRect(Rect{{4, 5}, {32, 3}}, pal::rockDark);
    return c;
}

// Winter tyres: a snowflake inside a tyre.
Canvas winterTyres() {
    Canvas c(40, 40);
    tile(c, mix(pal::foam, pal::nitro, 0.25f), pal::nitro, 8);
    c.stroke(circle(20, 20, 13), pal::ink, 5);
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * kPi / 6;
        c.stroke(polygon({{20 + 10.5f * std::sin(a), 20 + 10.5f * std::cos(a)},
                          {20 + 15.5f * std::sin(a), 20 + 15.5f * std::cos(a)}}),
                 pal::smoke, 1.5f);
    }
    for (int i = 0; i < 3; ++i) {
        const float a = float(i) * kPi / 3;
        const float dx = 8 * std::sin(a), dy = 8 * std::cos(a);
        c.stroke(polygon({{20 - dx, 20 - dy}, {20 + dx, 20 + dy}}), pal::nitro, 2);
    }
    c.fill(circle(20, 20, 2), pal::nitro);
    return c;
}

// ---- featured banners, 320 x 42

enum class BannerLook { Coast, Chequered, Cup };

Canvas featuredBanner(const std::string& name, BannerLook look, const std::string& words) {
    Canvas c(320, 42);
    switch (look) {
        case BannerLook::Coast:
            c.fillRect(Rect{{0, 0}, {320, 42}}, pal::sea);
            c.fillRect(Rect{{0, 0}, {320, 14}}, pal::seaDeep);
            for (float x = 0; x < 320; x += 26)
                c.stroke(polygon({{x, 30}, {x + 6, 33}, {x + 12, 30}}), withAlpha(pal::foam, 0.5f), 1.5f);
            c.fill(polygon({{240, 0}, {320, 0}, {320, 42}, {262, 42}}), pal::sand);
            c.fill(polygon({{262, 0}, {292, 0}, {306, 42}, {280, 42}}), pal::asphalt);
            drawCar(c, 11, 290, 22, 0.8f, 0.35f);
            break;
        case BannerLook::Chequered:
            c.fillRect(Rect{{0, 0}, {320, 42}}, pal::navy);
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < 4; ++col) {
                    const Color square = (row + col) % 2 ? pal::white : pal::ink;
                    c.fillRect(Rect{{4 + 7 * float(col), 0 + 7 * float(row)}, {7, 7}}, square);
                    c.fillRect(Rect{{288 + 7 * float(col), 0 + 7 * float(row)}, {7, 7}}, square);
                }
            break;
        case BannerLook::Cup:
            c.fillRect(Rect{{0, 0}, {320, 42}}, pal::heroOrangeDark);
            for (float x = -40; x < 320; x += 24)
                c.fill(polygon({{x, 0}, {x + 10, 0}, {x + 52, 42}, {x + 42, 42}}),
                       withAlpha(pal::heroOrange, 0.5f));
            c.fill(roundedRect(24, 27, 20, 16, 2, 8), pal::gold);
            c.stroke(circle(14, 28, 5), pal::gold, 2.5f);
            c.stroke(circle(34, 28, 5), pal::gold, 2.5f);
            c.fillRect(Rect{{22, 10}, {4, 10}}, pal::gold);
            c.fillRect(Rect{{16, 6}, {16, 4}}, pal::gold);
            break;
    }
    c.fillRect(Rect{{0, 40}, {320, 2}}, pal::heroOrange);
    const float left = look == BannerLook::Coast ? 0 : 40;
    const float right = look == BannerLook::Coast ? 240 : look == BannerLook::Chequered ? 280 : 312;
    c.text(name, words, TextStyle{Face::Bold, 16, pal::white, 1, pal::ink}, (left + right) / 2, 21,
           right - left - 16);
    return c;
}

}  // namespace

void makeSampleArt(Output& out) {
    out.png("samples/icons/game-1.png", varnotrekIcon(), PngKind::RGBA);
    out.png("samples/icons/game-2.png", otherRoadIcon(), PngKind::RGBA);
    out.png("samples/icons/game-3.png", harbourRunIcon(), PngKind::RGBA);
    out.png("samples/icons/game-4.png", harbourRallyIcon(), PngKind::RGBA);
    out.png("samples/icons/game-5.png", nightRallyIcon(), PngKind::RGBA);
    out.png("samples/icons/game-6.png", canalDriftIcon(), PngKind::RGBA);
    out.png("samples/icons/game-12.png", bridgeBuilderIcon(), PngKind::RGBA);
    out.png("samples/icons/category-201.png", fivePicks(), PngKind::RGBA);
    out.png("samples/icons/category-202.png", racing(), PngKind::RGBA);
    out.png("samples/icons/category-203.png", puzzle(), PngKind::RGBA);
    out.png("samples/icons/category-204.png", friendsPlaying(), PngKind::RGBA);
    out.png("samples/icons/news-301.png", lighthouse(), PngKind::RGBA);
    out.png("samples/icons/news-302.png", winterTyres(), PngKind::RGBA);
    const struct {
        const char* id;
        BannerLook look;
        const char* words;
    } banners[] = {{"100", BannerLook::Chequered, "RACING WEEK: NEW ROADS"},
                   {"401", BannerLook::Coast, "THE COAST ROAD IS OPEN"},
                   {"402", BannerLook::Chequered, "MORE RACING GAMES"},
                   {"403", BannerLook::Cup, "WEEKEND CUP: LONGEST RUN"}};
    for (const auto& b : banners) {
        const std::string name = std::string("samples/banners/featured-") + b.id + ".png";
        out.png(name, featuredBanner(name, b.look, b.words), PngKind::RGBA);
    }
}

}  // namespace gameassets
