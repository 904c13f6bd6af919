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
    addRoundedRect(r, r.width() / 2, r.height() / 2);
}

void Path::addRoundedRect(const Rect& rect, float rx, float ry) {
    const Rect r = rect.standardized();
    rx = std::clamp(rx, 0.0f, r.width() / 2);
    ry = std::clamp(ry, 0.0f, r.height() / 2);
    constexpr float k = 0.5522847f;  // cubic approximation of a quarter circle
    const float x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    moveTo({x0 + rx, y0});
    lineTo({x1 - rx, y0});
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

Rect Path::boundingBox() const {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Element& e : elements_) {
        const int n = e.op == Op::Close ? 0 : e.op == Op::Quad ? 2 : e.op == Op::Cubic ? 3 : 1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, e.p[i].x), x1 = std::max(x1, e.p[i].x);
            y0 = std::min(y0, e.p[i].y), y1 = std::max(y1, e.p[i].y);
        }
    }
    if (x0 > x1) return Rect::null();
    return Rect{{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace gfx
