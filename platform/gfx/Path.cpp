/*
 * Records a path as a list of move, line, curve and close elements, and flattens it into polygons
 * on demand. The building methods keep the start and current points in step with that list, and
 * the ready-made shapes and transformed copies are built through them too. A segment added while
 * no subpath is open first records a move to its own first point, so the one after a close gets a
 * new move. Flattening relies on this, as it starts each curve from the last point reached.
 */
#include "platform/gfx/Path.h"

#include <algorithm>
#include <cmath>

namespace gfx {

void Path::ensureStart(Point p) {
    if (!hasCurrent_) moveTo(p);
}

void Path::moveTo(Point p) {
    elements_.push_back({Op::Move, {p, {}, {}}});
    start_ = current_ = p;
    hasCurrent_ = true;
}

void Path::lineTo(Point p) {
    ensureStart(p);
    elements_.push_back({Op::Line, {p, {}, {}}});
    current_ = p;
}

void Path::quadTo(Point control, Point end) {
    ensureStart(control);
    elements_.push_back({Op::Quad, {control, end, {}}});
    current_ = end;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    ensureStart(c1);
    elements_.push_back({Op::Cubic, {c1, c2, end}});
    current_ = end;
}

void Path::close() {
    if (!hasCurrent_) return;
    elements_.push_back({Op::Close, {}});
    current_ = start_;
    // With no subpath open, a second close in a row records nothing.
    hasCurrent_ = false;
}

void Path::addRect(const Rect& rect) {
    const Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addEllipseInRect(const Rect& r) {
    // Radii of half each side shrink the straight edges to nothing and leave the four curves;
    // polygons() drops the repeated points.
    addRoundedRect(r, r.width() / 2, r.height() / 2);
}

void Path::addRoundedRect(const Rect& rect, float rx, float ry) {
    const Rect r = rect.standardized();
    // A larger radius would make opposite corners overlap: 30 on a side of 40 becomes 20.
    rx = std::clamp(rx, 0.0f, r.width() / 2);
    ry = std::clamp(ry, 0.0f, r.height() / 2);
    constexpr float k = 0.5522847f;  // cubic approximation of a quarter circle
    const float x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    moveTo({x0 + rx, y0});
    lineTo({x1 - rx, y0});
    // Each control point lies k radii from its end of the arc, towards the corner: about 5.5 along
    // the edge for a radius of 10.
    curveTo({x1 - rx + k * rx, y0}, {x1, y0 + ry - k * ry}, {x1, y0 + ry});
    lineTo({x1, y1 - ry});
    curveTo({x1, y1 - ry + k * ry}, {x1 - rx + k * rx, y1}, {x1 - rx, y1});
    lineTo({x0 + rx, y1});
    curveTo({x0 + rx - k * rx, y1}, {x0, y1 - ry + k * ry}, {x0, y1 - ry});
    lineTo({x0, y0 + ry});
    curveTo({x0, y0 + ry - k * ry}, {x0 + rx - k * rx, y0}, {x0 + rx, y0});
    close();
}

void Path::addPolygon(const std::vector<Point>& points) {
    if (points.empty()) return;
    moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) lineTo(points[i]);
    close();
}

void Path::addPath(const Path& other, const AffineTransform& t) {
    // Mapping the control points is enough, since an affine map of a Bézier curve is the curve of
    // the mapped points.
    for (const Element& e : other.elements_) {
        switch (e.op) {
            case Op::Move:
                moveTo(t.apply(e.p[0]));
                break;
            case Op::Line:
                lineTo(t.apply(e.p[0]));
                break;
            case Op::Quad:
                quadTo(t.apply(e.p[0]), t.apply(e.p[1]));
                break;
            case Op::Cubic:
                curveTo(t.apply(e.p[0]), t.apply(e.p[1]), t.apply(e.p[2]));
                break;
            case Op::Close:
                close();
                break;
        }
    }
}

bool Path::currentPoint(Point* p) const {
    if (elements_.empty()) return false;
    *p = elements_.back().op == Op::Close ? start_ : current_;
    return true;
}

Path Path::transformed(const AffineTransform& t) const {
    Path out;
    out.addPath(*this, t);
    return out;
}

// Control points count as well, so the box holds the curves but can be larger than them: a quad
// from (0, 0) by (5, 10) to (10, 0) gives a height of 10, though the curve only rises to 5.
Rect Path::boundingBox() const {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Element& e : elements_) {
        const int n = e.op == Op::Close ? 0 : e.op == Op::Quad ? 2 : e.op == Op::Cubic ? 3 : 1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, e.p[i].x), x1 = std::max(x1, e.p[i].x);
            y0 = std::min(y0, e.p[i].y), y1 = std::max(y1, e.p[i].y);
        }
    }
    // Without a single point the limits are still the crossed infinities they began as.
    if (x0 > x1) return Rect::null();
    return Rect{{x0, y0}, {x1 - x0, y1 - y0}};
}

namespace {

float length(Point v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Segments for a curve whose second derivative is at most `bend`: a chord's
// distance from the curve is at most bend / (8 n²).
int segmentsFor(float bend, float tolerance) {
    // Solves that bound for n: a bend of 40 at a tolerance of 0.25 gives sqrt(20), about 4.5, so 5
    // segments. The floor keeps a zero tolerance from dividing by zero, and the cap of 256 wins
    // over the tolerance.
    const float n = std::ceil(std::sqrt(bend / (8 * std::max(tolerance, 1e-4f))));
    return std::clamp(int(n), 1, 256);
}

Point lerpQuad(Point a, Point b, Point c, float t) {
    const float u = 1 - t;
    return {u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y};
}

Point lerpCubic(Point a, Point b, Point c, Point d, float t) {
    const float u = 1 - t;
    const float k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    return {k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y};
}

// One subpath turning one way only, once round (a star turns one way too,
// twice round, and covers its middle twice).
bool turnsOneWayOnce(const Point* p, size_t n) {
    int sign = 0;
    double turned = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const float dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        // The signed angle turned at b. Once round adds up to 2π either way (a square: four times
        // π/2), while a five-pointed star drawn in one stroke reaches 4π.
        turned += std::atan2(double(cross), double(dot));
        // A nearly straight corner has no reliable sign, so it can't rule the shape out, but its
        // angle is already in the sum.
        if (std::fabs(cross) < 1e-6f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return std::fabs(std::fabs(turned) - 2 * M_PI) < 0.1;
}

}  // namespace

PathPolygons Path::polygons(float tolerance) const {
    PathPolygons out;
    size_t start = 0;
    Point current{};
    // Keeps points and counts in step: a subpath of fewer than three points encloses no area and
    // is taken out again. With no points since the last call it changes nothing, so a move right
    // after a close is harmless.
    const auto endSubpath = [&] {
        // A closing point equal to the first adds nothing.
        while (out.points.size() - start > 1 && out.points.back() == out.points[start]) out.points.pop_back();
        if (out.points.size() - start < 3)
            out.points.resize(start);
        else
            out.counts.push_back(uint32_t(out.points.size() - start));
        start = out.points.size();
    };
    const auto add = [&](Point p) {
        if (out.points.size() == start || !(out.points.back() == p)) out.points.push_back(p);
        // Set even when the point is skipped as a repeat, because the next curve starts here.
        current = p;
    };
    for (const Element& e : elements_) {
        switch (e.op) {
            case Op::Move:
                endSubpath();
                add(e.p[0]);
                break;
            case Op::Line:
                add(e.p[0]);
                break;
            case Op::Quad: {
                const Point a = current;
                // A quad's second derivative is constant, twice a - 2 × control + end. For (0, 0),
                // (5, 10), (10, 0) that is 2 × 20 = 40.
                const float bend = 2 * length({a.x - 2 * e.p[0].x + e.p[1].x, a.y - 2 * e.p[0].y + e.p[1].y});
                const int n = segmentsFor(bend, tolerance);
                for (int i = 1; i <= n; ++i) add(lerpQuad(a, e.p[0], e.p[1], float(i) / float(n)));
                break;
            }
            case Op::Cubic: {
                const Point a = current;
                // A cubic's second derivative runs linearly between its values at the two ends, so
                // the longer of those bounds it all along.
                const float bend =
                    6 * std::max(
                            length({a.x - 2 * e.p[0].x + e.p[1].x, a.y - 2 * e.p[0].y + e.p[1].y}),
                            length({e.p[0].x - 2 * e.p[1].x + e.p[2].x, e.p[0].y - 2 * e.p[1].y + e.p[2].y}));
                const int n = segmentsFor(bend, tolerance);
                for (int i = 1; i <= n; ++i) add(lerpCubic(a, e.p[0], e.p[1], e.p[2], float(i) / float(n)));
                break;
            }
            case Op::Close:
                endSubpath();
                break;
        }
    }
    // A last subpath that was never closed still becomes a polygon.
    endSubpath();
    // Several subpaths are never reported as convex, even when each one is.
    out.convex = out.counts.size() == 1 && turnsOneWayOnce(out.points.data(), out.points.size());
    if (!out.points.empty()) {
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const Point& p : out.points)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        // Taken from the flattened points, so unlike boundingBox() it leaves out control points
        // and dropped subpaths.
        out.box = Rect{{x0, y0}, {x1 - x0, y1 - y0}};
    }
    return out;
}

}  // namespace gfx
