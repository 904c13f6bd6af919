#pragma once
// The GL view's renderer: an OpenGL ES 1.1 context with the framebuffer the
// engine draws into, its colour storage from the view's drawable and an
// optional depth buffer, resized when the view is laid out.
//
// The colour storage is the drawable's texture (platform/gl/Drawable.h),
// attached as the framebuffer's colour target; the renderer records its name
// and size but does not own it. The depth renderbuffer is made by the first
// resize that needs it and reused afterwards.
//
// Threads: main thread; the context is made current by the initialiser and
// must stay current while frames are drawn.
#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/Context.h"
#include "platform/gl/Drawable.h"
#include "platform/gl/GL.h"

// What a renderer of the GL view offers.
class ESRenderer : public core::Object {
public:
    virtual bool initWithDepthFormat(GLenum depthFormat) = 0;
    // Takes the colour storage from `layer` at its current size and fits the
    // depth buffer to it. True when the framebuffer is complete.
    virtual bool resizeFromLayer(gl::Drawable* layer) = 0;
    virtual gl::Context* context() const = 0;
    // The colour storage's size in pixels.
    virtual gfx::Size backingSize() const = 0;

protected:
    ESRenderer() = default;
};

class ES1Renderer : public ESRenderer {
public:
    // A renderer with a new context made current; null when no OpenGL ES 1
    // context can be created or made current. `depthFormat` is 0 (none),
    // GL_DEPTH_COMPONENT16_OES or GL_DEPTH_COMPONENT24_OES.
    static core::Ref<ES1Renderer> rendererWithDepthFormat(GLenum depthFormat);

    bool initWithDepthFormat(GLenum depthFormat) override;
    bool resizeFromLayer(gl::Drawable* layer) override;
    gl::Context* context() const override { return context_.get(); }
    gfx::Size backingSize() const override;

    int32_t backingWidth() const { return backingWidth_; }
    int32_t backingHeight() const { return backingHeight_; }
    GLuint defaultFramebuffer() const { return defaultFramebuffer_; }
    // The colour storage's texture name (0 before the first resize).
    GLuint colorRenderbuffer() const { return colorRenderbuffer_; }
    // The depth renderbuffer (0 until a resize needs one).
    GLuint depthBuffer() const { return depthBuffer_; }
    GLenum depthFormat() const { return depthFormat_; }

    // "<ES1Renderer = 0A1B2C3D | size = 320x480>"
    std::string description() const override;

protected:
    ES1Renderer() = default;
    ~ES1Renderer() override;

private:
    int32_t backingWidth_ = 0;
    int32_t backingHeight_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLenum depthFormat_ = 0;
    core::Ref<gl::Context> context_;
};
