// Point helpers (line intersection, rotation about a pivot, fuzzy equality,
// normalisation) and the affine-to-GL matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/support/CGPointExtension.h"
#include "engine/support/TransformUtils.h"

using gfx::Point;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Rotation and normalisation go through sines, cosines and roots, so a result can miss its exact
// value by a rounding step; each axis is compared on its own within the tolerance.
void expectNear(Point expected, Point actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

}  // namespace

TEST(PointTest, LineIntersection) {
    struct Case {
        const char* name;
        Point p1, p2, p3, p4;
        // The question is about endless lines, not segments: parallel or collinear lines and a
        // segment of zero length give false.
        bool crosses;
        // Fractions of the way from p1 to p2 and from p3 to p4, which may leave 0 to 1. In "beyond
        // the segments", s = 4 along (0,0) to (1,1) and t = 2 along (4,0) to (4,2) both reach
        // (4,4).
        float s, t;
    };
    const Case cases[] = {
        {"axes", {0, 0}, {1, 0}, {0, -1}, {0, 1}, true, 0, 0.5f},
        {"beyond the segments", {0, 0}, {1, 1}, {4, 0}, {4, 2}, true, 4, 2},
        {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, 0, 0},
        {"collinear", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, 0, 0},
        {"p1 equals p2", {1, 1}, {1, 1}, {0, -1}, {0, 1}, false, 0, 0},
        {"p3 equals p4", {0, 0}, {1, 0}, {2, 2}, {2, 2}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -99, so a write to an output on failure would show.
        float s = -99, t = -99;
        EXPECT_EQ(c.crosses, ccpLineIntersect(c.p1, c.p2, c.p3, c.p4, &s, &t));
        if (c.crosses) {
            EXPECT_NEAR(c.s, s, 1e-6f);
            EXPECT_NEAR(c.t, t, 1e-6f);
            // Both parameters name the same point.
            expectNear(ccpAdd(c.p1, ccpMult(ccpSub(c.p2, c.p1), s)),
                       ccpAdd(c.p3, ccpMult(ccpSub(c.p4, c.p3), t)));
        } else {
            EXPECT_EQ(-99, s);  // untouched
            EXPECT_EQ(-99, t);
        }
    }
    // Both outputs are optional; a caller may ask only whether the lines meet.
    EXPECT_TRUE(ccpLineIntersect({0, 0}, {1, 0}, {0, -1}, {0, 1}, nullptr, nullptr));
}

TEST(PointTest, RotationAboutAPivot) {
    struct Case {
        Point v, pivot;
        // In radians. With v (2,1) and pivot (1,1), the offset (1,0) turned by pi becomes (-1,0),
        // which gives (0,1).
        float angle;
        Point expected;
    };
    const Case cases[] = {
        {{1, 0}, {0, 0}, kPi / 2, {0, 1}},  // counter-clockwise
        {{1, 0}, {0, 0}, -kPi / 2, {0, -1}}, {{2, 1}, {1, 1}, kPi, {0, 1}},
        {{5, 5}, {5, 5}, 1.3f, {5, 5}},  // the pivot stays
        {{3, 4}, {1, 2}, 2 * kPi, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        expectNear(c.expected, ccpRotateByAngle(c.v, c.pivot, c.angle));
    }
}

TEST(PointTest, FuzzyEqualityIncludesTheBounds) {
    struct Case {
        Point a, b;
        float variance;
        bool equal;
    };
    // Halves and quarters are exact in binary, so a difference of 0.5 really sits on the bound
    // instead of a rounding step beside it. The false cases differ on one axis only: both axes
    // must be within the variance.
    const Case cases[] = {
        {{1, 1}, {1.5f, 0.5f}, 0.5f, true},  // exactly at the variance on both axes
        {{1, 1}, {0.5f, 1.5f}, 0.5f, true}, {{1, 1}, {1.5f, 1}, 0.25f, false},
        {{1, 1}, {1, 0.5f}, 0.25f, false},  {{1, 1}, {1, 1}, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.equal, ccpFuzzyEqual(c.a, c.b, c.variance));
}

TEST(PointTest, LengthsAnglesAndInterpolation) {
    EXPECT_EQ(5, ccpLength({3, -4}));
    EXPECT_EQ(25, ccpLengthSQ({3, -4}));
    EXPECT_EQ(5, ccpDistance({1, 1}, {4, 5}));
    expectNear({0.6f, -0.8f}, ccpNormalize({3, -4}));
    // A zero vector has no direction, and at least one component comes out infinite or NaN;
    // callers must rule out zero length first.
    const Point zero = ccpNormalize({0, 0});
    EXPECT_FALSE(std::isfinite(zero.x) && std::isfinite(zero.y));

    EXPECT_NEAR(kPi / 2, ccpToAngle({0, 3}), 1e-6f);
    // Angles below the x axis come back negative: (-1,-1) is -135 degrees, not 225.
    EXPECT_NEAR(-3 * kPi / 4, ccpToAngle({-1, -1}), 1e-6f);
    expectNear({0, 1}, ccpForAngle(kPi / 2));
    EXPECT_NEAR(1.1f, ccpToAngle(ccpForAngle(1.1f)), 1e-6f);

    EXPECT_EQ((Point{6, -8}), ccpCompMult({2, 4}, {3, -2}));
    EXPECT_EQ((Point{1, 2}), ccpLerp({1, 2}, {5, 10}, 0));
    EXPECT_EQ((Point{5, 10}), ccpLerp({1, 2}, {5, 10}, 1));
    EXPECT_EQ((Point{3, 6}), ccpLerp({1, 2}, {5, 10}, 0.5f));
    EXPECT_EQ((Point{3, 6}), ccpMidpoint({1, 2}, {5, 10}));
}

TEST(PointTest, VectorProducts) {
    const Point a{2, 1}, b{0, 3};
    EXPECT_EQ(3, ccpDot(a, b));
    // 2 * 3 - 1 * 0 = 6; swapping the operands flips the sign.
    EXPECT_EQ(6, ccpCross(a, b));  // b lies counter-clockwise of a
    EXPECT_EQ(-6, ccpCross(b, a));
    EXPECT_EQ((Point{-1, 2}), ccpPerp(a));
    EXPECT_EQ((Point{1, -2}), ccpRPerp(a));
    EXPECT_EQ(0, ccpDot(a, ccpPerp(a)));
    // The part of a along b: b scaled by dot(a, b) / dot(b, b) = 3 / 9, so (0,3) becomes (0,1).
    EXPECT_EQ((Point{0, 1}), ccpProject(a, b));
    EXPECT_EQ((Point{-2, -1}), ccpNeg(a));
    // Rotating by a unit vector and back.
    const Point unit = ccpForAngle(0.4f);
    // The round trip gives a back because the rotating vector has length 1; another length would
    // scale the result.
    expectNear(a, ccpUnrotate(ccpRotate(a, unit), unit));
    expectNear(ccpRotateByAngle(a, gfx::kPointZero, 0.4f), ccpRotate(a, unit));
}

TEST(TransformUtilsTest, AffineToGLMatrix) {
    float m[16];
    for (float& v : m) v = 7;  // every element is written
    CGAffineToGL(gfx::AffineTransform::identity(), m);
    // In a 4x4 matrix the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, m[i]) << i;

    CGAffineToGL(gfx::AffineTransform{2, 3, 4, 5, 6, 7}, m);
    // Column by column: the linear part 2, 3, 4, 5 lands at 0, 1, 4 and 5, the translation 6, 7 at
    // 12 and 13, and z passes through unchanged.
    const float expected[16] = {2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 6, 7, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], m[i]) << i;
}
