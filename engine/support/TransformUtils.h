#pragma once
// Affine transform to GL matrix, for the node transform.
#include "platform/gfx/Geometry.h"

// Writes the column-major 4 × 4 matrix of `t`: [0] a, [1] b, [4] c, [5] d,
// [12] tx, [13] ty, [10] and [15] 1, every other element 0.
void CGAffineToGL(const gfx::AffineTransform& t, float m[16]);
