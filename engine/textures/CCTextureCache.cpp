#include "engine/textures/CCTextureCache.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>
#include <vector>

#include "engine/support/CCFileUtils.h"
#include "engine/support/PVRTC.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"

namespace {

constexpr const char* kNilPath = "TextureCache: fileimage MUST not be nill";

core::SharedInstance<CCTextureCache> gShared;
// The loader threads' context and the context whose share group it joins.
std::mutex gContextMutex;
core::Ref<gl::Context> gAuxContext;
core::Weak<gl::Context> gMainContext;
std::atomic<bool> gFailContexts{false};

// Running loader threads.
std::mutex gLoadersMutex;
std::condition_variable gLoadersDone;
int gLoaders = 0;

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

// --- CCAsyncObject -------------------------------------------------------------------

core::Ref<core::Object> CCAsyncObject::target() const {
    std::lock_guard<std::mutex> g(mutex_);
    return target_;
}
void CCAsyncObject::setTarget(core::Object* target) {
    std::lock_guard<std::mutex> g(mutex_);
    target_ = core::Ref<core::Object>(target);
}
std::string CCAsyncObject::data() const {
    std::lock_guard<std::mutex> g(mutex_);
    return data_;
}
void CCAsyncObject::setData(const std::string& data) {
    std::lock_guard<std::mutex> g(mutex_);
    data_ = data;
}

// --- The singleton -------------------------------------------------------------------

CCTextureCache* CCTextureCache::sharedTextureCache() {
    return gShared.get(
        [] { return core::makeInitialised(new CCTextureCache, [](CCTextureCache& c) { return c.init(); }); });
}

void CCTextureCache::purgeSharedTextureCache() {
    gShared.purge();
}

void CCTextureCache::setMainContext(gl::Context* context) {
    std::lock_guard<std::mutex> g(gContextMutex);
    gMainContext = core::Weak<gl::Context>(context);
}

void CCTextureCache::waitForLoaderThreads() {
    std::unique_lock<std::mutex> g(gLoadersMutex);
    gLoadersDone.wait(g, [] { return gLoaders == 0; });
}

void CCTextureCache::failLoaderContextsForTesting(bool fail) {
    gFailContexts = fail;
}

bool CCTextureCache::init() {
    return true;
}

CCTextureCache::~CCTextureCache() {
    // The auxiliary context lives as long as the cache that made it.
    std::lock_guard<std::mutex> g(gContextMutex);
    gAuxContext.reset();
}

core::Ref<CCTexture2D> CCTextureCache::lookup(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

core::Ref<CCTexture2D> CCTextureCache::textureForKey(const std::string& key) const {
    return lookup(key);
}

size_t CCTextureCache::count() const {
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    return textures_.size();
}

// --- Adding --------------------------------------------------------------------------

core::Ref<CCTexture2D> CCTextureCache::addImage(const std::string& path) {
    CORE_ASSERT(!path.empty(), kNilPath);
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    if (core::Ref<CCTexture2D> hit = lookup(path)) return hit;
    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(path);
    const std::string lower = lowercase(path);
    if (endsWith(lower, ".pvr")) return addPVRTCImage(fullPath);
    // PNG and JPEG alike: decoded straight to pixels (a JPEG needs no
    // re-encoding to come out opaque and 8 bits per component).
    core::Ref<gfx::Image> image = gfx::Image::imageWithContentsOfFile(fullPath);
    core::Ref<CCTexture2D> texture = CCTexture2D::textureWithImage(image.get());
    if (texture) textures_[path] = texture;
    return texture;
}

core::Ref<CCTexture2D> CCTextureCache::addPVRTCImage(const std::string& path) {
    CORE_ASSERT(!path.empty(), kNilPath);
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    if (core::Ref<CCTexture2D> hit = lookup(path)) return hit;
    core::Ref<CCTexture2D> texture = CCTexture2D::textureWithPVRTCFile(path);
    if (texture) textures_[path] = texture;
    return texture;
}

core::Ref<CCTexture2D> CCTextureCache::addPVRTCImage(const std::string& path, int bpp, bool hasAlpha,
                                                     int width) {
    CORE_ASSERT(!path.empty(), kNilPath);
    CORE_ASSERT(bpp == 2 || bpp == 4, "TextureCache: bpp must be either 2 or 4");
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    if (core::Ref<CCTexture2D> hit = lookup(path)) return hit;
    if (width <= 0) return nullptr;
    std::optional<std::string> data =
        core::readFile(CCFileUtils::fullPathFromRelativePath(path), kMaxPVRFileBytes);
    if (!data) return nullptr;
    // The file must hold the whole level.
    if (data->size() < pvrtcLevelSize(uint32_t(width), uint32_t(width), uint32_t(bpp))) {
        core::log("TextureCache: %s is too short for a %ix%i PVRTC image", path.c_str(), width, width);
        return nullptr;
    }
    core::Ref<CCTexture2D> texture = CCTexture2D::textureWithPVRTCData(data->data(), 0, bpp, hasAlpha, width);
    if (texture) textures_[path] = texture;
    return texture;
}

core::Ref<CCTexture2D> CCTextureCache::addCGImage(const gfx::Image* image, const std::string& key) {
    CORE_ASSERT(image != nullptr, "TextureCache: image MUST not be nill");
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    if (!key.empty())
        if (core::Ref<CCTexture2D> hit = lookup(key)) return hit;
    core::Ref<CCTexture2D> texture = CCTexture2D::textureWithImage(image);
    if (texture && !key.empty()) textures_[key] = texture;
    return texture;
}

// --- Asynchronous loading --------------------------------------------------------------

void CCTextureCache::addImageAsync(const std::string& path, core::Object* target,
                                   core::SenderSelector selector) {
    CORE_ASSERT(!path.empty(), kNilPath);
    if (core::Ref<CCTexture2D> hit = lookup(path)) {
        core::Ref<core::Object> keep(target);
        if (target) selector(target, hit.get());
        return;
    }
    {
        // The share group to join: the configured main context, else the
        // caller's current one.
        std::lock_guard<std::mutex> g(gContextMutex);
        if (!gMainContext.lock() && gl::Context::currentContext())
            gMainContext = core::Weak<gl::Context>(gl::Context::currentContext());
    }
    core::Ref<CCAsyncObject> async = CCAsyncObject::asyncObject();
    async->setSelector(selector);
    async->setTarget(target);
    async->setData(path);
    {
        std::lock_guard<std::mutex> g(gLoadersMutex);
        ++gLoaders;
    }
    auto self = core::keepAlive(this);  // the thread keeps the cache alive
    std::thread([self = std::move(self), async = std::move(async)]() mutable {
        addImageWithAsyncObject(std::move(self), std::move(async));
        std::lock_guard<std::mutex> g(gLoadersMutex);
        if (--gLoaders == 0) gLoadersDone.notify_all();
    }).detach();
}

void CCTextureCache::addImageWithAsyncObject(core::Ref<CCTextureCache> self, core::Ref<CCAsyncObject> async) {
    core::AutoreleasePool pool;
    core::Ref<CCTexture2D> texture;
    {
        std::lock_guard<std::mutex> contextGuard(self->contextLock_);
        bool current = false;
        {
            std::lock_guard<std::mutex> g(gContextMutex);
            if (!gAuxContext) {
                if (core::Ref<gl::Context> main = gMainContext.lock())
                    gAuxContext = main->makeSharedContext();
                else
                    gAuxContext = gl::Context::contextWithAPI(gl::API::ES1);
            }
            current = !gFailContexts && gAuxContext && gl::Context::setCurrentContext(gAuxContext.get());
        }
        if (current) {
            texture = self->addImage(async->data());
            glFinish();  // the upload is complete before the main context uses it
            gl::Context::setCurrentContext(nullptr);
        } else {
            core::log("TextureCache: no GL context for loading %s", async->data().c_str());
        }
    }
    // The call-back, with the texture or null, on the main thread, which
    // also releases the request, the texture and the cache (GL objects and
    // the target are thus freed there, never here).
    core::RunLoop* main = core::RunLoop::mainOrNull();
    if (!main) {
        core::log("TextureCache: no main run loop for the call-back of %s", async->data().c_str());
        return;
    }
    main->post([self = std::move(self), async = std::move(async), texture = std::move(texture)] {
        if (core::Ref<core::Object> target = async->target()) async->selector()(target.get(), texture.get());
    });
}

// --- Removing -------------------------------------------------------------------------------

void CCTextureCache::removeAllTextures() {
    std::map<std::string, core::Ref<CCTexture2D>> gone;
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    gone.swap(textures_);
}

void CCTextureCache::removeUnusedTextures() {
    std::vector<core::Ref<CCTexture2D>> gone;  // released after the lock
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->retainCount() == 1) {
            gone.push_back(std::move(it->second));
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (!texture) return;
    core::Ref<CCTexture2D> keep(texture);
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second.get() == texture ? textures_.erase(it) : std::next(it);
}

void CCTextureCache::removeTextureForKey(const std::string& key) {
    if (key.empty()) return;
    core::Ref<CCTexture2D> gone;
    std::lock_guard<std::recursive_mutex> g(dictLock_);
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    gone = std::move(it->second);
    textures_.erase(it);
}

std::string CCTextureCache::description() const {
    return core::describe(this, "num of textures =  %i", int(count()));
}
