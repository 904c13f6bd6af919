#pragma once
// The engine's point helpers: float arithmetic on gfx::Point, points passed
// and returned by value. The short ones are inline; the rest live in the .cpp.
// Angles are radians, counter-clockwise for positive values on a y-up plane.
#include <cmath>

#include "platform/gfx/Geometry.h"

inline gfx::Point ccp(float x, float y) {
    return gfx::Point{x, y};
}
inline gfx::Point ccpNeg(gfx::Point v) {
    return ccp(-v.x, -v.y);
}
inline gfx::Point ccpAdd(gfx::Point a, gfx::Point b) {
    return ccp(a.x + b.x, a.y + b.y);
}
inline gfx::Point ccpSub(gfx::Point a, gfx::Point b) {
    return ccp(a.x - b.x, a.y - b.y);
}
inline gfx::Point ccpMult(gfx::Point v, float s) {
    return ccp(v.x * s, v.y * s);
}
inline gfx::Point ccpMidpoint(gfx::Point a, gfx::Point b) {
    return ccpMult(ccpAdd(a, b), 0.5f);
}
inline float ccpDot(gfx::Point a, gfx::Point b) {
    return a.x * b.x + a.y * b.y;
}
// The z component of the 3-D cross product.
inline float ccpCross(gfx::Point a, gfx::Point b) {
    return a.x * b.y - a.y * b.x;
}
// Turned a quarter counter-clockwise.
inline gfx::Point ccpPerp(gfx::Point v) {
    return ccp(-v.y, v.x);
}
// Turned a quarter clockwise.
inline gfx::Point ccpRPerp(gfx::Point v) {
    return ccp(v.y, -v.x);
}
// a projected onto b (b non-zero).
inline gfx::Point ccpProject(gfx::Point a, gfx::Point b) {
    return ccpMult(b, ccpDot(a, b) / ccpDot(b, b));
}
// a rotated by the angle of b and scaled by b's length (complex product).
inline gfx::Point ccpRotate(gfx::Point a, gfx::Point b) {
    return ccp(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}
// The reverse of ccpRotate for a unit b.
inline gfx::Point ccpUnrotate(gfx::Point a, gfx::Point b) {
    return ccp(a.x * b.x + a.y * b.y, a.y * b.x - a.x * b.y);
}
inline float ccpLengthSQ(gfx::Point v) {
    return ccpDot(v, v);
}

// sqrt(x² + y²).
float ccpLength(gfx::Point v);
float ccpDistance(gfx::Point a, gfx::Point b);
// v × (1 / length): the zero vector gives non-finite components.
gfx::Point ccpNormalize(gfx::Point v);
// The unit vector at that angle.
gfx::Point ccpForAngle(float angle);
// atan2(y, x).
float ccpToAngle(gfx::Point v);
// Component-wise product.
gfx::Point ccpCompMult(gfx::Point a, gfx::Point b);
// a × (1 − alpha) + b × alpha.
gfx::Point ccpLerp(gfx::Point a, gfx::Point b, float alpha);
// v turned about pivot by angle.
gfx::Point ccpRotateByAngle(gfx::Point v, gfx::Point pivot, float angle);
// Whether b lies within ±variance of a on both axes, bounds included.
bool ccpFuzzyEqual(gfx::Point a, gfx::Point b, float variance);
// Intersects the lines p1–p2 and p3–p4. True when they cross: *s is then the
// parameter along p1–p2 and *t along p3–p4 (the point is p1 + s × (p2 − p1)).
// False, leaving *s and *t untouched, when either segment has no length or
// the lines are parallel. Either out-pointer may be null.
bool ccpLineIntersect(gfx::Point p1, gfx::Point p2, gfx::Point p3, gfx::Point p4, float* s, float* t);
