// Sections: CCAsyncObject · the singleton · adding · asynchronous loading · removing

#include "engine/textures/CCTextureCache.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <list>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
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

core::SharedInstance<CCTextureCache> gSharedTextureCache;
std::atomic<bool> gFailContexts{false};

// A queued request: loads on the loader thread that runs it and returns the
// call-back to deliver on the main thread (empty when there is none).
using LoadRequest = std::function<core::RunLoop::Task()>;

// What every cache's loader threads share: the queue of requests, the
// threads working on it, the count of requests not yet finished, the
// process's exit, and the context whose share group loader contexts join.
// Made on first use and never destroyed: loader threads may still use it
// while the process exits.
struct Loaders {
    std::mutex mutex;
    std::condition_variable idle;   // notified when `running` or `threads` drops to 0
    std::deque<LoadRequest> queue;  // requests no loader has taken yet
    int running = 0;                // requests queued or being loaded
    int threads = 0;                // loader threads in their loop
    int maxThreads = 0;             // set by the first request
    // The loader threads' handles. A thread moves its own from `inLoop` to
    // `leaving` as it leaves its loop (with `threads`), but it has not ended
    // then: its thread-local objects, the GL driver's per-thread state and
    // its allocator cache are torn down afterwards. Only a join tells that
    // it has ended, so the next thread start joins the leaving ones, and so
    // does the exit, before the process's libraries are unloaded.
    std::list<std::thread> inLoop;
    std::list<std::thread> leaving;
    bool exiting = false;  // set at exit: requests not yet started are dropped
    bool exitHookInstalled = false;
    core::Weak<gl::Context> mainContext;
    // The loader context of a destroyed cache, kept for the next cache whose
    // main context shares with it: making a GL context costs more than many
    // loads. Given and dropped on the main thread.
    core::Ref<gl::Context> spareContext;
};
Loaders& loaders() {
    static auto* state = new Loaders;
    return *state;
}

thread_local bool tOnLoaderThread = false;

// At process exit, before the statics that loaders use (the main bundle, the
// main run loop) are destroyed: stop starting requests, wait for the ones in
// progress and join every loader thread. Waiting for the requests alone let
// a loader's thread exit (the GL driver's per-thread state, the allocator's
// thread cache) run beside the unloading of the driver's libraries, which
// freed some memory twice. Installed by the first asynchronous request, so it
// runs before the destruction of everything made earlier. (A loader thread
// that ends the process does not wait for itself.)
void stopLoadersAtExit() {
    Loaders& l = loaders();
    std::list<std::thread> ended;
    {
        std::unique_lock<std::mutex> g(l.mutex);
        l.exiting = true;
        if (tOnLoaderThread) return;
        l.idle.wait(g, [&] { return l.threads == 0; });
        ended.swap(l.leaving);
    }
    for (std::thread& t : ended) t.join();
}

// In a child made by fork() only the forking thread exists: no loader runs,
// and the state's lock may have been held by a thread left behind.
void resetLoadersInForkChild() {
    Loaders& l = loaders();
    new (&l.mutex) std::mutex;
    new (&l.idle) std::condition_variable;
    new (&l.queue) std::deque<LoadRequest>;  // the parent's requests are not the child's
    // The parent's threads are not the child's: their handles are left
    // behind, never joined nor destroyed.
    new (&l.inLoop) std::list<std::thread>;
    new (&l.leaving) std::list<std::thread>;
    l.running = 0;
    l.threads = 0;
}

// One loader thread per processor the process may run on: decoding is the
// work that runs side by side (uploads take turns on the loader context).
int loaderThreadsForThisProcess() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The finished requests of one loader thread whose call-backs are not yet
// posted. They reach the main run loop together, with one wake-up: when the
// queue is empty, or once the oldest has waited kCallBackWait (checked after
// each load). Waking the main thread for every texture cost more than
// decoding it when the loader and the main thread share a processor.
class ReadyCallBacks {
public:
    static constexpr std::chrono::milliseconds kCallBackWait{2};

    void add(core::RunLoop::Task callBack) {
        if (requests_++ == 0) first_ = std::chrono::steady_clock::now();
        if (callBack) callBacks_.push_back(std::move(callBack));
    }
    bool due() const { return requests_ > 0 && std::chrono::steady_clock::now() - first_ >= kCallBackWait; }
    // Posts the call-backs in the order of their loads; returns how many
    // requests they finish. Once the main loop has ended (the process
    // exits) they are dropped, and released here.
    int post() {
        if (!callBacks_.empty()) {
            if (core::RunLoop* main = core::RunLoop::mainOrNull()) main->postAll(std::move(callBacks_));
            callBacks_.clear();
        }
        return std::exchange(requests_, 0);
    }

private:
    std::vector<core::RunLoop::Task> callBacks_;
    int requests_ = 0;
    std::chrono::steady_clock::time_point first_;
};

// A loader thread: takes requests from the queue until it is empty, then
// hands its own handle (`self`, in `inLoop`) over to be joined.
void runLoaderThread(std::list<std::thread>::iterator self) {
    tOnLoaderThread = true;
    Loaders& l = loaders();
    ReadyCallBacks ready;
    std::unique_lock<std::mutex> g(l.mutex);
    while (!l.queue.empty()) {
        LoadRequest request = std::move(l.queue.front());
        l.queue.pop_front();
        g.unlock();
        ready.add(request());
        request = nullptr;  // what it held is gone before it counts as finished
        g.lock();
        if (l.queue.empty() || ready.due()) {
            g.unlock();
            const int finished = ready.post();
            g.lock();
            l.running -= finished;
            if (l.running == 0) l.idle.notify_all();
        }
    }
    // Under the lock: a request queued from now on starts a thread.
    l.leaving.splice(l.leaving.end(), l.inLoop, self);
    if (--l.threads == 0) l.idle.notify_all();
}

// Under the loaders' lock, with a request queued: starts a loader thread and
// counts it, and hands over (in `ended`, to join after the lock) the threads
// that have left their loop. With no thread started: when another loader
// runs, the requests wait for it; with none, the waiting requests are moved
// to `dropped` (released after the lock, without call-backs) and the
// std::system_error is rethrown.
void startLoaderThread(Loaders& l, std::list<std::thread>& ended, std::deque<LoadRequest>& dropped) {
    try {
        auto self = l.inLoop.emplace(l.inLoop.end());
        try {
            *self = std::thread(runLoaderThread, self);  // it waits for the lock
        } catch (...) {
            l.inLoop.erase(self);
            throw;
        }
        ++l.threads;
        ended.swap(l.leaving);  // not on failure: a throw must not destroy a joinable handle
    } catch (const std::system_error&) {
        if (l.threads > 0) return;
        dropped.swap(l.queue);
        l.running -= int(dropped.size());
        if (l.running == 0) l.idle.notify_all();
        throw;
    }
}

bool exiting() {
    std::lock_guard<std::mutex> g(loaders().mutex);
    return loaders().exiting;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isPVRPath(const std::string& path) {
    return endsWith(lowercase(path), ".pvr");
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
    return gSharedTextureCache.get(
        [] { return core::makeInitialised(new CCTextureCache, [](CCTextureCache& c) { return c.init(); }); });
}

void CCTextureCache::purgeSharedTextureCache() {
    gSharedTextureCache.purge();
}

void CCTextureCache::setMainContext(gl::Context* context) {
    core::Ref<gl::Context> dropped;  // released after the lock
    std::lock_guard<std::mutex> g(loaders().mutex);
    loaders().mainContext = core::Weak<gl::Context>(context);
    if (loaders().spareContext && !loaders().spareContext->sharesWith(context))
        dropped = std::move(loaders().spareContext);
}

void CCTextureCache::waitForLoaderThreads() {
    Loaders& l = loaders();
    std::unique_lock<std::mutex> g(l.mutex);
    l.idle.wait(g, [&] { return l.running == 0; });
}

void CCTextureCache::failLoaderContextsForTesting(bool fail) {
    gFailContexts = fail;
}

bool CCTextureCache::init() {
    return true;
}

// The last release of a cache that loaded in the background happens on the
// main thread; no loader of this cache runs any more, so its loader context
// is current nowhere and becomes the spare for the next cache.
CCTextureCache::~CCTextureCache() {
    if (!loaderContext_) return;
    std::lock_guard<std::mutex> g(loaders().mutex);
    if (!loaders().spareContext) loaders().spareContext = std::move(loaderContext_);
}

core::Ref<CCTexture2D> CCTextureCache::lookup(const std::string& key) const {
    std::lock_guard<std::mutex> g(dictLock_);
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

core::Ref<CCTexture2D> CCTextureCache::store(const std::string& key, core::Ref<CCTexture2D> made) {
    if (!made || key.empty()) return made;
    std::lock_guard<std::mutex> g(dictLock_);
    // The first one stored wins; `made` is released after the lock.
    return textures_.try_emplace(key, made).first->second;
}

core::Ref<CCTexture2D> CCTextureCache::textureForKey(const std::string& key) const {
    return lookup(key);
}

size_t CCTextureCache::count() const {
    std::lock_guard<std::mutex> g(dictLock_);
    return textures_.size();
}

// --- Adding --------------------------------------------------------------------------

// Decoding and upload happen outside the table's lock: a miss costs the
// table nothing, and two threads missing one key both decode; the first
// texture stored is the one both return.
core::Ref<CCTexture2D> CCTextureCache::addImage(const std::string& path) {
    CORE_ASSERT(!path.empty(), kNilPath);
    if (core::Ref<CCTexture2D> hit = lookup(path)) return hit;
    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(path);
    if (isPVRPath(path)) return addPVRTCImage(fullPath);
    // PNG and JPEG alike: decoded straight to pixels (a JPEG needs no
    // re-encoding to come out opaque and 8 bits per component).
    core::Ref<gfx::Image> image = gfx::Image::imageWithContentsOfFile(fullPath);
    return addDecodedImage(path, image.get());
}

core::Ref<CCTexture2D> CCTextureCache::addDecodedImage(const std::string& key, const gfx::Image* image) {
    if (!image) return nullptr;
    return store(key, CCTexture2D::textureWithImage(image));
}

core::Ref<CCTexture2D> CCTextureCache::addPVRTCImage(const std::string& path) {
    CORE_ASSERT(!path.empty(), kNilPath);
    if (core::Ref<CCTexture2D> hit = lookup(path)) return hit;
    return store(path, CCTexture2D::textureWithPVRTCFile(path));
}

core::Ref<CCTexture2D> CCTextureCache::addPVRTCImage(const std::string& path, int bpp, bool hasAlpha,
                                                     int width) {
    CORE_ASSERT(!path.empty(), kNilPath);
    CORE_ASSERT(bpp == 2 || bpp == 4, "TextureCache: bpp must be either 2 or 4");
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
    return store(path, CCTexture2D::textureWithPVRTCData(data->data(), 0, bpp, hasAlpha, width));
}

core::Ref<CCTexture2D> CCTextureCache::addCGImage(const gfx::Image* image, const std::string& key) {
    CORE_ASSERT(image != nullptr, "TextureCache: image MUST not be nill");
    if (!key.empty())
        if (core::Ref<CCTexture2D> hit = lookup(key)) return hit;
    return store(key, CCTexture2D::textureWithImage(image));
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
    core::Ref<CCAsyncObject> async = CCAsyncObject::asyncObject();
    async->setSelector(selector);
    async->setTarget(target);
    async->setData(path);
    std::list<std::thread> ended;     // joined after the lock
    std::deque<LoadRequest> dropped;  // released after the lock
    {
        Loaders& l = loaders();
        std::lock_guard<std::mutex> g(l.mutex);
        if (l.exiting) return;
        if (!l.exitHookInstalled) {
            l.exitHookInstalled = std::atexit(stopLoadersAtExit) == 0;
            pthread_atfork(nullptr, nullptr, resetLoadersInForkChild);
        }
        // The share group to join: the configured main context, else the
        // caller's current one.
        if (!l.mainContext.lock() && gl::Context::currentContext())
            l.mainContext = core::Weak<gl::Context>(gl::Context::currentContext());
        if (l.maxThreads == 0) l.maxThreads = loaderThreadsForThisProcess();
        auto self = core::keepAlive(this);  // the request keeps the cache alive
        l.queue.push_back([self = std::move(self), async = std::move(async)]() mutable {
            return addImageWithAsyncObject(std::move(self), std::move(async));
        });
        ++l.running;
        if (l.threads < l.maxThreads) startLoaderThread(l, ended, dropped);  // else a running loader takes it
    }
    for (std::thread& t : ended) t.join();
}

bool CCTextureCache::makeLoaderContextCurrent() {
    if (!loaderContext_) {
        core::Ref<gl::Context> main;
        {
            std::lock_guard<std::mutex> g(loaders().mutex);
            main = loaders().mainContext.lock();
            // A spare of another share group stays where it is: contexts are
            // released on the main thread only.
            if (main && loaders().spareContext && loaders().spareContext->sharesWith(main.get()))
                loaderContext_ = std::move(loaders().spareContext);
        }
        if (!loaderContext_)
            loaderContext_ = main ? main->makeSharedContext() : gl::Context::contextWithAPI(gl::API::ES1);
    }
    return !gFailContexts && loaderContext_ && gl::Context::setCurrentContext(loaderContext_.get());
}

core::Ref<CCTexture2D> CCTextureCache::loadInBackground(const std::string& path) {
    if (core::Ref<CCTexture2D> hit = lookup(path)) return hit;
    // Decoded before taking the loader context, so loaders decode side by side.
    const bool pvr = isPVRPath(path);
    core::Ref<gfx::Image> image;
    if (!pvr) {
        image = gfx::Image::imageWithContentsOfFile(CCFileUtils::fullPathFromRelativePath(path));
        if (!image) return nullptr;
    }
    std::lock_guard<std::mutex> contextGuard(loaderContextLock_);
    if (!makeLoaderContextCurrent()) {
        core::log("TextureCache: no GL context for loading %s", path.c_str());
        return nullptr;
    }
    core::Ref<CCTexture2D> texture = pvr ? addImage(path) : addDecodedImage(path, image.get());
    glFinish();  // the upload is complete before the main context uses it
    gl::Context::setCurrentContext(nullptr);
    return texture;
}

core::RunLoop::Task CCTextureCache::addImageWithAsyncObject(core::Ref<CCTextureCache> self,
                                                            core::Ref<CCAsyncObject> async) {
    core::AutoreleasePool pool;
    const std::string path = async->data();
    if (exiting()) return nullptr;  // nobody is left to call back
    core::Ref<CCTexture2D> texture = self->loadInBackground(path);
    // The call-back, with the texture or null, on the main thread, which
    // also releases the request, the texture and the cache (GL objects and
    // the target are thus freed there, never here).
    if (!core::RunLoop::mainOrNull()) {
        core::log("TextureCache: no main run loop for the call-back of %s", path.c_str());
        return nullptr;
    }
    return [self = std::move(self), async = std::move(async), texture = std::move(texture)] {
        if (core::Ref<core::Object> target = async->target()) async->selector()(target.get(), texture.get());
    };
}

// --- Removing -------------------------------------------------------------------------------

void CCTextureCache::removeAllTextures() {
    std::map<std::string, core::Ref<CCTexture2D>> gone;
    std::lock_guard<std::mutex> g(dictLock_);
    gone.swap(textures_);
}

void CCTextureCache::removeUnusedTextures() {
    std::vector<core::Ref<CCTexture2D>> gone;  // released after the lock
    std::lock_guard<std::mutex> g(dictLock_);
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
    std::lock_guard<std::mutex> g(dictLock_);
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second.get() == texture ? textures_.erase(it) : std::next(it);
}

void CCTextureCache::removeTextureForKey(const std::string& key) {
    if (key.empty()) return;
    core::Ref<CCTexture2D> gone;
    std::lock_guard<std::mutex> g(dictLock_);
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    gone = std::move(it->second);
    textures_.erase(it);
}

std::string CCTextureCache::description() const {
    return core::describe(this, "num of textures =  %i", int(count()));
}
