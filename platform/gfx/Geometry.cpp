/*
 * Answers questions about rectangles and combines them, converts points, sizes and rectangles to
 * and from brace text, and composes, inverts and applies affine transforms. The rectangle
 * operations handle null apart from ordinary values and work on non-negative sizes, so a negative
 * width or height gives the same answers as the equivalent positive one. Parsing runs a single
 * Scanner over the text into a local value, which reaches the caller only when the whole text
 * fits. Composition widens transforms to a Matrix of doubles and rounds back once, through
 * toFloat, whose result may be infinite.
 */
#include "platform/gfx/Geometry.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace gfx {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Narrows a double result to float, saturating instead of overflowing.
float toFloat(double v) {
    // Tested before the cast because converting a double outside float's range is undefined in
    // C++. NaN fails both comparisons and passes through as NaN.
    if (v > FLT_MAX) return kInf;
    if (v < -FLT_MAX) return -kInf;
    return static_cast<float>(v);
}

// A transform in double, for the arithmetic of composition and inversion.
struct Matrix {
    double a, b, c, d, tx, ty;

    static Matrix of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    AffineTransform narrow() const {
        return {toFloat(a), toFloat(b), toFloat(c), toFloat(d), toFloat(tx), toFloat(ty)};
    }
};

// m1 first, then m2 (row vectors: [x y 1] × m1 × m2).
Matrix multiply(const Matrix& m1, const Matrix& m2) {
    // Each entry is a row of m1 times a column of m2; the last row also adds m2's translation,
    // since m1's offset is itself mapped by m2. The order of the arguments matters.
    return {m1.a * m2.a + m1.b * m2.c,           m1.a * m2.b + m1.b * m2.d,
            m1.c * m2.a + m1.d * m2.c,           m1.c * m2.b + m1.d * m2.d,
            m1.tx * m2.a + m1.ty * m2.c + m2.tx, m1.tx * m2.b + m1.ty * m2.d + m2.ty};
}

Matrix rotation(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // With this layout a quarter turn takes (1, 0) to (cos, sin) = (0, 1).
    return {c, s, -s, c, 0, 0};
}

}  // namespace

// --- rectangles

Rect Rect::null() {
    return Rect{{kInf, kInf}, {0, 0}};
}

bool Rect::isNull() const {
    // One coordinate at positive infinity is enough, whatever the size. A rectangle whose origin
    // saturated to that value in toFloat therefore reads as null too.
    return origin.x == kInf || origin.y == kInf;
}

bool Rect::isEmpty() const {
    return isNull() || size.width == 0 || size.height == 0;
}

Rect Rect::standardized() const {
    if (isNull()) return *this;
    Rect r = *this;
    // The origin moves to the opposite edge before the sign flips: x 10 with width -4 becomes x 6
    // with width 4, covering the same span.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

float Rect::minX() const {
    return standardized().origin.x;
}
float Rect::minY() const {
    return standardized().origin.y;
}
float Rect::width() const {
    return std::fabs(size.width);
}
float Rect::height() const {
    return std::fabs(size.height);
}
float Rect::maxX() const {
    return minX() + width();
}
float Rect::maxY() const {
    return minY() + height();
}
float Rect::midX() const {
    return minX() + width() / 2;
}
float Rect::midY() const {
    return minY() + height() / 2;
}

bool Rect::containsPoint(Point p) const {
    if (isNull()) return false;
    const Rect r = standardized();
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool Rect::intersects(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    // The strict comparison rules out shared edges and empty operands: a zero-width rectangle at x
    // 5 inside 0 to 10 gives 5 < 5, which is false.
    return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
           std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    const float x1 = std::max(minX(), other.minX()), x2 = std::min(maxX(), other.maxX());
    const float y1 = std::max(minY(), other.minY()), y2 = std::min(maxY(), other.maxY());
    // Equality is let through, unlike in intersects: spans 0 to 10 and 10 to 20 give x1 = x2 = 10,
    // hence a zero-width result that is empty but not null.
    if (x1 > x2 || y1 > y2) return null();
    return makeRect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    // Only null is skipped, so an empty operand still stretches the result: the zero rectangle
    // joined with (5, 5, 1, 1) gives (0, 0, 6, 6).
    const float x1 = std::min(minX(), other.minX()), x2 = std::max(maxX(), other.maxX());
    const float y1 = std::min(minY(), other.minY()), y2 = std::max(maxY(), other.maxY());
    return makeRect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::offsetBy(float dx, float dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::insetBy(float dx, float dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A size of exactly zero survives: width 10 inset by 5 leaves an empty rectangle at the centre
    // line, while 6 would leave -2 and gives null. Negative insets grow the rectangle.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

// --- text forms

namespace {

// A cursor over "{a, b}"-shaped text.
class Scanner {
public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Consumes the character only on a match; blanks before it are skipped either way.
    bool expect(char c) {
        skipBlanks();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool number(float* out) {
        skipBlanks();
        float v = 0;
        auto [next, ec] = std::from_chars(p_, end_, v);
        // from_chars also accepts spellings of infinity and NaN, so the finite check is what keeps
        // those out of parsed geometry.
        if (ec != std::errc() || !std::isfinite(v)) return false;
        p_ = next;
        *out = v;
        return true;
    }
    // "{a, b}"
    bool pair(float* first, float* second) {
        return expect('{') && number(first) && expect(',') && number(second) && expect('}');
    }
    bool atEnd() {
        skipBlanks();
        return p_ == end_;
    }

private:
    void skipBlanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    const char* p_;
    const char* end_;
};

std::string number(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string pairString(float a, float b) {
    return "{" + number(a) + ", " + number(b) + "}";
}

}  // namespace

bool parsePoint(std::string_view text, Point* out) {
    Scanner s(text);
    Point p;
    // The scanner may fill one field before failing on the next, so the values go to a local
    // first; atEnd rejects text left after the closing brace.
    if (!s.pair(&p.x, &p.y) || !s.atEnd()) return false;
    *out = p;
    return true;
}

bool parseSize(std::string_view text, Size* out) {
    Scanner s(text);
    Size z;
    if (!s.pair(&z.width, &z.height) || !s.atEnd()) return false;
    *out = z;
    return true;
}

bool parseRect(std::string_view text, Rect* out) {
    Scanner s(text);
    Rect r;
    if (!s.expect('{') || !s.pair(&r.origin.x, &r.origin.y) || !s.expect(',') ||
        !s.pair(&r.size.width, &r.size.height) || !s.expect('}') || !s.atEnd())
        return false;
    *out = r;
    return true;
}

Point pointFromString(std::string_view text) {
    Point p;
    // The result can be ignored because a failed parse leaves p at its zero defaults.
    parsePoint(text, &p);
    return p;
}

Size sizeFromString(std::string_view text) {
    Size z;
    parseSize(text, &z);
    return z;
}

Rect rectFromString(std::string_view text) {
    Rect r;
    parseRect(text, &r);
    return r;
}

std::string toString(Point p) {
    return pairString(p.x, p.y);
}
std::string toString(Size s) {
    return pairString(s.width, s.height);
}
std::string toString(const Rect& r) {
    return "{" + toString(r.origin) + ", " + toString(r.size) + "}";
}

// --- affine transforms

AffineTransform AffineTransform::makeTranslation(float tx, float ty) {
    return {1, 0, 0, 1, tx, ty};
}

AffineTransform AffineTransform::makeRotation(float angle) {
    return rotation(angle).narrow();
}

AffineTransform AffineTransform::makeScale(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::translated(float dx, float dy) const {
    // The new step is the left operand, so it acts first. Translating a scale by 2 by (3, 0)
    // stores tx = 3 * 2 = 6, and x = 1 maps to 2 + 6 = 8, the same as (1 + 3) * 2.
    return multiply({1, 0, 0, 1, dx, dy}, Matrix::of(*this)).narrow();
}

AffineTransform AffineTransform::rotated(float angle) const {
    return multiply(rotation(angle), Matrix::of(*this)).narrow();
}

AffineTransform AffineTransform::scaled(float sx, float sy) const {
    return multiply({sx, 0, 0, sy, 0, 0}, Matrix::of(*this)).narrow();
}

AffineTransform AffineTransform::inverted() const {
    const Matrix m = Matrix::of(*this);
    const double det = m.a * m.d - m.b * m.c;
    // Callers get no signal that inversion failed; one that depends on a true inverse has to check
    // for itself.
    if (det == 0 || !std::isfinite(det)) return *this;
    const Matrix inv{m.d / det,
                     -m.b / det,
                     -m.c / det,
                     m.a / det,
                     (m.c * m.ty - m.d * m.tx) / det,
                     (m.b * m.tx - m.a * m.ty) / det};
    const AffineTransform r = inv.narrow();
    // A tiny but non-zero determinant can give entries that fit a double and become infinite when
    // narrowed, so the check is repeated on the floats.
    for (float v : {r.a, r.b, r.c, r.d, r.tx, r.ty})
        if (!std::isfinite(v)) return *this;
    return r;
}

Point AffineTransform::apply(Point p) const {
    const double x = p.x, y = p.y;
    return {toFloat(double(a) * x + double(c) * y + tx), toFloat(double(b) * x + double(d) * y + ty)};
}

Size AffineTransform::apply(Size s) const {
    const double w = s.width, h = s.height;
    return {toFloat(double(a) * w + double(c) * h), toFloat(double(b) * w + double(d) * h)};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    const double x0 = r.origin.x, y0 = r.origin.y;
    // No standardising is needed: a negative size names the same four corners, and the minimum and
    // maximum below sort them out.
    const double xs[2] = {x0, x0 + r.size.width}, ys[2] = {y0, y0 + r.size.height};
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (double x : xs) {
        for (double y : ys) {
            const double mx = double(a) * x + double(c) * y + tx, my = double(b) * x + double(d) * y + ty;
            minX = std::min(minX, mx);
            maxX = std::max(maxX, mx);
            minY = std::min(minY, my);
            maxY = std::max(maxY, my);
        }
    }
    // The size comes from the double extents, not from the rounded edges, and is never negative. A
    // quarter turn of (0, 0, 2, 1) spans x -1 to 0 and y 0 to 2, giving about (-1, 0, 1, 2).
    return makeRect(toFloat(minX), toFloat(minY), toFloat(maxX - minX), toFloat(maxY - minY));
}

AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2) {
    return multiply(Matrix::of(t1), Matrix::of(t2)).narrow();
}

}  // namespace gfx
