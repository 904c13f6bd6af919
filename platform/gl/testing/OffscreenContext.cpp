/*
 * Sets up a framebuffer for tests to draw into, with a drawable's texture as colour target, and
 * reads the result back. The constructor makes the context current and leaves the framebuffer
 * bound, so drawing can start at once; code that binds another one calls bind() to return. Drawing
 * and the pixel reads here go to whichever context is current, so this one has to stay current
 * between calls. Teardown makes it current again before deleting what it owns.
 */
#include "platform/gl/testing/OffscreenContext.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"

namespace gl::testing {
namespace {

[[noreturn]] void unavailable(const std::string& reason) {
    throw core::Exception("GLUnavailable", reason);
}

}  // namespace

OffscreenContext::OffscreenContext(int width, int height, ColorFormat format, GLenum depthFormat)
    : width_(width), height_(height) {
    context_ = Context::contextWithAPI(API::ES1);
    if (!context_) unavailable("no OpenGL ES 1.1 context can be made");
    if (!Context::setCurrentContext(context_.get()))
        unavailable("the OpenGL ES 1.1 context cannot be made current");
    drawable_ = Drawable::drawableWithSize(width, height, format);
    glGenFramebuffersOES(1, &framebuffer_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
    // The framebuffer must already be bound: the drawable attaches its texture to it during this
    // call.
    if (!context_->renderbufferStorage(GL_RENDERBUFFER_OES, drawable_.get()))
        unavailable(core::format("no colour storage of %ix%i pixels", width, height));
    // A depthFormat of 0 means no depth buffer; depthBuffer_ then stays 0 and the destructor skips
    // it.
    if (depthFormat) {
        glGenRenderbuffersOES(1, &depthBuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthBuffer_);
        glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depthFormat, width, height);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                     depthBuffer_);
    }
    // Also catches missing framebuffer entry points, whose status stub answers
    // GL_FRAMEBUFFER_UNSUPPORTED_OES.
    GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        unavailable(core::format("the offscreen framebuffer is incomplete (0x%04X)", status));
    glViewport(0, 0, width, height);
}

OffscreenContext::~OffscreenContext() {
    // GL names belong to a context, so deleting them with another one current could hit that
    // context's objects.
    if (Context::currentContext() != context_.get()) Context::setCurrentContext(context_.get());
    if (framebuffer_) glDeleteFramebuffersOES(1, &framebuffer_);
    if (depthBuffer_) glDeleteRenderbuffersOES(1, &depthBuffer_);
    drawable_ = nullptr;  // deletes its texture while the context is current
    Context::setCurrentContext(nullptr);
}

void OffscreenContext::bind() const {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
    glViewport(0, 0, width_, height_);
}

// One unit is one pixel: at width 320, x = 160 lands in the centre. Leaves the model-view matrix
// selected.
void OffscreenContext::loadOrtho2D() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, static_cast<GLfloat>(width_), 0, static_cast<GLfloat>(height_), -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

Pixels OffscreenContext::present() {
    drawable_->present();
    return drawable_->readPixels();
}

// Restores the caller's framebuffer binding. Bytes 255, 0, 0, 255 give 0xFF0000FF.
uint32_t OffscreenContext::pixel(int x, int y) const {
    uint8_t p[4] = {0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(bound));
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void OffscreenContext::fillRect(float x, float y, float w, float h, uint32_t rgba) {
    const GLfloat corners[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4ub(static_cast<GLubyte>(rgba >> 24), static_cast<GLubyte>((rgba >> 16) & 0xFF),
               static_cast<GLubyte>((rgba >> 8) & 0xFF), static_cast<GLubyte>(rgba & 0xFF));
    // GL keeps this pointer to a local array, so later draws must set their own. No
    // GL_ARRAY_BUFFER may be bound, or the pointer would count as an offset into it.
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::string OffscreenContext::version() {
    const GLubyte* v = Context::currentContext() ? glGetString(GL_VERSION) : nullptr;
    return v ? reinterpret_cast<const char*>(v) : "";
}

}  // namespace gl::testing
