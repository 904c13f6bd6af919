/*
 * Keeps a framebuffer whose colour storage comes from a drawable and whose stencil is a
 * renderbuffer. The constructor makes only an empty drawable; the GL objects are created by the
 * first resize(), which needs the context current. resize() tries two stencil formats, then
 * settles for colour alone, and records the size and stencil depth only once the framebuffer is
 * complete.
 */
#include "platform/ui/render/ScreenTarget.h"

#include "platform/core/Log.h"
#include "platform/gl/GL.h"

namespace ui {

ScreenTarget::ScreenTarget(gl::Context* context) : context_(context) {
    drawable_ = gl::Drawable::drawableWithSize(0, 0, gl::ColorFormat::RGBA8);
    drawable_->setScreenTarget(true);
}

ScreenTarget::~ScreenTarget() {
    // If no GL object was ever made, the context need not be made current.
    if (!framebuffer_ && !stencil_) return;
    gl::ContextScope scope(context_.get());
    if (!scope.active()) return;
    if (stencil_) glDeleteRenderbuffersOES(1, &stencil_);
    if (framebuffer_) glDeleteFramebuffersOES(1, &framebuffer_);
}

bool ScreenTarget::resize(int width, int height) {
    if (!framebuffer_) glGenFramebuffersOES(1, &framebuffer_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
    // This comes after the bind, so the framebuffer is left bound even when the size is unchanged.
    // The width test keeps a new 0 by 0 target from passing as already built.
    if (width == width_ && height == height_ && width > 0) return true;
    drawable_->setPixelSize(width, height);
    if (!context_->renderbufferStorage(GL_RENDERBUFFER_OES, drawable_.get())) return false;
    if (!stencil_) glGenRenderbuffersOES(1, &stencil_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, stencil_);
    // An 8-bit stencil; a packed depth-stencil buffer where that is refused.
    bool complete = false;
    for (GLenum format : {GLenum(GL_STENCIL_INDEX8_OES), GLenum(GL_DEPTH24_STENCIL8_OES)}) {
        // GL keeps errors until they are read; older ones are drained so that the check below sees
        // only what the storage call raised.
        while (glGetError() != GL_NO_ERROR) {
        }
        glRenderbufferStorageOES(GL_RENDERBUFFER_OES, format, width, height);
        if (glGetError() != GL_NO_ERROR) continue;
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                     stencil_);
        // The plain stencil format sets depth to 0, which detaches a packed buffer left there by
        // an earlier resize.
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                     format == GL_DEPTH24_STENCIL8_OES ? stencil_ : 0);
        if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
            complete = true;
            break;
        }
    }
    if (!complete) {  // colour alone: clips fall back to scissor boxes
        // Both attachments must go before the second check, since one unusable attachment makes
        // the whole framebuffer incomplete.
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
            if (!reported_) core::log("ui: no complete framebuffer of %ix%i for the screen", width, height);
            reported_ = true;
            return false;
        }
        if (!reported_) core::log("ui: the screen has no stencil; clips use boxes");
        reported_ = true;
    }
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    stencilBits_ = complete ? int(bits) : 0;
    width_ = width;
    height_ = height;
    return true;
}

void ScreenTarget::bind() const {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
}

}  // namespace ui
