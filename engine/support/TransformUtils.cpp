/*
 * Spreads a 2-D affine transform over a GL matrix that leaves z unchanged.
 */
#include "engine/support/TransformUtils.h"

void CGAffineToGL(const gfx::AffineTransform& t, float m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[10] = 1;
    m[12] = t.tx;
    m[13] = t.ty;
    m[15] = 1;
}
