/*
 * Computes a perspective and a viewing transform and multiplies them onto the current GL matrix.
 * The caller selects the matrix and sets its starting value, as nothing here resets it.
 */
#include "engine/support/glu.h"

#include <cmath>

namespace {

struct Vec3 {
    GLfloat x, y, z;
};

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scales to unit length; a zero vector stays zero.
void normalize(Vec3& v) {
    GLfloat len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len != 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
}

}  // namespace

void gluPerspective(GLfloat fovy, GLfloat aspect, GLfloat zNear, GLfloat zFar) {
    // Dividing by 360 halves the angle as it converts to radians: fovy 90 and zNear 1 give tan 45°
    // = 1, so ymax is 1.
    GLfloat ymax = zNear * std::tan(fovy * static_cast<GLfloat>(M_PI) / 360.0f);
    GLfloat xmax = ymax * aspect;
    glFrustumf(-xmax, xmax, -ymax, ymax, zNear, zFar);
}

void gluLookAt(GLfloat eyeX, GLfloat eyeY, GLfloat eyeZ, GLfloat centerX, GLfloat centerY, GLfloat centerZ,
               GLfloat upX, GLfloat upY, GLfloat upZ) {
    // Points from the centre back to the eye, because GL looks down the negative z axis.
    Vec3 z{eyeX - centerX, eyeY - centerY, eyeZ - centerZ};
    normalize(z);
    Vec3 up{upX, upY, upZ};
    Vec3 x = cross(up, z);
    Vec3 y = cross(z, x);  // from x before it is normalised
    normalize(x);
    normalize(y);

    // Rows x, y, z; column-major storage.
    GLfloat m[16] = {x.x,  y.x,  z.x,  0.0f,  //
                     x.y,  y.y,  z.y,  0.0f,  //
                     x.z,  y.z,  z.z,  0.0f,  //
                     0.0f, 0.0f, 0.0f, 1.0f};
    glMultMatrixf(m);
    // Multiplied last, so it acts on vertices first: the eye moves to the origin before the
    // rotation.
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}
