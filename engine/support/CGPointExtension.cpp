/*
 * Holds the longer point helpers, built on the inline ones from the header. They keep no state and
 * work on copies; only the line intersection can report failure, which it settles before writing
 * through its pointers.
 */
#include "engine/support/CGPointExtension.h"

#include <cfloat>

float ccpLength(gfx::Point v) {
    return std::sqrt(ccpLengthSQ(v));
}

float ccpDistance(gfx::Point a, gfx::Point b) {
    return ccpLength(ccpSub(a, b));
}

gfx::Point ccpNormalize(gfx::Point v) {
    return ccpMult(v, 1.0f / ccpLength(v));
}

gfx::Point ccpForAngle(float angle) {
    return ccp(std::cos(angle), std::sin(angle));
}

float ccpToAngle(gfx::Point v) {
    return std::atan2(v.y, v.x);
}

gfx::Point ccpCompMult(gfx::Point a, gfx::Point b) {
    return ccp(a.x * b.x, a.y * b.y);
}

gfx::Point ccpLerp(gfx::Point a, gfx::Point b, float alpha) {
    return ccpAdd(ccpMult(a, 1.0f - alpha), ccpMult(b, alpha));
}

gfx::Point ccpRotateByAngle(gfx::Point v, gfx::Point pivot, float angle) {
    const gfx::Point r = ccpSub(v, pivot);
    const float c = std::cos(angle), s = std::sin(angle);
    return ccpAdd(ccp(r.x * c - r.y * s, r.x * s + r.y * c), pivot);
}

bool ccpFuzzyEqual(gfx::Point a, gfx::Point b, float variance) {
    return a.x - variance <= b.x && b.x <= a.x + variance && a.y - variance <= b.y && b.y <= a.y + variance;
}

bool ccpLineIntersect(gfx::Point p1, gfx::Point p2, gfx::Point p3, gfx::Point p4, float* s, float* t) {
    const gfx::Point d43 = ccpSub(p4, p3);
    if (ccpFuzzyEqual(d43, gfx::kPointZero, FLT_EPSILON)) return false;
    const gfx::Point d21 = ccpSub(p2, p1);
    if (ccpFuzzyEqual(d21, gfx::kPointZero, FLT_EPSILON)) return false;
    const gfx::Point d13 = ccpSub(p1, p3);
    const float p = ccpDot(d13, d43), q = ccpDot(d43, d21), r = ccpDot(d13, d21);
    const float m = ccpDot(d43, d43), n = ccpDot(d21, d21);
    // This equals the squared cross product of the two directions, so it falls to zero as they
    // become parallel.
    const float denominator = n * m - q * q;
    if (std::fabs(denominator) < FLT_EPSILON) return false;  // parallel
    const float sv = (p * q - r * m) / denominator;
    if (s) *s = sv;
    // With (0,0)–(4,0) and (1,-1)–(1,1): p = 2, q = 0, r = -4, m = 4, n = 16, so s = 16/64 = 0.25
    // and t = 2/4 = 0.5, meeting at (1,0). Neither is clamped: values outside 0 to 1 mean the
    // crossing lies beyond the segment.
    if (t) *t = (p + q * sv) / m;
    return true;
}
