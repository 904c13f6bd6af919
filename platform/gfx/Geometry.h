#pragma once
// Plane geometry of the graphics role: points, sizes, rectangles and 2-D
// affine transforms, 32-bit floats throughout (as on the device).
//
// Rectangles are an origin plus a size, and the size may be negative: the
// queries (minX, width, containsPoint...) work on the standardised rectangle,
// whose size is non-negative. The null rectangle (origin at infinity, size 0)
// is the result of intersecting disjoint rectangles; union ignores it.
//
// Affine transforms map (x, y) to (a·x + c·y + tx, b·x + d·y + ty). The
// translated/rotated/scaled forms put the new operation BEFORE what the
// transform already does: t.translated(dx, dy) first moves a point by
// (dx, dy), then applies t. concat(t1, t2) applies t1, then t2. Mapping a
// point, size or rectangle is computed in double and stored as float.
//
// All of these are plain values with no shared state: any thread may use them.
#include <string>
#include <string_view>

namespace gfx {

struct Point {
    float x = 0;
    float y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0;
    float height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct AffineTransform;

struct Rect {
    Point origin;
    Size size;

    // Memberwise, exact: (0,0,-1,-1) and (-1,-1,1,1) are different values.
    friend bool operator==(const Rect&, const Rect&) = default;

    // The null rectangle: the result of intersecting disjoint rectangles.
    static Rect null();
    bool isNull() const;
    // Null, or no area (a zero width or height).
    bool isEmpty() const;

    // The same area with a non-negative size (the null rectangle stays null).
    Rect standardized() const;
    float minX() const;
    float midX() const;
    float maxX() const;
    float minY() const;
    float midY() const;
    float maxY() const;
    // Standardised: never negative.
    float width() const;
    float height() const;

    // Half-open: minX <= p.x < maxX and minY <= p.y < maxY. Never for a null
    // or empty rectangle.
    bool containsPoint(Point p) const;
    // Whether the two areas overlap with a positive area: rectangles that
    // only share an edge do not intersect, nor do empty ones.
    bool intersects(const Rect& other) const;
    // The common part; null when the rectangles are disjoint (or either is
    // null). Rectangles that share only an edge give a zero-width (or
    // zero-height) rectangle on that edge.
    Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both; a null operand is ignored.
    Rect unionWith(const Rect& other) const;
    // Moved by (dx, dy), standardised; null stays null.
    Rect offsetBy(float dx, float dy) const;
    // Each side moved inwards by dx (left, right) and dy (bottom, top),
    // standardised first; null when nothing is left.
    Rect insetBy(float dx, float dy) const;
};

inline constexpr Point kPointZero{};
inline constexpr Size kSizeZero{};
inline constexpr Rect kRectZero{};

inline Rect makeRect(float x, float y, float width, float height) {
    return Rect{{x, y}, {width, height}};
}

// The text forms "{x, y}", "{w, h}" and "{{x, y}, {w, h}}" (blanks allowed
// around numbers and braces). parse... answer false for anything else and
// leave *out untouched; ...FromString answer zero values instead.
bool parsePoint(std::string_view text, Point* out);
bool parseSize(std::string_view text, Size* out);
bool parseRect(std::string_view text, Rect* out);
Point pointFromString(std::string_view text);
Size sizeFromString(std::string_view text);
Rect rectFromString(std::string_view text);
// "{x, y}", "{w, h}", "{{x, y}, {w, h}}" with the shortest decimal form of each value.
std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);

struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(float tx, float ty);
    // Counter-clockwise on a y-up plane for a positive angle, in radians.
    static AffineTransform makeRotation(float angle);
    static AffineTransform makeScale(float sx, float sy);

    bool isIdentity() const { return *this == AffineTransform{}; }

    // The operation first, then this transform (t' = op × t).
    AffineTransform translated(float dx, float dy) const;
    AffineTransform rotated(float angle) const;
    AffineTransform scaled(float sx, float sy) const;
    // The inverse; a singular transform (determinant 0, or an inverse that
    // does not fit in floats) is returned unchanged.
    AffineTransform inverted() const;

    Point apply(Point p) const;
    // The linear part only: no translation.
    Size apply(Size s) const;
    // The bounding box of the four mapped corners; null stays null.
    Rect apply(const Rect& r) const;
};

// t1 first, then t2.
AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2);

}  // namespace gfx
