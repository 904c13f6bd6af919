/*
 * Reads OpenGL ES limits and extensions once, answers capability queries from them, and keeps a
 * weak reference to the resource bundle. Capability getters go through withGLFacts, which tries
 * the load first, so an object made before a context existed fills itself in at a later query.
 * Until then they report 0 or false.
 */
#include "engine/director/CCConfiguration.h"

#include "platform/core/Exception.h"
#include "platform/core/SharedInstance.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

namespace {

core::SharedInstance<CCConfiguration> gSharedConfiguration;  // never purged: lives until the process ends
// The extensions string read with the GL facts.
std::string gExtensions;

}  // namespace

CCConfiguration* CCConfiguration::sharedConfiguration() {
    return gSharedConfiguration.get([] {
        return core::makeInitialised(new CCConfiguration, [](CCConfiguration& c) { return c.init(); });
    });
}

bool CCConfiguration::init() {
    CORE_ASSERT(!gSharedConfiguration.peek(), "Attempted to allocate a second instance of a singleton.");
    loadingBundle_ = core::Weak<core::Bundle>(core::Bundle::mainBundle());
    // The result is ignored: with no context current the load simply happens at a later query.
    loadGLFacts();
    return true;
}

CCConfiguration::~CCConfiguration() {
    gSharedConfiguration.forget(this);
}

bool CCConfiguration::loadGLFacts() {
    if (glLoaded_.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(glMutex_);
    // Checked again under the lock, because another thread may have finished the load while this
    // one waited.
    if (glLoaded_.load(std::memory_order_relaxed)) return true;
    // glLoaded_ stays false here, so the next query tries again.
    if (!gl::Context::currentContext()) return false;

    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    // glGetString can return null, and a std::string must not be built from a null pointer.
    gExtensions = extensions ? reinterpret_cast<const char*>(extensions) : "";
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    maxTextureSize_ = value;
    // Reset so that a failed glGetIntegerv, which leaves the variable alone, yields 0 and not the
    // previous limit.
    value = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &value);
    maxModelviewStackDepth_ = value;
    // Set before the extension checks below, since each of them calls loadGLFacts again. With the
    // flag set that call returns at once; otherwise it would lock glMutex_ a second time on the
    // same thread.
    glLoaded_.store(true, std::memory_order_release);

    supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    supportsNPOT_ = checkForGLExtension("GL_APPLE_texture_2D_limited_npot");
    supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA8888");
    supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");
    return true;
}

bool CCConfiguration::checkForGLExtension(const std::string& name) {
    if (name.empty() || !loadGLFacts()) return false;
    size_t start = 0;
    // Whole pieces are compared, so "GL_EXT" does not match "GL_EXT_discard_framebuffer". The last
    // piece ends at the string's size, which puts start past it and ends the loop.
    while (start <= gExtensions.size()) {
        size_t end = gExtensions.find(' ', start);
        if (end == std::string::npos) end = gExtensions.size();
        if (gExtensions.compare(start, end - start, name) == 0) return true;
        start = end + 1;
    }
    return false;
}

CCConfiguration& CCConfiguration::withGLFacts() {
    loadGLFacts();
    return *this;
}

int CCConfiguration::maxTextureSize() {
    // An override is returned without touching GL, so it works with no context.
    return maxTextureSizeOverride_ ? maxTextureSizeOverride_ : withGLFacts().maxTextureSize_;
}

int CCConfiguration::maxModelviewStackDepth() {
    return withGLFacts().maxModelviewStackDepth_;
}

bool CCConfiguration::supportsPVRTC() {
    return withGLFacts().supportsPVRTC_;
}

bool CCConfiguration::supportsNPOT() {
    return withGLFacts().supportsNPOT_;
}

bool CCConfiguration::supportsBGRA8888() {
    return withGLFacts().supportsBGRA8888_;
}

bool CCConfiguration::supportsDiscardFramebuffer() {
    return withGLFacts().supportsDiscardFramebuffer_;
}

core::Ref<core::Bundle> CCConfiguration::loadingBundle() const {
    core::Ref<core::Bundle> bundle = loadingBundle_.lock();
    return bundle ? bundle : core::Ref<core::Bundle>(core::Bundle::mainBundle());
}

void CCConfiguration::setLoadingBundle(core::Bundle* bundle) {
    loadingBundle_ = core::Weak<core::Bundle>(bundle);
}

void CCConfiguration::setMaxTextureSize(int size) {
    // Zero or a negative size removes the override and brings the device's own limit back.
    maxTextureSizeOverride_ = size > 0 ? size : 0;
}
