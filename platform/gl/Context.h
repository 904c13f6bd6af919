#pragma once
// An OpenGL ES 1.1 rendering context on the open display (Display.h).
//
//   core::Ref<gl::Context> ctx = gl::Context::contextWithAPI(gl::API::ES1);
//   gl::Context::setCurrentContext(ctx);           // this thread only
//   core::Ref<gl::Context> loader = ctx->makeSharedContext();
//   // on the loader thread: gl::Context::setCurrentContext(loader);
//
// Contexts in one share group see each other's textures and buffers. A
// context is current on at most one thread at a time; the thread's current
// context is retained until another is made current (or null is), or the
// thread ends.
//
// Colour storage: a framebuffer's colour target is a drawable's texture
// (renderbufferStorage), and presentRenderbuffer shows that drawable.
//
// Threads: creation and the share group are any-thread; setCurrentContext
// acts on the calling thread; the GL calls of a context happen on the thread
// where it is current.
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gl/GL.h"

namespace gl {

class Drawable;

enum class API { ES1 = 1 };

// The identity of a set of contexts that share GL objects.
class ShareGroup : public core::Object {
public:
    static core::Ref<ShareGroup> create() { return core::Ref<ShareGroup>(new ShareGroup); }

protected:
    ShareGroup() = default;

private:
    friend class Context;
    // The EGL contexts of the group; one of them is the share context of the
    // next member. Creation and destruction of members hold the mutex.
    std::mutex mutex_;
    std::vector<void*> members_;
};

class Context : public core::Object {
public:
    // A new context in a share group of its own; null when none can be made.
    static core::Ref<Context> contextWithAPI(API api);
    // A new context in `sharegroup`; null when none can be made.
    static core::Ref<Context> contextWithAPI(API api, ShareGroup* sharegroup);

    bool initWithAPI(API api);
    bool initWithAPI(API api, ShareGroup* sharegroup);

    API api() const { return api_; }
    ShareGroup* sharegroup() const { return sharegroup_.get(); }
    // A new context in this context's share group (for a loader thread).
    core::Ref<Context> makeSharedContext() const;
    bool sharesWith(const Context* other) const { return other && other->sharegroup_ == sharegroup_; }

    // Makes `context` current on the calling thread (null clears it).
    // Returns false, keeping the previous one, when EGL refuses.
    static bool setCurrentContext(Context* context);
    static Context* currentContext();

    // Gives the framebuffer bound in this context, which must be current,
    // the drawable's texture as its colour target, made or resized to the
    // drawable's pixel size. `target` must be GL_RENDERBUFFER_OES. Returns
    // false (nothing attached) for another target, a null drawable, an empty
    // size, or when GL cannot make the texture.
    bool renderbufferStorage(GLenum target, Drawable* drawable);
    // Presents the drawable last given storage through this context.
    // Returns false when there is none any more.
    bool presentRenderbuffer(GLenum target);

    std::string description() const override;

protected:
    Context() = default;
    ~Context() override;

private:
    friend class Drawable;

    API api_ = API::ES1;
    core::Ref<ShareGroup> sharegroup_;
    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface: a 1 × 1 pbuffer without surfaceless support
    core::Weak<Drawable> drawable_;
};

// Makes `context` current for the lifetime of the guard, unless the calling
// thread's current context already serves (the same context, or with
// ShareGroup one of its share group: enough for textures and buffers, not for
// framebuffer objects), then restores the previous one. Used to free GL
// objects whose context may not be current.
class ContextScope {
public:
    enum class Needs { SameContext, ShareGroup };
    explicit ContextScope(Context* context, Needs needs = Needs::SameContext);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    // False when `context` could not be made current; then no GL call may be made.
    bool active() const { return active_; }

private:
    core::Ref<Context> previous_;
    bool switched_ = false;
    bool active_ = false;
};

// A ContextScope satisfied by any context of the share group: for freeing
// textures and buffers.
class ShareGroupScope : public ContextScope {
public:
    explicit ShareGroupScope(Context* context) : ContextScope(context, Needs::ShareGroup) {}
};

}  // namespace gl
