#pragma once
// The texture cache: turns image files into textures once and shares them;
// later requests for the same key return the same texture.
//
// Keys: addImage stores under the path exactly as given (so "a.png" and
// "./a.png" are two entries), except PVR files (a ".pvr" suffix in any case),
// which are stored under their resolved full path.
//
// Asynchronous loading: each request that misses the cache joins a queue that
// loader threads work through (at most one thread per processor the process
// may run on, started as requests come and ending once the queue has stayed
// empty for 50 ms, so that requests coming a few at a time keep their threads;
// starting a thread per request cost more than the load). A loader decodes
// files one after another without locks, and uploads what it has decoded in
// batches: the loads it finished within 2 ms (or until the queue is empty)
// take one turn (loaderContextLock) on the cache's own loader context (a GL
// context in the share group of the main context, made on first use or taken
// over from a destroyed cache of the same share group), which is made current
// once, filled, finished once (glFinish) and released. The call-backs of the
// batch then reach their targets together, in their order, on the main thread
// through the main run loop, with the texture, or with null when the file
// could not be loaded or no GL context could be made current. A hit calls back
// at once, on the calling thread. A purged cache finishes its loads (its
// requests keep it alive) while the next cache loads on a context of its own.
//
// At process exit, requests not yet started are dropped, the exit waits for
// the ones in progress (their call-backs are not delivered), ends the idle
// loader threads and joins them all, so no loader runs, nor is still ending,
// while the process's statics are destroyed and its libraries unloaded. A
// loader thread that has left its loop is joined by the next thread start or
// at exit.
//
// Threads: every access to the table of textures takes dictLock, only for the
// look-up or the insertion (decoding and upload happen outside it), so
// addImage may run on the main thread while a loader thread adds; when two
// make a texture for one key, the first stored is the one both return. Lock
// order: loaderContextLock, then dictLock. The main thread must run its run
// loop (core::RunLoop::initMain()) for the call-backs to arrive.
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/textures/CCTexture2D.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Selector.h"
#include "platform/gfx/Image.h"
#include "platform/gl/Context.h"

// One asynchronous request: the selector, its target (retained) and the path.
class CCAsyncObject : public core::Object {
public:
    static core::Ref<CCAsyncObject> asyncObject() { return core::Ref<CCAsyncObject>(new CCAsyncObject); }
    core::SenderSelector selector() const { return selector_; }
    void setSelector(core::SenderSelector s) { selector_ = s; }
    core::Ref<core::Object> target() const;
    void setTarget(core::Object* target);
    std::string data() const;
    void setData(const std::string& data);

protected:
    CCAsyncObject() = default;

private:
    mutable std::mutex mutex_;  // the accessors are atomic
    core::SenderSelector selector_;
    core::Ref<core::Object> target_;
    std::string data_;
};

class CCTextureCache : public core::Object {
public:
    static CCTextureCache* sharedTextureCache();
    // Releases the singleton (the director calls this on memory warnings and
    // at its end); a later sharedTextureCache() makes a new, empty one.
    static void purgeSharedTextureCache();
    // The context whose share group the loader threads join (the director's
    // GL view's). Unset, it is the context current on the thread that makes
    // the first asynchronous request.
    static void setMainContext(gl::Context* context);
    // Waits until no loader thread is running (tests, shutdown).
    static void waitForLoaderThreads();

    bool init();

    // The texture for a PNG, JPEG or PVR file (asserts a non-empty path);
    // null when it cannot be loaded or is too large.
    core::Ref<CCTexture2D> addImage(const std::string& path);
    // Calls `selector` of `target` with the texture (or null) on the main
    // thread; at once for a cached path. Throws std::system_error when no
    // loader thread runs and none can be started (the requests waiting are
    // then dropped without call-backs).
    void addImageAsync(const std::string& path, core::Object* target, core::SenderSelector selector);
    core::Ref<CCTexture2D> addPVRTCImage(const std::string& path);
    // A raw PVRTC file of one square level (bpp 2 or 4, asserted).
    core::Ref<CCTexture2D> addPVRTCImage(const std::string& path, int bpp, bool hasAlpha, int width);
    // A texture of the image, cached under `key` unless the key is empty.
    core::Ref<CCTexture2D> addCGImage(const gfx::Image* image, const std::string& key);

    void removeAllTextures();
    // Removes every texture that only the cache holds.
    void removeUnusedTextures();
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const std::string& key);

    // The number of textures (a snapshot).
    size_t count() const;
    // The cached texture for a key, or null.
    core::Ref<CCTexture2D> textureForKey(const std::string& key) const;

    // "<CCTextureCache = 0A1B2C3D | num of textures =  3>"
    std::string description() const override;

    // Test hook: make loader threads fail to make their context current.
    static void failLoaderContextsForTesting(bool fail);

protected:
    CCTextureCache() = default;
    ~CCTextureCache() override;

public:
    // A request on its way through a loader thread (defined with the loader
    // threads; no use outside them).
    struct AsyncLoad;

private:
    // A loader thread's loop: takes requests until the queue is empty, then
    // hands its own handle (`self`) over to be joined.
    static void runLoaderThread(std::list<std::thread>::iterator self);
    // On a loader thread, without locks: the cached texture for the load's
    // path, or its decoded image (a PVR file is read at its upload).
    static void decodeInBackground(AsyncLoad& load);
    // On a loader thread: uploads the batch's decoded images, each run of
    // loads of one cache in one turn on that cache's loader context.
    static void uploadInBackground(std::vector<AsyncLoad>& batch);
    // Uploads the loads [first, last) of this cache under loaderContextLock_.
    void uploadRun(AsyncLoad* first, AsyncLoad* last);
    // The call-back of a finished load for the main thread, which holds the
    // cache, the request and the texture so that all of them are released
    // there (empty when the process exits or has no main loop).
    static core::RunLoop::Task callBackOf(AsyncLoad&& load);
    // Makes (on first use) the loader context and makes it current on the
    // calling thread; under loaderContextLock_.
    bool makeLoaderContextCurrent();
    core::Ref<CCTexture2D> addDecodedImage(const std::string& key, const gfx::Image* image);
    core::Ref<CCTexture2D> lookup(const std::string& key) const;
    // Stores `made` under `key` unless the key already has a texture; returns
    // the one stored. Empty key or null texture: returns `made`, stores nothing.
    core::Ref<CCTexture2D> store(const std::string& key, core::Ref<CCTexture2D> made);

    std::map<std::string, core::Ref<CCTexture2D>> textures_;
    mutable std::mutex dictLock_;
    std::mutex loaderContextLock_;
    core::Ref<gl::Context> loaderContext_;  // under loaderContextLock_
};
