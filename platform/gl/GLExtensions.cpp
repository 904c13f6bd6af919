// Definitions of the ES 1.1 extension entry points that GL.h declares. Each
// forwards to the implementation's function, looked up once through
// eglGetProcAddress (thread-safe static initialisation); the dispatch stubs it
// returns follow whichever context is current on the calling thread.
#include <EGL/egl.h>

#include "platform/core/Log.h"
#include "platform/gl/GL.h"

namespace {

// Fn cannot be deduced from the argument, so each caller names it. The cast checks nothing; what
// keeps a signature right is the prototype from GL.h: the forwarding functions have C linkage,
// which allows no overloads, so a definition with other parameter types does not compile.
template <class Fn>
Fn resolve(const char* name) {
    // By EGL's rules a non-null pointer does not prove that the current context supports the
    // extension, so code that depends on one still has to check the extension string.
    auto fn = reinterpret_cast<Fn>(eglGetProcAddress(name));
    // Runs inside the initialiser of the caller's static, so a null result is kept like any other
    // and the lookup is not tried again.
    if (!fn) core::log("GL entry point %s is missing; calls to it do nothing", name);
    return fn;
}

}  // namespace

// GL_FORWARD(return type, name, (parameters), (arguments), value when missing)
#define GL_FORWARD(Ret, name, params, args, fallback) \
    extern "C" GL_API Ret GL_APIENTRY name params {   \
        using Fn = Ret(GL_APIENTRY*) params;          \
        static const Fn fn = resolve<Fn>(#name);      \
        if (!fn) return fallback;                     \
        return fn args;                               \
    }

// The form for functions without a result. When the entry point is missing, out-parameters stay as
// the caller left them: after glGenFramebuffersOES the ids are unchanged, so start them at 0.
// #name doubles as the lookup string and must be spelled exactly as GL has it. The parentheses
// around params and args keep their commas inside one macro argument; (target) for
// glGenerateMipmapOES ends up as fn(target).
#define GL_FORWARD_VOID(name, params, args)          \
    extern "C" GL_API void GL_APIENTRY name params { \
        using Fn = void(GL_APIENTRY*) params;        \
        static const Fn fn = resolve<Fn>(#name);     \
        if (fn) fn args;                             \
    }

// GL_OES_framebuffer_object
GL_FORWARD(GLboolean, glIsRenderbufferOES, (GLuint renderbuffer), (renderbuffer), GL_FALSE)
GL_FORWARD_VOID(glBindRenderbufferOES, (GLenum target, GLuint renderbuffer), (target, renderbuffer))
GL_FORWARD_VOID(glDeleteRenderbuffersOES, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))
GL_FORWARD_VOID(glGenRenderbuffersOES, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))
GL_FORWARD_VOID(glRenderbufferStorageOES,
                (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),
                (target, internalformat, width, height))
GL_FORWARD_VOID(glGetRenderbufferParameterivOES, (GLenum target, GLenum pname, GLint* params),
                (target, pname, params))
GL_FORWARD(GLboolean, glIsFramebufferOES, (GLuint framebuffer), (framebuffer), GL_FALSE)
GL_FORWARD_VOID(glBindFramebufferOES, (GLenum target, GLuint framebuffer), (target, framebuffer))
GL_FORWARD_VOID(glDeleteFramebuffersOES, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))
GL_FORWARD_VOID(glGenFramebuffersOES, (GLsizei n, GLuint* framebuffers), (n, framebuffers))
GL_FORWARD(GLenum, glCheckFramebufferStatusOES, (GLenum target), (target),
           GLenum(GL_FRAMEBUFFER_UNSUPPORTED_OES))
GL_FORWARD_VOID(glFramebufferRenderbufferOES,
                (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),
                (target, attachment, renderbuffertarget, renderbuffer))
GL_FORWARD_VOID(glFramebufferTexture2DOES,
                (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
                (target, attachment, textarget, texture, level))
GL_FORWARD_VOID(glGetFramebufferAttachmentParameterivOES,
                (GLenum target, GLenum attachment, GLenum pname, GLint* params),
                (target, attachment, pname, params))
GL_FORWARD_VOID(glGenerateMipmapOES, (GLenum target), (target))

// GL_EXT_discard_framebuffer
GL_FORWARD_VOID(glDiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments),
                (target, numAttachments, attachments))

// GL_OES_mapbuffer
GL_FORWARD(void*, glMapBufferOES, (GLenum target, GLenum access), (target, access), nullptr)
GL_FORWARD(GLboolean, glUnmapBufferOES, (GLenum target), (target), GL_FALSE)
GL_FORWARD_VOID(glGetBufferPointervOES, (GLenum target, GLenum pname, void** params), (target, pname, params))
