// The road: nine 320 × 960 segments in four looks (highway, country, desert,
// coast) and the three changes between them.
//
// Each picture is a per-pixel cross-section (asphalt, lines, footpath or
// shoulder, the ground beyond) with 2-D texture, then scenery drawn on top.
// The seam rule: the bottom and top 40 rows of every segment are "bands"
// whose rows are all the same, computed from the look alone (seeded by the
// look's name, not the picture's), so any two segments that meet there match
// pixel for pixel at any overlap. Dashes turn solid in the bands; 2-D texture
// fades in over rows 40–72 (and out over 888–920); scenery stays in rows
// 40–920. Rows are counted from the bottom of the picture.
//
// Sections: looks and edges · the cross-section · the ground · scenery · segments · the public makers
#include <algorithm>
#include <cmath>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Noise.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {

// --- looks and edges -----------------------------------------------------------------------------

namespace {

constexpr int kW = 320, kH = 960, kBand = 40;

enum class Look { Highway, Country, Desert, Coast };

struct Edges {
    float left, right;
};
Edges edgesOf(Look look) {
    switch (look) {
        case Look::Highway:
            return {0, 320};
        case Look::Country:
            return {80, 240};
        case Look::Desert:
            return {100, 220};
        case Look::Coast:
            return {120, 200};
    }
    return {0, 320};
}

uint32_t lookSeed(Look look) {
    static const char* names[4] = {"look highway", "look country", "look desert", "look coast"};
    return seedOf(names[int(look)]);
}

// Column grain: ±2 levels that depend on x only (and on the look).
float grain(Look look, int x) {
    return (hash01(lookSeed(look), 1, x) - 0.5f) * 4.0f / 255;
}
Color lift(Color c, float d) {
    return {std::clamp(c.r + d, 0.0f, 1.0f), std::clamp(c.g + d, 0.0f, 1.0f), std::clamp(c.b + d, 0.0f, 1.0f),
            1};
}

bool inLine(float x, float centre, float width = 2) {
    return x >= centre - width / 2 && x < centre + width / 2;
}

// --- the cross-section ---------------------------------------------------------------------------

// Where a pixel is drawn: its look (materials), the asphalt edges at its row,
// the edges the road is narrowing to (for hatching), and how much 2-D detail
// it gets (0 in the bands).
struct At {
    Look look;
    Edges edges;
    Edges target;
    int x, y;
    float detail;
    bool dashed;  // dashes show gaps here (outside the bands)
};

// Dividers of a look: lane grid lines strictly inside the asphalt.
bool onDivider(const At& a, float xc) {
    if (a.look == Look::Highway) {
        static const float kLines[] = {18, 37, 80, 100, 120, 140, 160, 180, 200, 220, 240, 284, 303};
        for (float c : kLines)
            if (inLine(xc, c)) return true;
        return false;
    }
    for (float c = 60; c < 320; c += 20)
        if (c > a.edges.left + 12 && c < a.edges.right - 12 && c > a.target.left + 12 &&
            c < a.target.right - 12 && inLine(xc, c))
            return true;
    return false;
}

Color asphaltAt(const At& a, uint32_t seed) {
    const float xc = float(a.x) + 0.5f;
    Color c = lift(pal::asphalt, grain(a.look, a.x));
    if (a.detail > 0)
        c = lift(c, (valueNoise(seed, 2, float(a.x), float(a.y), 3) - 0.5f) * 12.0f / 255 * a.detail);
    // Tyre wear: 4-px streaks on each side of every lane centre (columns only).
    for (float lane = 10; lane < 320; lane += 20) {
        const float d = std::fabs(xc - (a.look == Look::Highway && lane < 60 ? lane - 1 : lane));
        if (d >= 2 && d < 6) c = mix(c, pal::asphaltDark, 0.35f);
    }
    const bool gap = a.dashed && ((a.y - kBand) % 48) >= 24;
    if (a.look == Look::Highway) {
        if (inLine(xc, 56) || inLine(xc, 59)) return pal::lineYellow;
        if (inLine(xc, 262)) return pal::lineWhite;
        if (xc < 3 || xc >= 317) {
            const bool red = a.dashed && ((a.y / 12) % 2 == 0);
            return red ? pal::kerbRed : pal::lineWhite;
        }
    } else {
        if (inLine(xc, a.edges.left + 3) || inLine(xc, a.edges.right - 3)) return pal::lineWhite;
        // Closing lanes: hatching between the edge and the edge the road narrows to.
        if (a.target.left > a.edges.left + 4 && (xc < a.target.left || xc >= a.target.right)) {
            if (inLine(xc, a.target.left + 3) || inLine(xc, a.target.right - 3)) return pal::lineWhite;
            const int k = xc < a.target.left ? a.x + a.y : a.y - a.x + 1000;
            if (k % 14 < 4) return pal::lineWhite;
            return c;
        }
    }
    if (!gap && onDivider(a, xc)) return pal::lineWhite;
    return c;
}

Color kerbAt(const At& a, uint32_t seed, float fromEdge) {
    switch (a.look) {
        case Look::Country: {
            Color c = lift(pal::kerb, grain(a.look, a.x));
            if (a.detail > 0.5f && a.y % 24 == 0) c = mix(c, pal::concreteShade, 0.5f);  // joints
            if (fromEdge < 1) c = mix(c, pal::concreteShade, 0.6f);                      // the kerb's lip
            return c;
        }
        case Look::Desert:
            return lift(pal::gravel,
                        grain(a.look, a.x) + (hash01(seed, 3, a.x, a.y) - 0.5f) * 20.0f / 255 * a.detail);
        default: {
            Color c = lift(pal::concrete, grain(a.look, a.x));
            if (fromEdge > 8) c = pal::concreteShade;  // the wall's outer lip
            return c;
        }
    }
}

Color beyondAt(const At& a, uint32_t seed, float fromEdge) {
    const float fx = float(a.x), fy = float(a.y);
    switch (a.look) {
        case Look::Country: {
            if (fromEdge < 10) {  // the hedge
                Color c = lift(pal::grassDark, grain(a.look, a.x));
                return lift(c, (valueNoise(seed, 4, fx, fy, 3) - 0.5f) * 30.0f / 255 * a.detail);
            }
            const bool stripe = (a.x / 12) % 2 == 0;  // mowing stripes along the road
            Color c = lift(stripe ? pal::grass : mix(pal::grass, pal::grassLight, 0.45f), grain(a.look, a.x));
            return lift(c, (fractalNoise(seed, 5, fx, fy, 16) - 0.5f) * 24.0f / 255 * a.detail);
        }
        case Look::Desert: {
            Color c = lift(pal::sand, grain(a.look, a.x));
            if (a.detail > 0) {
                const float bend = fractalNoise(seed, 6, fx, fy, 40) * 6;
                const float ripple = std::sin((fx + 0.3f * fy) * 0.45f + bend);
                c = mix(c, ripple > 0 ? pal::sandLight : pal::sandDark, std::fabs(ripple) * 0.35f * a.detail);
            }
            return c;
        }
        default: {
            if (fromEdge < 12) {  // rock armour
                const float n = a.detail > 0 ? valueNoise(seed, 7, fx, fy, 4) : 0.5f;
                Color c = lift(pal::boulder,
                               grain(a.look, a.x) + (n - 0.5f) * 50.0f / 255 * std::max(a.detail, 0.3f));
                return c;
            }
            Color c = mix(pal::sea, pal::seaDeep, smoothstep(12, 60, fromEdge));
            c = lift(c, grain(a.look, a.x));
            if (a.detail > 0) {  // short curved wave crests
                const float w =
                    std::sin(fy * 0.35f + std::sin(fx * 0.15f) * 2 + fractalNoise(seed, 8, fx, fy, 30) * 5);
                const float crest =
                    smoothstep(0.93f, 0.99f, w) * smoothstep(0.5f, 0.7f, valueNoise(seed, 9, fx, fy, 12));
                c = mix(c, pal::foam, crest * a.detail);
            }
            return c;
        }
    }
}

Color pixelAt(const At& a, uint32_t seed) {
    const float xc = float(a.x) + 0.5f;
    if (xc >= a.edges.left && xc < a.edges.right) return asphaltAt(a, seed);
    const float fromEdge = xc < a.edges.left ? a.edges.left - xc : xc - a.edges.right;
    if (a.look == Look::Highway)
        return beyondAt(At{Look::Country, a.edges, a.target, a.x, a.y, a.detail, a.dashed}, seed, fromEdge);
    if (fromEdge < 10) return kerbAt(a, seed, fromEdge);
    return beyondAt(a, seed, fromEdge - 10);
}

// The band of a look: one row, the same in every segment.
Color bandAt(Look look, int x) {
    const Edges e = edgesOf(look);
    return pixelAt(At{look, e, e, x, 0, 0, false}, lookSeed(look));
}

// --- the ground ----------------------------------------------------------------------------------

struct Segment {
    const char* name;
    Look from, to;  // equal for a plain look
};

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

void paintGround(Canvas& c, const Segment& s) {
    const uint32_t seed = seedOf(s.name);
    const Edges e0 = edgesOf(s.from), e1 = edgesOf(s.to);
    c.field([&](int x, int y) {
        if (y < kBand) return bandAt(s.from, x);
        if (y >= kH - kBand) return bandAt(s.to, x);
        const float detail = smoothstep(40, 72, float(y)) * (1 - smoothstep(888, 920, float(y)));
        if (s.from == s.to) return pixelAt(At{s.from, e0, e0, x, y, detail, true}, seed);
        const float t = smoothstep(40, 440, float(y));
        const Edges e{lerp(e0.left, e1.left, t), lerp(e0.right, e1.right, t)};
        // The ground changes look through a noise threshold that rises with
        // the row, with a soft fringe of dry grass where the two meet.
        const float n = valueNoise(seed, 10, float(x), float(y), 20);
        const float w = smoothstep(-0.08f, 0.08f, (float(y) - 60) / 320 - n);
        const bool onAsphalt = float(x) + 0.5f >= e.left && float(x) + 0.5f < e.right;
        const Look toGround = s.to;
        const Look fromGround = s.from == Look::Highway ? s.to : s.from;
        // The asphalt takes the markings of the look being entered: hatching
        // over the closing lanes, edge lines along the moving edge.
        if (onAsphalt || w >= 1 || fromGround == toGround)
            return pixelAt(At{toGround, e, e1, x, y, detail, true}, seed);
        if (w <= 0) return pixelAt(At{fromGround, e, e1, x, y, detail, true}, seed);
        const Color a = pixelAt(At{fromGround, e, e1, x, y, detail, true}, seed);
        const Color b = pixelAt(At{toGround, e, e1, x, y, detail, true}, seed);
        const Color fringe = toGround == Look::Coast ? pal::sandLight : pal::field;  // beach or dry grass
        return mix(mix(a, b, w), fringe, 0.5f * (1 - std::fabs(2 * w - 1)));
    });
}

// --- scenery -------------------------------------------------------------------------------------

// A round tree crown seen from above, light from the north-west, shadow south-east.
void tree(Canvas& c, float x, float y, float r) {
    c.fill(circle(x + 3, y - 3, r), pal::shadow);
    c.fill(circle(x, y, r), pal::canopyLight);
    c.fill(circle(x + r * 0.18f, y - r * 0.18f, r * 0.85f), pal::canopy);
}

void kilometrePost(Canvas& c, float x) {
    c.fillRect(Rect{{x + 1, 47}, {4, 10}}, pal::shadow);
    c.fillRect(Rect{{x, 48}, {4, 10}}, pal::white);
    c.fillRect(Rect{{x, 58}, {4, 4}}, pal::grassDark);
}

void rockAt(Canvas& c, Draws& d, float x, float y, float r) {
    std::vector<Point> pts;
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        const float a = float(i) / n * 2 * float(M_PI), rr = r * d.range(0.7f, 1.1f);
        pts.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
    }
    gfx::Path p = polygon(pts);
    c.fill(p.transformed(gfx::AffineTransform::makeTranslation(3, -3)), pal::shadow);
    c.fill(p, pal::rock);
    c.fill(p.transformed(gfx::AffineTransform::makeTranslation(-r * 0.25f, r * 0.25f)),
           withAlpha(pal::sandLight, 0.25f));
    c.fill(circle(x + r * 0.35f, y - r * 0.35f, r * 0.45f), withAlpha(pal::rockDark, 0.7f));
}

void cactus(Canvas& c, float x, float y) {
    c.fill(circle(x + 3, y - 3, 5), pal::shadow);
    c.fill(roundedRect(x - 6, y + 1, 7, 3, 1.5f), pal::cactus);
    c.fill(roundedRect(x + 6, y - 1, 7, 3, 1.5f), pal::cactus);
    c.fill(circle(x, y, 4.5f), pal::cactus);
    c.fill(circle(x - 1, y + 1, 2), mix(pal::cactus, pal::white, 0.25f));
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * float(M_PI) / 3;
        c.fillRect(Rect{{x + 3.2f * std::cos(a), y + 3.2f * std::sin(a)}, {0.8f, 0.8f}}, pal::white);
    }
}

void scrub(Canvas& c, float x, float y) {
    for (int i = 0; i < 5; ++i) {
        const float a = float(i) * 1.3f;
        gfx::Path twig;
        twig.moveTo({x, y});
        twig.lineTo({x + 4 * std::cos(a), y + 4 * std::sin(a)});
        c.stroke(twig, pal::rockDark, 1);
    }
    c.fill(circle(x, y, 1.5f), pal::field);
}

// Places `count` things in the columns [x0, x1) and rows [y0, y1), seeded.
template <typename Fn>
void scatter(Draws& d, int count, float x0, float x1, float y0, float y1, Fn&& fn) {
    for (int i = 0; i < count; ++i) fn(d.range(x0, x1), d.range(y0, y1));
}

void countryScenery(Canvas& c, const std::string& name, float fromY) {
    Draws d(seedOf(name), 20);
    if (name == "Road3.png") {
        // A patchwork of fields on the left, poplars on the right.
        const Color crops[3] = {pal::field, pal::soil, pal::grassLight};
        for (float y = std::max(fromY, 100.0f); y < 860; y += d.range(90, 150)) {
            const float h = d.range(60, 110), w = d.range(38, 52);
            const Color crop = crops[d.below(3)];
            c.fill(roundedRect(2 + w / 2, y + h / 2, w, h, 2), crop);
            for (float r = y + 4; r < y + h - 4; r += 6)
                c.fillRect(Rect{{3, r}, {w - 2, 1.5f}}, mix(crop, pal::soil, 0.3f));
        }
        for (float y = fromY + 30; y < 880; y += d.range(28, 40)) tree(c, 290 + d.range(-2, 2), y, 6);
    } else if (name == "Road4.png") {
        // A pond with reeds on the left and an orchard grid on the right.
        c.fill(ellipse(30, 520, 24, 60), pal::pond);
        c.fill(ellipse(26, 530, 18, 48), mix(pal::pond, pal::white, 0.1f));
        scatter(d, 18, 8, 52, 450, 590, [&](float x, float y) {
            if (std::hypot((x - 30) / 24, (y - 520) / 60) > 0.85f)
                c.stroke(chevron(x, y, 4, 2, 0), pal::grassDark, 1);
        });
        for (float y = std::max(fromY, 120.0f); y < 860; y += 34)
            for (float x : {278.0f, 302.0f}) tree(c, x, y, 7);
        scatter(d, 6, 10, 50, std::max(fromY, 120.0f), 420, [&](float x, float y) { tree(c, x, y, 8); });
    } else {
        // The gateway into the country: poplars on both sides and a signpost.
        for (float y = std::max(fromY, 460.0f); y < 880; y += 26) {
            tree(c, 40, y, 5.5f);
            tree(c, 280, y, 5.5f);
        }
        c.fillRect(Rect{{252, 600}, {2, 16}}, pal::concreteShade);
        c.fill(polygon({{246, 612}, {266, 612}, {272, 618}, {266, 624}, {246, 624}}), pal::teal);
        c.stroke(chevron(256, 618, 6, 6, -float(M_PI) / 2), pal::white, 1.5f);
    }
}

void desertScenery(Canvas& c, const std::string& name, float fromY) {
    Draws d(seedOf(name), 21);
    if (name == "6 track mix.png")  // a half-buried fence line on both sides
        for (float x : {72.0f, 248.0f}) {
            for (float y = 460; y < 900; y += 24) {
                c.fill(circle(x + 1, y - 1, 1.5f), pal::shadow);
                c.fill(circle(x, y, 1.5f), pal::rockDark);
            }
            c.cg().saveGState();
            c.cg().clipToRect(Rect{{0, 460}, {float(kW), 440}});
            c.field([&](int px, int py) {
                const bool wire = std::fabs(float(px) + 0.5f - x) < 0.5f &&
                                  valueNoise(seedOf(name), 30, float(px), float(py), 16) > 0.45f;
                return wire ? withAlpha(pal::rockDark, 0.6f) : Color::clear();
            });
            c.cg().restoreGState();
        }
    for (float side : {0.0f, 1.0f}) {
        const float x0 = side == 0 ? 6 : 236, x1 = side == 0 ? 84 : 314;
        scatter(d, 5, x0 + 6, x1 - 6, fromY + 20, 860,
                [&](float x, float y) { rockAt(c, d, x, y, d.range(4, 8)); });
        scatter(d, 4, x0 + 8, x1 - 8, fromY + 20, 860, [&](float x, float y) { cactus(c, x, y); });
        scatter(d, 8, x0, x1, fromY + 10, 880, [&](float x, float y) { scrub(c, x, y); });
    }
    // Sand drifting over the edge lines.
    scatter(d, 6, 0, 2, fromY + 40, 860, [&](float s, float y) {
        const float x = s < 1 ? 102 : 218;
        c.fill(ellipse(x, y, 4, 12), withAlpha(pal::sand, 0.5f));
    });
}

void coastScenery(Canvas& c, const std::string& name) {
    // Bollards on the sea walls every 48 rows.
    for (float y = 64; y < 900; y += 48)
        for (float x : {114.0f, 206.0f}) {
            c.fill(circle(x + 1, y - 1, 2), pal::shadow);
            c.fill(circle(x, y, 2), pal::concreteShade);
        }
    if (name == "4 track1.png") {  // a sailboat and its wake
        c.fill(polygon({{46, 560}, {54, 560}, {56, 600}, {50, 610}, {44, 600}}), pal::white);
        c.fill(polygon({{50, 575}, {50, 604}, {62, 588}}), pal::hudYellow);
        for (int i = 1; i < 6; ++i)
            c.fill(ellipse(50, 560 - float(i) * 8, 2 + float(i), 2),
                   withAlpha(pal::foam, 0.5f - 0.08f * float(i)));
    } else if (name == "4 track2.png") {  // a buoy and a lighthouse rock
        c.fill(circle(40, 300, 4), pal::stampRed);
        c.fill(circle(39, 301, 1.5f), pal::white);
        c.fill(ellipse(275, 520, 18, 14), pal::boulder);
        c.fill(circle(275, 522, 6), pal::white);
        c.fill(circle(275, 522, 3), pal::stampRed);
    } else if (name == "4 track mix.png") {  // a harbour light on the left rock
        c.fill(circle(104, 700, 4), pal::white);
        c.fill(circle(104, 700, 2), pal::hudYellow);
    }
}

// --- segments ------------------------------------------------------------------------------------

void makeSegment(Output& out, const Segment& s) {
    if (!out.wants(s.name)) return;
    Canvas c(kW, kH);
    paintGround(c, s);
    // Scenery stays between the bands.
    c.cg().saveGState();
    c.cg().clipToRect(Rect{{0, float(kBand)}, {float(kW), float(kH - 2 * kBand)}});
    const std::string name = s.name;
    const float fromY = s.from == s.to ? 80.0f : 440.0f;
    if (s.to == Look::Highway) {
        // Repaired patches and oil stains, never on a line.
        Draws d(seedOf(name), 22);
        for (int i = 0; i < 10; ++i) {
            const float lane = 70 + 20 * float(d.below(10)), y = d.range(80, 860);
            if (d.next() < 0.5f)
                c.fill(roundedRect(lane, y, d.range(8, 14), d.range(14, 40), 1),
                       withAlpha(pal::asphaltLight, 0.6f));
            else
                c.fill(ellipse(lane + d.range(-2, 2), y, d.range(2, 4), d.range(3, 6)),
                       withAlpha(pal::ink, 0.3f));
        }
    }
    if (s.to == Look::Country) countryScenery(c, name, fromY);
    if (s.to == Look::Desert) desertScenery(c, name, fromY);
    if (s.to == Look::Coast) coastScenery(c, name);
    if (s.from != s.to && s.from != Look::Highway) {
        // Cones along the new edge while the road narrows.
        const Edges e1 = edgesOf(s.to);
        for (float y = 100; y < 430; y += 30)
            for (float x : {e1.left - 2, e1.right + 2}) {
                c.fill(circle(x + 1, y - 1, 2.5f), pal::shadow);
                c.fill(circle(x, y, 2.5f), pal::cone);
                c.fill(circle(x, y, 1), pal::white);
            }
    }
    if (s.from == Look::Highway && s.to == Look::Country)
        for (float y = 100; y < 430; y += 30)
            for (float x : {78.0f, 242.0f}) {
                c.fill(circle(x, y, 2.5f), pal::cone);
                c.fill(circle(x, y, 1), pal::white);
            }
    // Kilometre posts on the right footpath, at rows 48–62.
    if (s.from != Look::Highway) kilometrePost(c, edgesOf(s.from).right + 3);
    c.cg().restoreGState();
    out.png(s.name, c, PngKind::RGB);
}

}  // namespace

// --- the public makers ---------------------------------------------------------------------------

void paintHighway(Canvas& c, const char* seedName) {
    const uint32_t seed = seedOf(seedName);
    const Edges e = edgesOf(Look::Highway);
    c.field([&](int x, int y) { return pixelAt(At{Look::Highway, e, e, x, y + kBand, 1, true}, seed); });
}

void makeRoads(Output& out) {
    const Segment segments[] = {
        {"Road1.png", Look::Highway, Look::Highway},
        {"Road2.png", Look::Highway, Look::Country},
        {"Road3.png", Look::Country, Look::Country},
        {"Road4.png", Look::Country, Look::Country},
        {"6 track mix.png", Look::Country, Look::Desert},
        {"desert road file3 copy.png", Look::Desert, Look::Desert},
        {"4 track mix.png", Look::Desert, Look::Coast},
        {"4 track1.png", Look::Coast, Look::Coast},
        {"4 track2.png", Look::Coast, Look::Coast},
    };
    for (const Segment& s : segments) makeSegment(out, s);
}

}  // namespace gameassets
