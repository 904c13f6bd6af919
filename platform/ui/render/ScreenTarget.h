#pragma once
// The compositor's target: a framebuffer object in the UI's context whose
// colour storage is an RGBA8 drawable (gl::Drawable, marked as the screen
// target so it presents to the window itself) and whose stencil is an 8-bit
// renderbuffer (GL_STENCIL_INDEX8_OES, or a packed depth-stencil buffer
// where that is refused). Tests and screenshots read the drawable.
//
// Ownership: the framebuffer and renderbuffer belong to the context given at
// construction; the destructor frees them with it (or a context of its share
// group) current. Threads: main thread, with that context current for
// resize() and bind().
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/gl/Context.h"
#include "platform/gl/Drawable.h"

namespace ui {

class ScreenTarget {
public:
    explicit ScreenTarget(gl::Context* context);
    ~ScreenTarget();
    ScreenTarget(const ScreenTarget&) = delete;
    ScreenTarget& operator=(const ScreenTarget&) = delete;

    // Makes or resizes the storage; leaves the framebuffer bound. False,
    // logged once, when no complete framebuffer of that size can be had.
    bool resize(int width, int height);
    // Binds the framebuffer.
    void bind() const;

    gl::Drawable* drawable() const { return drawable_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Stencil bits of the framebuffer (0 when it has none).
    int stencilBits() const { return stencilBits_; }

private:
    core::Ref<gl::Context> context_;
    core::Ref<gl::Drawable> drawable_;
    uint32_t framebuffer_ = 0;
    uint32_t stencil_ = 0;
    int width_ = 0, height_ = 0;
    int stencilBits_ = 0;
    bool reported_ = false;
};

}  // namespace ui
