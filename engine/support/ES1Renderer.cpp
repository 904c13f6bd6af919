/*
 * Sets up and tears down the GL objects the engine draws into, in two stages. Initialisation
 * creates the context and an empty framebuffer name; the framebuffer becomes drawable only once
 * resizeFromLayer() has given it a colour target and, if a depth format was chosen, a depth buffer
 * of the same size. Initialisation must therefore come first, since resizing uses both the context
 * and the framebuffer name.
 */
#include "engine/support/ES1Renderer.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

core::Ref<ES1Renderer> ES1Renderer::rendererWithDepthFormat(GLenum depthFormat) {
    return core::makeInitialised(
        new ES1Renderer, [&](ES1Renderer& renderer) { return renderer.initWithDepthFormat(depthFormat); });
}

bool ES1Renderer::initWithDepthFormat(GLenum depthFormat) {
    context_ = gl::Context::contextWithAPI(gl::API::ES1);
    // Failing here can leave context_ set with no framebuffer made, which is why the destructor
    // tests each name before deleting it.
    if (!context_ || !gl::Context::setCurrentContext(context_.get())) return false;

    glGenFramebuffersOES(1, &defaultFramebuffer_);
    CORE_ASSERT(defaultFramebuffer_ != 0, "Can't create default frame buffer");
    // The colour target comes from the drawable (resizeFromLayer).
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);

    // Only recorded for now: depth storage needs a size, and that is first known in
    // resizeFromLayer().
    depthFormat_ = depthFormat;

    // An error is logged but does not fail the initialiser.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        core::log("OpenGL error 0x%04X in %s", error, "-[ES1Renderer initWithDepthFormat:]");
    return true;
}

bool ES1Renderer::resizeFromLayer(gl::Drawable* layer) {
    // The attachment calls and the status check below act on whichever framebuffer is bound, so
    // ours is bound first.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    bool stored = context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer);
    if (stored) {
        colorRenderbuffer_ = layer->texture();
        backingWidth_ = layer->storageWidth();
        backingHeight_ = layer->storageHeight();
    } else {
        // A drawable with an area must be able to give storage; an empty
        // one leaves the framebuffer without a colour target.
        CORE_ASSERT(!layer || layer->pixelWidth() == 0 || layer->pixelHeight() == 0,
                    "Can't create default render buffer");
        // Texture name 0 detaches the previous colour target, so the check at the end reports an
        // incomplete framebuffer and the caller gets false.
        glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
        colorRenderbuffer_ = 0;
        backingWidth_ = backingHeight_ = 0;
    }

    if (depthFormat_) {
        if (!depthBuffer_) glGenRenderbuffersOES(1, &depthBuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthBuffer_);
        // Respecifying the storage discards the old depth contents. The size must follow the
        // colour target's, as ES 1.1 framebuffers need attachments of equal dimensions.
        glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depthFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                     depthBuffer_);
    }
    return glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
}

gfx::Size ES1Renderer::backingSize() const {
    return {static_cast<float>(backingWidth_), static_cast<float>(backingHeight_)};
}

ES1Renderer::~ES1Renderer() {
    if (!context_) return;
    {
        // The names belong to this context, whichever is current now.
        gl::ContextScope scope(context_.get());
        // Without the context current, the deletes would hit another context's objects of the same
        // names, so they are skipped.
        if (scope.active()) {
            if (defaultFramebuffer_) glDeleteFramebuffersOES(1, &defaultFramebuffer_);
            if (depthBuffer_) glDeleteRenderbuffersOES(1, &depthBuffer_);
        }
        defaultFramebuffer_ = depthBuffer_ = 0;
        colorRenderbuffer_ = 0;  // the drawable's texture: the drawable frees it
    }
    // Tested after the scope has ended; another renderer's current context is left alone.
    if (gl::Context::currentContext() == context_.get()) gl::Context::setCurrentContext(nullptr);
}

std::string ES1Renderer::description() const {
    return core::describe(this, "size = %ix%i", backingWidth_, backingHeight_);
}
