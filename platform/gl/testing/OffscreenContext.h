#pragma once
// For tests that draw: an OpenGL ES 1.1 context current on the calling
// thread, rendering into a framebuffer whose colour target is a drawable of
// 320 × 480 pixels (by default), with an optional depth buffer.
//
//   gl::testing::OffscreenContext gl;          // throws when GL is missing
//   glClearColor(1, 0, 0, 1);
//   glClear(GL_COLOR_BUFFER_BIT);
//   EXPECT_EQ(gl.pixel(10, 10), 0xFF0000FFu);  // GL coordinates, bottom left
//
// The constructor throws core::Exception("GLUnavailable", reason) when no ES
// 1.1 context or complete framebuffer can be made, so such a test fails
// instead of passing without drawing. Headless, whatever the environment.
#include <cstdint>
#include <string>

#include "platform/core/Ref.h"
#include "platform/gl/Context.h"
#include "platform/gl/Drawable.h"
#include "platform/gl/GL.h"

namespace gl::testing {

class OffscreenContext {
public:
    explicit OffscreenContext(int width = 320, int height = 480, ColorFormat format = ColorFormat::RGBA8,
                              GLenum depthFormat = 0);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    Context* context() const { return context_.get(); }
    Drawable* drawable() const { return drawable_.get(); }
    GLuint framebuffer() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Binds the framebuffer and sets the viewport to the whole drawable.
    void bind() const;
    // Projection: an orthographic box of the drawable's size (0..w, 0..h,
    // −1024..1024); model-view: identity. The 2-D set-up of the engine.
    void loadOrtho2D() const;
    // Presents the drawable (counts the frame) and returns its pixels.
    Pixels present();
    Pixels readPixels() const { return drawable_->readPixels(); }
    // One pixel of this framebuffer as 0xRRGGBBAA, read now, in GL
    // coordinates (0 outside).
    uint32_t pixel(int x, int y) const;

    // Fills the rectangle (x, y, w, h) of the current model-view space with
    // the colour 0xRRGGBBAA: untextured, client arrays other than vertices
    // off; leaves vertex arrays on, texturing off.
    static void fillRect(float x, float y, float w, float h, uint32_t rgba);

    // GL_VERSION of the current context ("" without one).
    static std::string version();

private:
    int width_;
    int height_;
    core::Ref<Context> context_;
    core::Ref<Drawable> drawable_;
    GLuint framebuffer_ = 0;
    GLuint depthBuffer_ = 0;
};

}  // namespace gl::testing
