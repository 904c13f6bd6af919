#include "engine/effects/CCPageTurn3DAction.h"

#include <algorithm>
#include <cmath>

void CCPageTurn3D::update(float t) {
    const float halfPi = 1.5707964f;
    const float tt = std::max(t - 0.25f, 0.0f);
    const float ay = -100 - (tt * tt) * 500;
    const float theta = halfPi + sqrtf(t) * -halfPi;
    const float sinTheta = sinf(theta), cosTheta = cosf(theta);
    for (int32_t i = 0; i <= gridSize_.x; ++i) {
        for (int32_t j = 0; j <= gridSize_.y; ++j) {
            const ccVertex3F p = originalVertex(ccg(i, j));
            const float R = sqrtf(p.x * p.x + (p.y - ay) * (p.y - ay));
            const float r = R * sinTheta;
            const float alpha = asinf(p.x / R);
            const float beta = alpha / sinTheta;
            const float c = cosf(beta);
            ccVertex3F v;
            // β not a number (at t = 1) takes the second branch too.
            if (double(beta) <= 3.141592653589793) {
                v.x = r * sinf(beta);
                v.y = R + ay - (1 - c) * r * sinTheta;
                v.z = (cosTheta * ((1 - c) * r)) / 100;
                if (v.z < 0.9f) v.z = 0.9f;
            } else {
                v.x = 0;
                v.y = R + ay - (1 - c) * r * sinTheta;
                v.z = 0.9f;
            }
            // Past the end of the curl the sums may not be numbers: keep the
            // vertex finite so the mesh never holds NaN.
            if (!std::isfinite(v.y)) v.y = 0;
            setVertex(ccg(i, j), v);
        }
    }
}
