// Sections: CCAsyncObject · the singleton · adding · asynchronous loading · removing

#include "engine/textures/CCTextureCache.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <list>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/support/CCFileUtils.h"
#include "engine/support/PVRTC.h"
#include "engine/textures/TextureBands.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"

// A request on its way through a loader thread: queued, decoded, handed to
// the main thread with its batch, uploaded there and called back.
struct CCTextureCache::AsyncLoad {
    core::Ref<CCTextureCache> cache;  // keeps the cache alive until the call-back has run
    core::Ref<CCAsyncObject> async;
    std::string path;
    bool dropped = false;      // the process exits: no load, no call-back
    bool needsUpload = false;  // decoded (or a PVR file), not yet uploaded whole
    // The main context at the request: the texture is made in its share
    // group. Once it has gone (its stage ended) the load calls back with null.
    core::Weak<gl::Context> context;
    bool hadContext = false;
    core::Ref<gfx::Image> image;     // the decoded pixels until their upload
    TextureBands bands;              // the texture, its rows uploaded so far
    core::Ref<CCTexture2D> texture;  // the result (null when the load failed)
};

namespace {

constexpr const char* kNilPath = "TextureCache: fileimage MUST not be nill";

core::SharedInstance<CCTextureCache> gSharedTextureCache;
std::atomic<bool> gFailContexts{false};

// A queued request: decoded, uploaded and called back by one loader thread.
using LoadRequest = CCTextureCache::AsyncLoad;

// What every cache's loader threads share: the queue of requests, the
// threads working on it, the count of requests not yet finished, the
// process's exit, the context in whose share group loads are uploaded, and
// the main thread's queue of uploads. Made on first use and never destroyed:
// loader threads may still use it while the process exits.
struct Loaders {
    std::mutex mutex;
    std::condition_variable idle;   // notified when `running` or `threads` drops to 0
    std::condition_variable work;   // notified when a request is queued, and at exit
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
    // Under the lock: the loads decoded (or failed) by every loader, in the
    // order they finished, not yet taken by the main thread. A loader adds
    // each as it finishes and wakes the main thread once a batch
    // (LoaderBatch); the main thread moves them to `toUpload` in the turn
    // that wake-up posts, or at once when addImage asks for one of them.
    std::deque<LoadRequest> handedOver;
    // Main thread only, without the lock: the decoded loads taken over, in
    // their order, not yet uploaded whole, and whether a turn of uploads is
    // posted. The texture bytes (padding included) uploaded in the loop's
    // iteration `uploadIteration`.
    std::deque<LoadRequest> toUpload;
    bool uploadTurnPosted = false;
    uint64_t uploadIteration = 0;
    size_t uploadedBytes = 0;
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
        l.work.notify_all();  // idle loaders leave now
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
    new (&l.work) std::condition_variable;
    new (&l.queue) std::deque<LoadRequest>;  // the parent's requests are not the child's
    // The parent's threads are not the child's: their handles are left
    // behind, never joined nor destroyed.
    new (&l.inLoop) std::list<std::thread>;
    new (&l.leaving) std::list<std::thread>;
    new (&l.toUpload) std::deque<LoadRequest>;
    l.uploadTurnPosted = false;
    l.running = 0;
    l.threads = 0;
}

// One loader thread per processor the process may run on: decoding is the
// work that runs side by side (batches of uploads take turns on the loader
// context).
int loaderThreadsForThisProcess() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// How long an idle loader thread waits for another request before it ends.
constexpr std::chrono::milliseconds kLoaderLinger{50};

// Under the loaders' lock, with a request queued: starts a loader thread
// running `loop` and counts it, and hands over (in `ended`, to join after the
// lock) the threads that have left their loop. With no thread started: when
// another loader runs, the requests wait for it; with none, the waiting
// requests are moved to `dropped` (released after the lock, without
// call-backs) and the std::system_error is rethrown.
using LoaderLoop = void (*)(std::list<std::thread>::iterator self);
void startLoaderThread(Loaders& l, LoaderLoop loop, std::list<std::thread>& ended,
                       std::deque<LoadRequest>& dropped) {
    try {
        auto self = l.inLoop.emplace(l.inLoop.end());
        try {
            *self = std::thread(loop, self);  // it waits for the lock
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

// The loads one loader thread has finished since it last woke the main
// thread. Each is handed over as it finishes (Loaders::handedOver); the main
// thread is woken for them together, once: when the queue is empty, or once
// the oldest has waited kCallBackWait (checked after each load). Waking the
// main thread for every texture cost more than decoding it when the loader
// and the main thread share a processor.
class LoaderBatch {
public:
    static constexpr std::chrono::milliseconds kCallBackWait{2};

    void add() {
        if (count_++ == 0) first_ = std::chrono::steady_clock::now();
    }
    bool due() const { return count_ > 0 && std::chrono::steady_clock::now() - first_ >= kCallBackWait; }
    // Returns how many loads the batch held, and starts the next one.
    int finish() { return std::exchange(count_, 0); }

private:
    int count_ = 0;
    std::chrono::steady_clock::time_point first_;
};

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
    std::lock_guard<std::mutex> g(loaders().mutex);
    loaders().mainContext = core::Weak<gl::Context>(context);
}

void CCTextureCache::waitForLoaderThreads() {
    Loaders& l = loaders();
    std::unique_lock<std::mutex> g(l.mutex);
    l.idle.wait(g, [&] { return l.running == 0; });
}

void CCTextureCache::failUploadContextForTesting(bool fail) {
    gFailContexts = fail;
}

bool CCTextureCache::init() {
    return true;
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
    if (core::Ref<CCTexture2D> waiting = finishWaitingUpload(path)) return waiting;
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
        AsyncLoad& load = l.queue.emplace_back();
        load.cache = core::keepAlive(this);  // the request keeps the cache alive
        load.async = std::move(async);
        load.path = path;
        load.context = l.mainContext;
        load.hadContext = bool(l.mainContext.lock());
        ++l.running;
        l.work.notify_one();  // an idle loader takes it
        if (l.threads < l.maxThreads)
            startLoaderThread(l, runLoaderThread, ended, dropped);  // else a running loader takes it
    }
    for (std::thread& t : ended) t.join();
}

void CCTextureCache::runLoaderThread(std::list<std::thread>::iterator self) {
    tOnLoaderThread = true;
    Loaders& l = loaders();
    LoaderBatch batch;
    std::unique_lock<std::mutex> g(l.mutex);
    for (;;) {
        // Idle, the thread waits a while for the next request: requests that
        // come a few at a time (one scene after another, a few each frame)
        // keep their thread instead of starting one each time.
        if (l.queue.empty() && !l.exiting)
            l.work.wait_for(g, kLoaderLinger, [&] { return !l.queue.empty() || l.exiting; });
        if (l.queue.empty()) break;
        AsyncLoad load = std::move(l.queue.front());
        l.queue.pop_front();
        g.unlock();
        decodeInBackground(load);
        handOver(std::move(load));
        batch.add();
        g.lock();
        if (l.queue.empty() || batch.due()) {
            g.unlock();
            wakeTheMainThreadForHandedOver();
            g.lock();
            l.running -= batch.finish();
            if (l.running == 0) l.idle.notify_all();
        }
    }
    // Under the lock: a request queued from now on starts a thread.
    l.leaving.splice(l.leaving.end(), l.inLoop, self);
    if (--l.threads == 0) l.idle.notify_all();
}

void CCTextureCache::decodeInBackground(AsyncLoad& load) {
    core::AutoreleasePool pool;
    if (exiting()) {  // nobody is left to call back
        load.dropped = true;
        return;
    }
    if ((load.texture = load.cache->lookup(load.path))) return;
    if (isPVRPath(load.path)) {
        load.needsUpload = true;  // its size is known once read: a turn of its own
        return;
    }
    load.image = gfx::Image::imageWithContentsOfFile(CCFileUtils::fullPathFromRelativePath(load.path));
    load.needsUpload = bool(load.image);
}

void CCTextureCache::handOver(AsyncLoad&& load) {
    if (load.dropped) return;  // the process exits
    if (!core::RunLoop::mainOrNull()) {
        core::log("TextureCache: no main run loop for the call-back of %s", load.path.c_str());
        return;
    }
    std::lock_guard<std::mutex> g(loaders().mutex);
    loaders().handedOver.push_back(std::move(load));
}

void CCTextureCache::wakeTheMainThreadForHandedOver() {
    // Once the main loop has ended (the process exits) the task is dropped;
    // the loads stay handed over, never taken.
    if (core::RunLoop* main = core::RunLoop::mainOrNull())
        main->post([] {
            takeHandedOver();
            runUploadTurn();
        });
}

void CCTextureCache::takeHandedOver() {
    Loaders& l = loaders();
    std::deque<AsyncLoad> taken;
    {
        std::lock_guard<std::mutex> g(l.mutex);
        taken.swap(l.handedOver);
    }
    for (AsyncLoad& load : taken) l.toUpload.push_back(std::move(load));
}

void CCTextureCache::runUploadTurn() {
    Loaders& l = loaders();
    core::RunLoop* main = core::RunLoop::main();
    if (l.uploadIteration != main->iterationCount()) {
        l.uploadIteration = main->iterationCount();
        l.uploadedBytes = 0;
    }
    // The loads completed in this turn, to call back. A load whose rows do
    // not all fit stays first in the queue, its texture unseen, and the loads
    // behind it wait: call-backs keep their order.
    std::vector<AsyncLoad> turn;
    {
        core::AutoreleasePool pool;
        while (!l.toUpload.empty()) {
            AsyncLoad& load = l.toUpload.front();
            if (load.needsUpload) {
                const bool firstOfTurn = l.uploadedBytes == 0;
                // A PVR file, read at its upload, takes a turn of its own.
                if (!load.image ? !firstOfTurn : l.uploadedBytes >= kUploadBytesPerIteration) break;
                l.uploadedBytes += uploadBand(load, kUploadBytesPerIteration - l.uploadedBytes, firstOfTurn);
                if (load.needsUpload) break;  // its next rows in the next turn
            }
            turn.push_back(std::move(load));
            l.toUpload.pop_front();
        }
    }
    if (!l.toUpload.empty()) postUploadTurn();
    // The call-backs, with the texture or null, in their order, once the
    // previous context is current again. Should one throw, the loads after
    // it call back in the next turn.
    size_t delivered = 0;
    struct KeepUndelivered {
        std::vector<AsyncLoad>& turn;
        const size_t& delivered;
        ~KeepUndelivered() {
            if (delivered >= turn.size()) return;
            Loaders& l = loaders();
            l.toUpload.insert(l.toUpload.begin(), std::make_move_iterator(turn.begin() + long(delivered)),
                              std::make_move_iterator(turn.end()));
            postUploadTurn();
        }
    } keep{turn, delivered};
    while (delivered < turn.size()) {
        AsyncLoad& load = turn[delivered++];
        if (core::Ref<core::Object> target = load.async->target())
            load.async->selector()(target.get(), load.texture.get());
    }
}

void CCTextureCache::postUploadTurn() {
    Loaders& l = loaders();
    if (l.uploadTurnPosted) return;
    l.uploadTurnPosted = core::RunLoop::main()->post([] {
        loaders().uploadTurnPosted = false;
        runUploadTurn();
    });
}

size_t CCTextureCache::uploadBand(AsyncLoad& load, size_t budget, bool atLeastOneRow) {
    auto complete = [&load](core::Ref<CCTexture2D> texture) {
        load.texture = std::move(texture);
        load.needsUpload = false;
        load.image = nullptr;  // its pixels are in the texture now, or nowhere
        load.bands = TextureBands();
    };
    core::Ref<gl::Context> context = load.context.lock();
    if (!context && load.hadContext) {  // no one is left to draw it
        complete(nullptr);
        return 0;
    }
    if (!context) context = core::Ref<gl::Context>(gl::Context::currentContext());
    // The calling thread's context serves when it shares with the load's.
    gl::ShareGroupScope scope(context.get());
    if (!scope.active() || gFailContexts) {
        core::log("TextureCache: no GL context for loading %s", load.path.c_str());
        complete(nullptr);
        return 0;
    }
    CCTextureCache& cache = *load.cache;
    if (core::Ref<CCTexture2D> hit = cache.lookup(load.path)) {  // added meanwhile
        complete(std::move(hit));
        return 0;
    }
    if (!load.image) {  // a PVR file
        complete(cache.addImage(load.path));
        return kUploadBytesPerIteration;
    }
    if (!load.bands.started() && !load.bands.start(load.image)) {  // too large for a texture
        complete(nullptr);
        return 0;
    }
    const size_t uploaded = load.bands.uploadRows(budget, atLeastOneRow);
    if (load.bands.complete()) complete(cache.store(load.path, load.bands.texture()));
    return uploaded;
}

core::Ref<CCTexture2D> CCTextureCache::finishWaitingUpload(const std::string& path) {
    if (!core::RunLoop::isMainThread()) return nullptr;
    takeHandedOver();  // a load decoded whose wake-up has not come yet
    for (AsyncLoad& load : loaders().toUpload) {
        if (load.cache.get() != this || load.path != path || !load.needsUpload || !load.image) continue;
        core::Ref<gfx::Image> image = load.image;
        uploadBand(load, SIZE_MAX, true);  // every row left, counted against no turn
        if (load.texture) return load.texture;
        // Its request's context has gone (it calls back with null): the
        // texture is made in the caller's.
        return addDecodedImage(path, image.get());
    }
    return nullptr;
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
