// Geometry: rectangle queries on standardised rectangles, half-open
// containment, intersection and union with the null rectangle, the text
// forms, and affine transforms (composition order, inversion, mapping in
// double precision).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/Geometry.h"

using gfx::AffineTransform;
using gfx::makeRect;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Checks rectangle and transform arithmetic against values worked out by hand. Several tests walk
// a table of cases in a loop, with SCOPED_TRACE identifying the failing row. Results that are
// exact in float use EXPECT_EQ; those that pass through a rotation or an inversion go to the
// expectNear overloads, where the Rect form builds on the Point form. The tests share no mutable
// state, so they can run in any order.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// The tolerance is absolute. From 128 upward neighbouring floats lie more than 1e-5 apart, so the
// default then amounts to exact equality and larger results need a wider value.
void expectNear(const Point& expected, const Point& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

// Compares the stored origin and size, not the edges, so the same area written with a negative
// size does not match.
void expectNear(const Rect& expected, const Rect& actual, float tolerance = 1e-5f) {
    expectNear(expected.origin, actual.origin, tolerance);
    EXPECT_NEAR(expected.size.width, actual.size.width, tolerance);
    EXPECT_NEAR(expected.size.height, actual.size.height, tolerance);
}

void expectNear(const AffineTransform& e, const AffineTransform& t, float tolerance = 1e-5f) {
    EXPECT_NEAR(e.a, t.a, tolerance);
    EXPECT_NEAR(e.b, t.b, tolerance);
    EXPECT_NEAR(e.c, t.c, tolerance);
    EXPECT_NEAR(e.d, t.d, tolerance);
    EXPECT_NEAR(e.tx, t.tx, tolerance);
    EXPECT_NEAR(e.ty, t.ty, tolerance);
}

}  // namespace

TEST(GeometryTest, RectQueriesWorkOnTheStandardisedRectangle) {
    struct Case {
        Rect r;
        // Rows are filled by position: min, mid, max for x, then for y, then the sizes, which are
        // expected without their sign.
        float minX, midX, maxX, minY, midY, maxY, width, height;
        bool empty;
    };
    // In the second row x starts at 11 with width -10, so the edges are 11 - 10 = 1 and 11, the
    // middle is 6 and the reported width 10.
    const Case cases[] = {
        {makeRect(1, 2, 10, 20), 1, 6, 11, 2, 12, 22, 10, 20, false},
        {makeRect(11, 22, -10, -20), 1, 6, 11, 2, 12, 22, 10, 20, false},  // same area, negative size
        {makeRect(11, 2, -10, 20), 1, 6, 11, 2, 12, 22, 10, 20, false},
        {makeRect(5, 5, 0, 4), 5, 5, 5, 5, 7, 9, 0, 4, true},  // no width
        {makeRect(5, 5, 4, -0.0f), 5, 7, 9, 5, 5, 5, 4, 0, true},
        {gfx::kRectZero, 0, 0, 0, 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gfx::toString(c.r));
        EXPECT_EQ(c.minX, c.r.minX());
        EXPECT_EQ(c.midX, c.r.midX());
        EXPECT_EQ(c.maxX, c.r.maxX());
        EXPECT_EQ(c.minY, c.r.minY());
        EXPECT_EQ(c.midY, c.r.midY());
        EXPECT_EQ(c.maxY, c.r.maxY());
        EXPECT_EQ(c.width, c.r.width());
        EXPECT_EQ(c.height, c.r.height());
        EXPECT_EQ(c.empty, c.r.isEmpty());
        // Empty and null are separate states: a rectangle without area still has a position, so no
        // row here may report null, not even the zero rectangle.
        EXPECT_FALSE(c.r.isNull());
    }
    EXPECT_EQ(makeRect(1, 2, 10, 20), makeRect(11, 22, -10, -20).standardized());
    // Equality is memberwise: the same area written differently is another value.
    EXPECT_NE(makeRect(1, 2, 10, 20), makeRect(11, 22, -10, -20));
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
}

TEST(GeometryTest, ContainmentIsHalfOpenOnEveryEdge) {
    struct Case {
        Point p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},  // bottom-left corner belongs
        {{9.999f, 19.999f}, true},
        {{10, 5}, false},       // right edge does not
        {{5, 20}, false},       // top edge does not
        {{-0.001f, 5}, false},  // just left of the left edge
        {{5, -0.001f}, false},  // just below the bottom edge
        {{0, 20}, false},
        {{10, 0}, false},
        {{5, 10}, true},
    };
    // Both cover x from 0 to 10 and y from 0 to 20. The second starts at its top right corner, so
    // a test against the raw origin would take 10 and 20 for the lower edges.
    const Rect rects[] = {makeRect(0, 0, 10, 20), makeRect(10, 20, -10, -20)};
    for (const Rect& r : rects) {
        for (const Case& c : cases) {
            SCOPED_TRACE(gfx::toString(r) + " " + gfx::toString(c.p));
            EXPECT_EQ(c.inside, r.containsPoint(c.p));
        }
    }
    // The half-open rule gives this result too: x would have to satisfy 5 <= x < 5. A height of 3,
    // as in the next check, cannot make up for the missing width.
    EXPECT_FALSE(makeRect(5, 5, 0, 0).containsPoint({5, 5}));  // an empty rectangle holds nothing
    EXPECT_FALSE(makeRect(5, 5, 0, 3).containsPoint({5, 6}));
    EXPECT_FALSE(Rect::null().containsPoint({0, 0}));
}

TEST(GeometryTest, IntersectionAndIntersects) {
    const Rect null = Rect::null();
    struct Case {
        const char* name;
        Rect a, b;
        Rect intersection;
        // Not the same as a non-null intersection: it needs shared area. For the shared edge, x
        // runs from max(0, 10) = 10 to min(10, 15) = 10, which gives a rectangle of width 0 but no
        // intersecting.
        bool intersects;
    };
    const Case cases[] = {
        {"overlap", makeRect(0, 0, 10, 10), makeRect(5, 5, 10, 10), makeRect(5, 5, 5, 5), true},
        {"inside", makeRect(0, 0, 10, 10), makeRect(2, 3, 4, 5), makeRect(2, 3, 4, 5), true},
        {"negative size", makeRect(10, 10, -10, -10), makeRect(5, 5, 10, 10), makeRect(5, 5, 5, 5), true},
        {"disjoint in x", makeRect(0, 0, 10, 10), makeRect(11, 0, 5, 5), null, false},
        {"disjoint in y", makeRect(0, 0, 10, 10), makeRect(0, -6, 5, 5), null, false},
        {"shared edge", makeRect(0, 0, 10, 10), makeRect(10, 2, 5, 5), makeRect(10, 2, 0, 5), false},
        {"shared corner", makeRect(0, 0, 10, 10), makeRect(10, 10, 5, 5), makeRect(10, 10, 0, 0), false},
        {"empty inside", makeRect(0, 0, 10, 10), makeRect(3, 3, 0, 0), makeRect(3, 3, 0, 0), false},
        {"null operand", makeRect(0, 0, 10, 10), null, null, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.intersection, c.a.intersection(c.b));
        // Swapping the operands must change nothing, so each row also covers its mirror image. The
        // null rows rely on null comparing equal to null.
        EXPECT_EQ(c.intersection, c.b.intersection(c.a));
        EXPECT_EQ(c.intersects, c.a.intersects(c.b));
        EXPECT_EQ(c.intersects, c.b.intersects(c.a));
    }
}

TEST(GeometryTest, UnionOffsetAndInset) {
    const Rect null = Rect::null();
    // The second operand spans x from 11 - 12 = -1 to 11 and y from 15 - 5 = 10 to 15. Joined with
    // 0 to 10 on both axes, that is -1 to 11 and 0 to 15.
    EXPECT_EQ(makeRect(-1, 0, 12, 15), makeRect(0, 0, 10, 10).unionWith(makeRect(11, 15, -12, -5)));
    // Null adds nothing to a union, but the other operand still comes back standardised.
    EXPECT_EQ(makeRect(0, 0, 10, 10), makeRect(10, 10, -10, -10).unionWith(null));
    EXPECT_EQ(makeRect(0, 0, 10, 10), null.unionWith(makeRect(0, 0, 10, 10)));
    EXPECT_TRUE(null.unionWith(null).isNull());

    EXPECT_EQ(makeRect(3, -1, 10, 10), makeRect(10, 10, -10, -10).offsetBy(3, -1));
    EXPECT_TRUE(null.offsetBy(1, 1).isNull());
    // The inset moves both sides of an axis: the width is 10 - 2 × 1 = 8 and the height 10 - 2 × 2
    // = 6. Negative insets grow the rectangle in the same way.
    EXPECT_EQ(makeRect(1, 2, 8, 6), makeRect(0, 0, 10, 10).insetBy(1, 2));
    EXPECT_EQ(makeRect(-1, -1, 12, 12), makeRect(0, 0, 10, 10).insetBy(-1, -1));
    // The width would be 10 - 12 = -2. It must become null here, since a negative size would
    // otherwise read as a valid rectangle 2 wide.
    EXPECT_TRUE(makeRect(0, 0, 10, 10).insetBy(6, 0).isNull());  // nothing left
}

TEST(GeometryTest, TextForms) {
    struct Case {
        const char* text;
        bool ok;
        Rect rect;
    };
    // Spaces around tokens and exponents are accepted, but the whole text must match: trailing
    // characters, a missing brace, a wrong count of numbers and "nan" all fail.
    const Case rects[] = {
        {"{{1, 2}, {3, 4}}", true, makeRect(1, 2, 3, 4)},
        {"{{-1.5,2e1},{0,-4}}", true, makeRect(-1.5f, 20, 0, -4)},
        {"  { {1 ,2} , {3, 4} }  ", true, makeRect(1, 2, 3, 4)},
        {"", false, {}},
        {"{{1, 2}, {3, 4}", false, {}},
        {"{{1, 2}, {3, 4}} x", false, {}},
        {"{{1, 2}, {3}}", false, {}},
        {"{{1, 2, 5}, {3, 4}}", false, {}},
        {"{{a, 2}, {3, 4}}", false, {}},
        {"{{nan, 2}, {3, 4}}", false, {}},
        {"{1, 2, 3, 4}", false, {}},
    };
    for (const Case& c : rects) {
        SCOPED_TRACE(c.text);
        // Filled with a value no row expects, so that any write by a failed parse shows.
        Rect out = makeRect(9, 9, 9, 9);
        EXPECT_EQ(c.ok, gfx::parseRect(c.text, &out));
        EXPECT_EQ(c.ok ? c.rect : makeRect(9, 9, 9, 9), out);  // untouched on failure
        // This form has no success flag: unreadable text yields the default rectangle held in the
        // failing rows.
        EXPECT_EQ(c.rect, gfx::rectFromString(c.text));
    }
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((Point{3.5f, -2}), gfx::pointFromString("{3.5, -2}"));
    EXPECT_EQ(gfx::kPointZero, gfx::pointFromString("{3.5 -2}"));
    EXPECT_EQ((Size{640, 480}), gfx::sizeFromString("{640,480}"));
    EXPECT_EQ(gfx::kSizeZero, gfx::sizeFromString("640x480"));

    const Rect r = makeRect(0.1f, -2, 1e-7f, 300);
    // Numbers print in a short form, 0.1 rather than 0.100000001, yet must read back as the
    // identical float, which the next check confirms.
    EXPECT_EQ("{{0.1, -2}, {1e-07, 300}}", gfx::toString(r));
    EXPECT_EQ(r, gfx::rectFromString(gfx::toString(r)));
}

TEST(GeometryTest, OperationsActBeforeTheExistingTransform) {
    // Translate, then rotate: the rotation reaches a point first.
    const AffineTransform t = AffineTransform::identity().translated(10, 0).rotated(kHalfPi);
    expectNear({10, 1}, t.apply(Point{1, 0}));
    // The other order rotates the translated point.
    const AffineTransform u = AffineTransform::identity().rotated(kHalfPi).translated(10, 0);
    expectNear({0, 11}, u.apply(Point{1, 0}));

    // A node's placement: minus the anchor, scale, rotate, plus the position.
    const Point pos{100, 50}, anchor{8, 4};
    // The calls stand in reverse order of their effect: the last one, minus the anchor, reaches a
    // point first.
    const AffineTransform node = AffineTransform::identity()
                                     .translated(pos.x, pos.y)
                                     .rotated(-kHalfPi)
                                     .scaled(2, 3)
                                     .translated(-anchor.x, -anchor.y);
    // The anchor lands on the origin, which scaling and rotation leave in place, so only the
    // position remains.
    expectNear(pos, node.apply(anchor));
    // (anchor + (1, 0)) → scaled (2, 0) → turned clockwise (0, -2) → + pos.
    expectNear({100, 48}, node.apply(Point{9, 4}), 1e-4f);

    // Each op is the product op × t.
    const AffineTransform base{1, 2, 3, 4, 5, 6};
    // Whole numbers keep this exact: the new translation is base applied to (7, 8), so tx = 1 × 7
    // + 3 × 8 + 5 = 36 and ty = 2 × 7 + 4 × 8 + 6 = 52.
    EXPECT_EQ(gfx::concat(AffineTransform::makeTranslation(7, 8), base), base.translated(7, 8));
    EXPECT_EQ(gfx::concat(AffineTransform::makeScale(2, 3), base), base.scaled(2, 3));
    expectNear(gfx::concat(AffineTransform::makeRotation(0.3f), base), base.rotated(0.3f));
}

TEST(GeometryTest, ConcatAppliesTheFirstTransformFirst) {
    const AffineTransform scale = AffineTransform::makeScale(2, 2);
    const AffineTransform move = AffineTransform::makeTranslation(5, 0);
    // Scaling first takes (1, 1) to (2, 2), then the move gives (7, 2). In the other order, (6, 1)
    // is doubled to (12, 2).
    EXPECT_EQ((Point{7, 2}), gfx::concat(scale, move).apply(Point{1, 1}));
    EXPECT_EQ((Point{12, 2}), gfx::concat(move, scale).apply(Point{1, 1}));
    const AffineTransform any{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(any, gfx::concat(any, AffineTransform::identity()));
    EXPECT_EQ(any, gfx::concat(AffineTransform::identity(), any));
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(any.isIdentity());
}

TEST(GeometryTest, RotationByQuarterTurn) {
    const AffineTransform r = AffineTransform::makeRotation(kHalfPi);
    expectNear({0, 1}, r.apply(Point{1, 0}));
    expectNear({-1, 0}, r.apply(Point{0, 1}));
    // The rectangle's bounding box: (0,0,2,1) turns into (-1,0,1,2).
    expectNear(makeRect(-1, 0, 1, 2), r.apply(makeRect(0, 0, 2, 1)));
}

TEST(GeometryTest, InversionAndSingularTransforms) {
    // Checking for a zero determinant is not enough: in the last row it is about 1e-80, nonzero in
    // double, but the inverse would need 1e40, beyond the float range.
    const AffineTransform singular[] = {
        {0, 0, 0, 0, 3, 4},
        {1, 2, 2, 4, 5, 6},  // dependent rows
        {0, 0, 0, 0, 0, 0},
        {1e-40f, 0, 0, 1e-40f, 1, 1},  // inverse too large for floats
    };
    for (const AffineTransform& t : singular) {
        SCOPED_TRACE(t.a);
        // A transform that cannot be inverted comes back unchanged, so the result alone does not
        // signal failure.
        EXPECT_EQ(t, t.inverted());
    }
    const AffineTransform regular[] = {
        AffineTransform::makeTranslation(3, -4),
        AffineTransform::makeScale(2, 0.5f),
        AffineTransform::identity().translated(100, 50).rotated(0.7f).scaled(2, 3).translated(-8, -4),
        {1, 2, 3, 4, 5, 6},
    };
    for (const AffineTransform& t : regular) {
        SCOPED_TRACE(t.a);
        const AffineTransform inv = t.inverted();
        // The wider tolerance leaves room for rounding that the scales and translations magnify.
        expectNear(AffineTransform::identity(), gfx::concat(t, inv), 1e-4f);
        expectNear({7, -3}, inv.apply(t.apply(Point{7, -3})), 1e-4f);
    }
}

TEST(GeometryTest, MappingComputesInDoubleAndStoresFloat) {
    // In float steps 1e8 + 3 + 3 stays 1e8 (spacing 8); in double it is
    // 100000006, which rounds to 100000008.
    const AffineTransform t{1, 0, 1, 1, 3, 0};
    EXPECT_EQ(100000008.0f, t.apply(Point{1e8f, 3}).x);

    // A size is mapped without the translation.
    EXPECT_EQ((Size{2, 6}), (AffineTransform{2, 0, 0, 3, 50, 60}).apply(Size{1, 2}));

    // Rectangles: bounding box of the corners, negative sizes included, null stays null.
    const AffineTransform flip{-1, 0, 0, 1, 10, 0};
    // The flip maps x to 10 - x, so the edges 0 and 4 become 10 and 6. They swap order, and the
    // box must start at the smaller one.
    EXPECT_EQ(makeRect(6, 0, 4, 2), flip.apply(makeRect(0, 0, 4, 2)));
    EXPECT_EQ(makeRect(6, 0, 4, 2), flip.apply(makeRect(4, 2, -4, -2)));
    EXPECT_TRUE(flip.apply(Rect::null()).isNull());
}
