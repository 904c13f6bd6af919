// gluLookAt and gluPerspective on a real ES 1.1 context: the matrices they
// leave, where they put points, and the director's 3-D set-up mapping the
// plane z = 0 onto the surface pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/support/glu.h"
#include "platform/gl/testing/OffscreenContext.h"

using gl::testing::OffscreenContext;

namespace {

struct Vec4 {
    float x, y, z, w;
};

Vec4 apply(const GLfloat m[16], Vec4 v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

void modelviewAfterLookAt(const float in[9], GLfloat out[16]) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8]);
    glGetFloatv(GL_MODELVIEW_MATRIX, out);
}

}  // namespace

// The eye goes to the origin, the centre onto the negative z axis at its
// distance, and the up direction onto +y.
TEST(Glu, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    OffscreenContext gl;
    struct Case {
        const char* name;
        float lookAt[9];  // eye, centre, up
        Vec4 upPoint;     // a point above the centre (along up)
    };
    const Case cases[] = {
        {"from +z", {0, 0, 5, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 1}},
        {"director", {160, 240, 415.0423f, 160, 240, 0, 0, 1, 0}, {160, 241, 0, 1}},
        {"from +x", {5, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 1}},
        {"tilted up vector", {0, 0, 10, 0, 0, 0, 1, 1, 0}, {0.70710678f, 0.70710678f, 0, 1}},
        {"oblique", {3, 4, 12, 1, 1, 1, 0, 0, 1}, {1, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLfloat m[16];
        modelviewAfterLookAt(c.lookAt, m);
        const float* e = c.lookAt;
        float distance = std::sqrt((e[0] - e[3]) * (e[0] - e[3]) + (e[1] - e[4]) * (e[1] - e[4]) +
                                   (e[2] - e[5]) * (e[2] - e[5]));
        Vec4 eye = apply(m, {e[0], e[1], e[2], 1});
        Vec4 center = apply(m, {e[3], e[4], e[5], 1});
        EXPECT_NEAR(eye.x, 0, 1e-3);
        EXPECT_NEAR(eye.y, 0, 1e-3);
        EXPECT_NEAR(eye.z, 0, 1e-3);
        EXPECT_NEAR(center.x, 0, 1e-3);
        EXPECT_NEAR(center.y, 0, 1e-3);
        EXPECT_NEAR(center.z, -distance, 1e-3 * distance);
        Vec4 up = apply(m, c.upPoint);
        EXPECT_NEAR(up.x, 0, 1e-3);
        EXPECT_GT(up.y, 0);
        EXPECT_EQ(m[3], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
    }
}

// Zero-length axes stay zero instead of becoming NaN.
TEST(Glu, LookAtWithDegenerateAxesStaysFinite) {
    OffscreenContext gl;
    const float cases[][9] = {
        {1, 2, 3, 1, 2, 3, 0, 1, 0},  // eye on the centre
        {0, 0, 5, 0, 0, 0, 0, 0, 1},  // up along the view direction
        {0, 0, 5, 0, 0, 0, 0, 0, 0},  // no up
    };
    for (const auto& c : cases) {
        GLfloat m[16];
        modelviewAfterLookAt(c, m);
        for (float v : m) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(Glu, PerspectiveIsTheFrustumOfTheFieldOfView) {
    OffscreenContext gl;
    const float fovy = 60, aspect = 320.0f / 480.0f, zNear = 0.5f, zFar = 1500;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, aspect, zNear, zFar);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);

    float ymax = zNear * std::tan(fovy * static_cast<float>(M_PI) / 360.0f);
    float xmax = ymax * aspect;
    EXPECT_NEAR(m[0], zNear / xmax, 1e-4);
    EXPECT_NEAR(m[5], zNear / ymax, 1e-4);
    EXPECT_NEAR(m[10], -(zFar + zNear) / (zFar - zNear), 1e-5);
    EXPECT_NEAR(m[11], -1, 1e-6);
    EXPECT_NEAR(m[14], -2 * zFar * zNear / (zFar - zNear), 1e-4);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_NEAR(m[i], 0, 1e-6) << i;

    // It multiplies: a scale already there stays in the product.
    glLoadIdentity();
    glScalef(2, 2, 2);
    gluPerspective(fovy, aspect, zNear, zFar);
    GLfloat scaled[16];
    glGetFloatv(GL_PROJECTION_MATRIX, scaled);
    EXPECT_NEAR(scaled[0], 2 * m[0], 1e-4);
}

// The 3-D projection of the director: 60°, eye at height / 1.1566 above the
// middle. A square drawn on z = 0 lands on the same pixels as in 2-D.
TEST(Glu, DirectorPerspectiveMapsThePlaneOntoPixels) {
    OffscreenContext gl;
    const float w = 320, h = 480, zEye = h / 1.1566f;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, w / h, 0.5f, 1500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(w / 2, h / 2, zEye, w / 2, h / 2, 0, 0, 1, 0);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OffscreenContext::fillRect(100, 300, 60, 40, 0xFFFFFFFF);
    gl::Pixels pixels = gl.present();
    EXPECT_EQ(pixels.at(101, 301), 0xFFFFFFFFu);
    EXPECT_EQ(pixels.at(158, 338), 0xFFFFFFFFu);
    EXPECT_EQ(pixels.at(97, 320), 0x000000FFu);
    EXPECT_EQ(pixels.at(163, 320), 0x000000FFu);
    EXPECT_EQ(pixels.at(130, 297), 0x000000FFu);
    EXPECT_EQ(pixels.at(130, 343), 0x000000FFu);
}
