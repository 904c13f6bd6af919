/*
 * Keeps a drawable's pixels in a GL texture, shows them and reads them back. Setting a size
 * records it; allocateStorage later makes or resizes the texture and attaches it to the
 * framebuffer bound at that moment. present then hands the frame to a process-wide hook or draws
 * the texture into the window through a second context that shares it. A texture name has meaning
 * in one share group, so storageContext_ records which, and reading and deleting go through that
 * context's group.
 */
#include "platform/gl/Drawable.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gl/Backend.h"
#include "platform/gl/Context.h"
#include "platform/gl/Display.h"

namespace gl {
namespace {

// Restores a GL integer binding when it goes out of scope.
class BindingGuard {
public:
    // Takes the current binding from GL itself, so callers need not know what was bound, and puts
    // it back on every way out of the scope. The same context must still be current then;
    // readPixels therefore declares its guard after the ShareGroupScope, so that the guard ends
    // first.
    BindingGuard(GLenum query, void (*rebind)(GLuint)) : rebind_(rebind) {
        GLint name = 0;
        glGetIntegerv(query, &name);
        name_ = static_cast<GLuint>(name);
    }
    ~BindingGuard() { rebind_(name_); }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;

private:
    void (*rebind_)(GLuint);
    GLuint name_ = 0;
};

// Fixes the target so that the call fits BindingGuard's one-argument rebind pointer, as
// bindFramebuffer does.
void bindTexture2D(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
}

void bindFramebuffer(GLuint name) {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, name);
}

std::function<void(Drawable*)>& presentHook() {
    static std::function<void(Drawable*)> hook;
    return hook;
}

}  // namespace

// Packs a pixel as red, green, blue, alpha from the highest byte down: bytes 255, 128, 0, 255 give
// 0xFF8000FF. Row 0 is the bottom one, and positions outside give 0. In an image 4 pixels wide,
// (1, 2) starts at byte (2 × 4 + 1) × 4 = 36.
uint32_t Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// GL stores the bottom row first and image files want the top one first. With three rows, output
// row 0 is copied from row 2.
std::vector<uint8_t> Pixels::topDown() const {
    std::vector<uint8_t> out(rgba.size());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(&out[y * row], &rgba[(height - 1 - y) * row], row);
    return out;
}

core::Ref<Drawable> Drawable::drawableWithSize(int pixelWidth, int pixelHeight, ColorFormat format) {
    return core::makeInitialised(new Drawable, [&](Drawable& drawable) {
        return drawable.initWithSize(pixelWidth, pixelHeight, format);
    });
}

// Makes no GL call, so a drawable can be created with no context current.
bool Drawable::initWithSize(int pixelWidth, int pixelHeight, ColorFormat format) {
    setPixelSize(pixelWidth, pixelHeight);
    format_ = format;
    return true;
}

void Drawable::setPixelSize(int width, int height) {
    // Negative sizes become 0, which allocateStorage refuses. An existing texture keeps its old
    // size until allocateStorage runs again.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

Drawable::~Drawable() {
    if (!texture_) return;
    // The texture can be deleted only with its own share group current; elsewhere the same name
    // could belong to another texture. When the group cannot be entered, the texture is left alone
    // and logged.
    ShareGroupScope scope(storageContext_.get());
    if (scope.active())
        glDeleteTextures(1, &texture_);
    else
        core::log("gl: the texture of %s is left to its context", description().c_str());
}

// Expects `context` to be current with the target framebuffer bound, since the attachment goes to
// whatever is bound. Returns false before attaching when the size is empty or too large, or no
// texture can be made.
bool Drawable::allocateStorage(Context* context) {
    if (width_ <= 0 || height_ <= 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width_ > maxSize || height_ > maxSize) {
        core::log("gl: a drawable of %ix%i pixels exceeds the texture limit %i", width_, height_, maxSize);
        return false;
    }
    if (texture_ && !context->sharesWith(storageContext_.get())) {
        // The storage moves to another share group: free the old texture there.
        ShareGroupScope scope(storageContext_.get());
        if (scope.active()) glDeleteTextures(1, &texture_);
        // Cleared whether or not the old texture could be freed, so the block below makes a new
        // one in the current group.
        texture_ = 0;
    }
    {
        BindingGuard restore(GL_TEXTURE_BINDING_2D, bindTexture2D);
        if (!texture_) {
            glGenTextures(1, &texture_);
            if (!texture_) return false;
            glBindTexture(GL_TEXTURE_2D, texture_);
            // GL's default minifying filter expects mipmaps; without them the texture would be
            // incomplete and could not be drawn.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Both sizes are at least 1 by now, so zeros here force the allocation below.
            storageWidth_ = storageHeight_ = 0;
        }
        // An unchanged size and format keeps the texture's contents. Otherwise the storage is made
        // anew and its contents are undefined until drawn.
        if (storageWidth_ != width_ || storageHeight_ != height_ || storageFormat_ != format_) {
            glBindTexture(GL_TEXTURE_2D, texture_);
            if (format_ == ColorFormat::RGB565)
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width_, height_, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                             nullptr);
            else
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
            storageWidth_ = width_;
            storageHeight_ = height_;
            storageFormat_ = format_;
        }
    }
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture_, 0);
    if (storageContext_.get() != context) {
        // The presenter shares objects with the previous storage context, so it is dropped and
        // presentToWindow makes another.
        storageContext_ = core::Ref<Context>(context);
        presenter_ = nullptr;
    }
    return true;
}

bool Drawable::present() {
    if (!texture_) return false;
    // Submits the drawing before another context, the presenter's or the hook's, reads the shared
    // texture.
    glFlush();
    // A screen target skips the hook and goes on to the window code below.
    if (!screenTarget_ && presentHook()) {
        ++presentedFrames_;
        // Holds the drawable through the hook, and through the posted call, which may run after
        // the caller has let go of it.
        const auto keep = core::keepAlive(this);
        if (Display::isMainThread()) {
            presentHook()(this);
        } else {  // a threaded director's frame: shown from the main loop
            core::RunLoop::performOnMainThread(
                [keep] {
                    // The hook is looked up again because it may have been replaced or removed
                    // since the frame was posted.
                    if (presentHook()) presentHook()(keep.get());
                },
                false);
        }
        return true;
    }
    // Headless or off the main thread the frame is counted without a window draw; a failed window
    // draw returns false and is not counted.
    if (Display::isWindowed() && Display::isMainThread() && !presentToWindow()) return false;
    ++presentedFrames_;
    return true;
}

void Drawable::setPresentHook(std::function<void(Drawable*)> hook) {
    presentHook() = std::move(hook);
}

bool Drawable::presentToWindow() {
    const detail::Backend* b = detail::backend();
    // Made at the first frame and kept. Sharing with the storage context is what makes texture_
    // valid in it.
    if (!presenter_) presenter_ = storageContext_->makeSharedContext();
    if (!b || !presenter_) return false;
    // Remembered so that the caller's context and surfaces are current again afterwards, whether
    // or not the swap succeeds.
    EGLContext previous = eglGetCurrentContext();
    EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
    if (!eglMakeCurrent(b->display, b->windowSurface, b->windowSurface, presenter_->context_)) {
        core::log("gl: cannot draw into the window (EGL error 0x%04X)", eglGetError());
        return false;
    }
    int w = 0, h = 0;
    Display::windowPixelSize(&w, &h);
    // The presenter's own state: nothing of the engine's context changes.
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Paired with the corners, (-1, -1) takes texel corner (0, 0): the texture's bottom row lands
    // at the window's bottom without a flip, and the strip fills the view under identity matrices.
    static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // With blending off, this writes the texels unchanged by vertex colour or alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    bool swapped = eglSwapBuffers(b->display, b->windowSurface);
    if (!swapped) core::log("gl: the window did not take the frame (EGL error 0x%04X)", eglGetError());
    eglMakeCurrent(b->display, previousDraw, previousRead, previous);
    return swapped;
}

Pixels Drawable::readPixels() const {
    // Uses the allocated size, since width_ and height_ may have been changed after the last
    // allocation.
    return readPixels(0, 0, storageWidth_, storageHeight_);
}

Pixels Drawable::readPixels(int x, int y, int width, int height) const {
    Pixels pixels;
    const int left = std::max(x, 0), bottom = std::max(y, 0);
    // Adds in 64 bits so that a large start and size cannot overflow. With storage 100 wide, x =
    // -10 and width 50 give columns 0 to 40, and x = 90 gives 90 to 100. A negative size counts as
    // 0 and leads to an empty result.
    const auto clippedEnd = [](int start, int size, int limit) {
        return static_cast<int>(std::min<int64_t>(int64_t{start} + std::max(size, 0), limit));
    };
    const int right = clippedEnd(x, width, storageWidth_), top = clippedEnd(y, height, storageHeight_);
    if (!texture_ || left >= right || bottom >= top) return pixels;
    ShareGroupScope scope(storageContext_.get());
    if (!scope.active()) return pixels;
    BindingGuard restore(GL_FRAMEBUFFER_BINDING_OES, bindFramebuffer);
    // OpenGL ES cannot read a texture directly, so a temporary framebuffer holds it for the read.
    // If that is incomplete, the result stays empty.
    GLuint framebuffer = 0;
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture_, 0);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
        pixels.width = right - left;
        pixels.height = top - bottom;
        pixels.rgba.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4);
        // Four bytes per pixel keep every row a multiple of 4, so the default pack alignment adds
        // no padding. RGB565 storage is converted to the same layout.
        glReadPixels(left, bottom, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.rgba.data());
    }
    glDeleteFramebuffersOES(1, &framebuffer);
    return pixels;
}

bool Drawable::writeScreenshot(const std::string& path, std::string* error) const {
    Pixels pixels = readPixels();
    if (pixels.empty()) {
        if (error) *error = "the drawable has no frame to save";
        return false;
    }
    // The PNG writer gets rows from the top down, each width × 4 bytes apart.
    std::vector<uint8_t> rows = pixels.topDown();
    return gfx::writePngFile(path, rows.data(), pixels.width, pixels.height, 4,
                             static_cast<size_t>(pixels.width) * 4, error);
}

std::string Drawable::description() const {
    return core::describe(this, "size = %ix%i", width_, height_);
}

}  // namespace gl
