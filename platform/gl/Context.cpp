/*
 * Creates EGL contexts in share groups, records which one each thread has current, and ties a
 * context to the drawable that gives it colour storage. Both factories end in the two-argument
 * initWithAPI, which takes the display and config from detail::backend(). setCurrentContext
 * changes EGL's state and the thread-local slot together, and renderbufferStorage and ContextScope
 * decide from that slot, so a context made current by a direct EGL call would go unseen here.
 * presentRenderbuffer has something to show only after renderbufferStorage has succeeded.
 */
#include "platform/gl/Context.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gl/Backend.h"
#include "platform/gl/Drawable.h"

namespace gl {
namespace {

// The calling thread's current context. At thread exit the context is
// released from EGL before the slot gives up its reference.
struct CurrentSlot {
    core::Ref<Context> context;
    ~CurrentSlot() {
        if (context) {
            if (const detail::Backend* b = detail::backend())
                eglMakeCurrent(b->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            // This may drop the last reference and run ~Context. EGL defers destroying a context
            // that is still current, hence the release first.
            context = nullptr;
        }
    }
};

thread_local CurrentSlot tCurrent;

}  // namespace

core::Ref<Context> Context::contextWithAPI(API api) {
    return core::makeInitialised(new Context, [&](Context& context) { return context.initWithAPI(api); });
}

core::Ref<Context> Context::contextWithAPI(API api, ShareGroup* sharegroup) {
    return core::makeInitialised(new Context,
                                 [&](Context& context) { return context.initWithAPI(api, sharegroup); });
}

bool Context::initWithAPI(API api) {
    return initWithAPI(api, nullptr);
}

bool Context::initWithAPI(API api, ShareGroup* sharegroup) {
    const detail::Backend* b = detail::backend();
    if (!b) return false;
    core::Ref<ShareGroup> group = sharegroup ? core::Ref<ShareGroup>(sharegroup) : ShareGroup::create();
    // The bound API is per-thread state in EGL, and creation may happen on any thread, so it is
    // bound on each call.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, static_cast<EGLint>(api), EGL_NONE};
    EGLContext context = EGL_NO_CONTEXT;
    {
        // Held from choosing the share context until the new one is listed. Otherwise ~Context
        // could destroy the chosen one in between, or two first members could both find the list
        // empty and end up sharing nothing.
        std::lock_guard<std::mutex> lock(group->mutex_);
        EGLContext share = group->members_.empty() ? EGL_NO_CONTEXT : group->members_.front();
        context = eglCreateContext(b->display, b->config, share, attributes);
        if (context != EGL_NO_CONTEXT) group->members_.push_back(context);
    }
    if (context == EGL_NO_CONTEXT) {
        core::log("gl: cannot create an OpenGL ES %d context (EGL error 0x%04X)", static_cast<int>(api),
                  eglGetError());
        return false;
    }
    api_ = api;
    // Set together with context_ and before the surface is tried, because the destructor locks
    // this group's mutex whenever context_ is set.
    sharegroup_ = group;
    context_ = context;
    if (!b->surfaceless) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface_ = eglCreatePbufferSurface(b->display, b->config, size);
        if (surface_ == EGL_NO_SURFACE) {
            core::log("gl: cannot create a surface for a context (EGL error 0x%04X)", eglGetError());
            return false;  // the destructor frees the context
        }
    }
    return true;
}

Context::~Context() {
    const detail::Backend* b = detail::backend();
    if (!b) return;
    if (context_) {
        std::lock_guard<std::mutex> lock(sharegroup_->mutex_);
        auto& members = sharegroup_->members_;
        // Unlisted under the same lock that covers the destruction, so initWithAPI never picks a
        // destroyed context to share with.
        members.erase(std::remove(members.begin(), members.end(), context_), members.end());
        eglDestroyContext(b->display, context_);
    }
    if (surface_) eglDestroySurface(b->display, surface_);
}

core::Ref<Context> Context::makeSharedContext() const {
    return contextWithAPI(api_, sharegroup_.get());
}

bool Context::setCurrentContext(Context* context) {
    if (context == tCurrent.context.get()) return true;
    const detail::Backend* b = detail::backend();
    if (!b) return false;
    EGLBoolean ok = context
                        ? eglMakeCurrent(b->display, context->surface_, context->surface_, context->context_)
                        : eglMakeCurrent(b->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!ok) {
        core::log("gl: cannot make %s current (EGL error 0x%04X)",
                  context ? context->description().c_str() : "no context", eglGetError());
        return false;
    }
    // Reached only once EGL has switched, so a refusal keeps the old context in the slot, and a
    // previous context freed here is no longer current.
    tCurrent.context = core::Ref<Context>(context);
    return true;
}

Context* Context::currentContext() {
    return tCurrent.context.get();
}

bool Context::renderbufferStorage(GLenum target, Drawable* drawable) {
    if (target != GL_RENDERBUFFER_OES) {
        core::log("gl: colour storage from a drawable needs GL_RENDERBUFFER_OES, not 0x%04X", target);
        return false;
    }
    if (!drawable) {
        core::log("gl: colour storage from a null drawable");
        return false;
    }
    if (currentContext() != this) {
        core::log("gl: colour storage from a drawable needs the context to be current");
        return false;
    }
    if (!drawable->allocateStorage(this)) return false;
    // Recorded only on success, so a failed call leaves the earlier drawable as the one to
    // present.
    drawable_ = core::Weak<Drawable>(drawable);
    return true;
}

bool Context::presentRenderbuffer(GLenum target) {
    if (target != GL_RENDERBUFFER_OES) return false;
    core::Ref<Drawable> drawable = drawable_.lock();
    return drawable && drawable->present();
}

std::string Context::description() const {
    return core::describe(this, "API = ES%d", static_cast<int>(api_));
}

ContextScope::ContextScope(Context* context, Needs needs) {
    if (!context) return;
    Context* current = Context::currentContext();
    if (current == context || (needs == Needs::ShareGroup && current && current->sharesWith(context))) {
        active_ = true;
        return;
    }
    // Keeps the previous context alive, since the switch drops the slot's reference to it.
    previous_ = core::Ref<Context>(current);
    switched_ = active_ = Context::setCurrentContext(context);
}

ContextScope::~ContextScope() {
    // A null previous_ clears the current context, which is how the thread stood before the scope.
    if (switched_) Context::setCurrentContext(previous_.get());
}

}  // namespace gl
