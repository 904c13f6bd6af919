#pragma once
// Vector paths: subpaths of lines and quadratic and cubic Bézier curves, the
// shapes a BitmapContext fills, strokes and clips to.
//
// A plain value (copyable, any thread). Points are in whatever space the
// owner uses; BitmapContext keeps its current path in device space.
#include <vector>

#include "platform/gfx/Geometry.h"

namespace gfx {

enum class FillRule { NonZero, EvenOdd };

// A path as closed polygons (curves cut into lines): `counts[i]` points of
// `points` per subpath, in order. `convex` holds for one subpath that turns
// one way only (a rounded rectangle, an ellipse): a fan from any of its
// points covers it exactly once.
struct PathPolygons {
    std::vector<Point> points;
    std::vector<uint32_t> counts;
    bool convex = false;
    Rect box = Rect::null();
};

class Path {
public:
    enum class Op : uint8_t { Move, Line, Quad, Cubic, Close };
    struct Element {
        Op op;
        Point p[3];  // Move/Line: p[0]; Quad: control p[0], end p[1]; Cubic: p[0], p[1], end p[2]
    };

    // A line or curve without a current point starts a subpath at its first point.
    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void curveTo(Point c1, Point c2, Point end);
    // Joins the subpath's last point to its first; the next element starts a new subpath.
    void close();

    // Closed shapes, each its own subpath.
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    // Corners are quarter ellipses with radii rx × ry (clamped to half the sides).
    void addRoundedRect(const Rect& r, float rx, float ry);
    // A polygon through the points, closed.
    void addPolygon(const std::vector<Point>& points);
    // Every element of `other`, mapped by `t`.
    void addPath(const Path& other, const AffineTransform& t = {});

    // Every point mapped by `t`.
    Path transformed(const AffineTransform& t) const;

    // The end of the last element (the start after a close); false when there is none.
    bool currentPoint(Point* p) const;
    bool isEmpty() const { return elements_.empty(); }
    void clear() { elements_.clear(), hasCurrent_ = false; }
    const std::vector<Element>& elements() const { return elements_; }
    // Curves cut into lines no more than `tolerance` away from them; a
    // subpath of fewer than three points encloses nothing and is left out.
    PathPolygons polygons(float tolerance) const;
    // The box around every point, control points included; null when empty.
    Rect boundingBox() const;

private:
    void ensureStart(Point p);
    std::vector<Element> elements_;
    Point start_{}, current_{};
    bool hasCurrent_ = false;
};

}  // namespace gfx
