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
// files one after another without locks and hands each decoded load over to
// the main thread as it finishes, waking the main thread once for a batch:
// the loads it finished within 2 ms (or until the queue is empty), taken in
// their order through the main run loop. The main thread uploads them in the main context's share group and
// then calls each back with the texture, or with null when the file could not
// be loaded or no GL context could be made current. It uploads at most
// kUploadBytesPerIteration of texture bytes (the power-of-two padding
// included) in one iteration of its run loop and leaves the rest to the next
// ones, after the frame, so neither a burst of loads nor one large picture
// stalls a frame: a picture is uploaded in bands of whole rows
// (glTexSubImage2D), across as many iterations as its bytes need, and its
// texture is stored and called back only once every row is in. Until then
// nothing has the texture: whoever asked draws what it drew before the call-
// back (nothing, or its own placeholder), as for a picture still decoding.
// The loads behind a picture in bands wait for it, so call-backs keep their
// order. Loader threads make no GL call: the GL driver
// reads every context's rendering state while it uploads, and so must not
// upload on one thread while another draws. A hit calls back at once, on the
// calling thread. A purged cache finishes its loads (its requests keep it
// alive).
//
// At process exit, requests not yet started are dropped, the exit waits for
// the ones in progress (their call-backs are not delivered), ends the idle
// loader threads and joins them all, so no loader runs, nor is still ending,
// while the process's statics are destroyed and its libraries unloaded. A
// loader thread that has left its loop is joined by the next thread start or
// at exit.
//
// Threads: every access to the table of textures takes dictLock, only for the
// look-up or the insertion (decoding and upload happen outside it); when two
// calls make a texture for one key, the first stored is the one both return.
// The main thread must run its run loop (core::RunLoop::initMain()) for the
// background loads to be uploaded and called back.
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
    // The context in whose share group background loads are uploaded (the
    // director's GL view's). Unset, it is the context current on the thread
    // that makes the first asynchronous request.
    static void setMainContext(gl::Context* context);
    // Waits until every queued request has been decoded and handed to the
    // main thread (tests, shutdown); not from the main thread's call-backs.
    static void waitForLoaderThreads();
    // The most texture bytes (rows of the power-of-two texture, padding
    // included, in its pixel format) the main thread uploads for background
    // loads in one iteration of its run loop before it leaves the rest to the
    // next. A PVR file, read at its upload, takes an iteration of its own.
    static constexpr size_t kUploadBytesPerIteration = size_t(1) << 20;

    bool init();

    // The texture for a PNG, JPEG or PVR file (asserts a non-empty path);
    // null when it cannot be loaded or is too large. On the main thread, a
    // picture of the same path decoded in the background and waiting for its
    // upload (decoded, whether or not the main loop has been woken for it yet,
    // maybe partly uploaded) is not decoded again: its upload is finished at
    // once, whatever this iteration's budget, and its request calls back with
    // the same texture in its turn. One still decoding is decoded again.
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

    // Test hook: make the uploads of background loads find no GL context.
    static void failUploadContextForTesting(bool fail);

protected:
    CCTextureCache() = default;
    ~CCTextureCache() override = default;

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
    // On a loader thread: hands a finished load over to the main thread,
    // which uploads and calls back the loads in the order handed over; the
    // main thread hears of them at the next wake-up.
    static void handOver(AsyncLoad&& load);
    static void wakeTheMainThreadForHandedOver();
    // Main thread: moves the loads handed over into the upload queue.
    static void takeHandedOver();
    // On the main thread: uploads the loads handed over, in their order,
    // until kUploadBytesPerIteration bytes have been uploaded in this
    // iteration of the main loop (a picture whose rows do not all fit gets as
    // many as do, and the rest in the next iterations), then calls back the
    // loads completed; posts a turn for the next iteration when loads remain.
    static void runUploadTurn();
    static void postUploadTurn();
    // Uploads the next rows of the load's image that fit in `budget` bytes
    // (at least one when `atLeastOneRow`), or reads its PVR file whole, in
    // the share group of the main context of its request (or, when there was
    // none, the calling thread's current context); returns the bytes counted
    // (a PVR file counts kUploadBytesPerIteration). Once every row is in, the
    // load is complete (`needsUpload` false) with its texture stored; it is
    // complete with null once that context has gone, when no context can be
    // made current or when the image is too large.
    static size_t uploadBand(AsyncLoad& load, size_t budget, bool atLeastOneRow);
    // Main thread: the texture of this cache's load of `path` waiting in the
    // upload queue, its rows all uploaded now; null when none waits (or on
    // another thread).
    core::Ref<CCTexture2D> finishWaitingUpload(const std::string& path);
    core::Ref<CCTexture2D> addDecodedImage(const std::string& key, const gfx::Image* image);
    core::Ref<CCTexture2D> lookup(const std::string& key) const;
    // Stores `made` under `key` unless the key already has a texture; returns
    // the one stored. Empty key or null texture: returns `made`, stores nothing.
    core::Ref<CCTexture2D> store(const std::string& key, core::Ref<CCTexture2D> made);

    std::map<std::string, core::Ref<CCTexture2D>> textures_;
    mutable std::mutex dictLock_;
};
