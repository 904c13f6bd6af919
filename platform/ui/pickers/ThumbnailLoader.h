#pragma once
// The image picker's thumbnails, made off the main thread. For each picture
// its header is read first, and a picture the decoders would refuse for its
// size (gfx::imageSizeRefusal) is passed over without reading the rest of
// it; any other is decoded, a JPEG reduced by the decoder's own scaling to
// the least that still makes a sharp square of the thumbnail's side
// (gfx::squareSourceSide), a PNG whole, and its largest centred square
// scaled down to that side (gfx::centredSquarePixels).
//
// Threads: the loader is made, asked and destroyed on the main thread (the
// main run loop set up). Its decodes run on the operation queue it is given,
// several at once as the queue's workers allow, each worker lowering its own
// priority (nice 10) so that the main thread's frames come first; each result comes back
// through the main run loop, where `arrived` is called with it, once per
// load(), in the order the decodes finish.
//
// Ownership: the queue is the loader's alone (retained; destroying the
// loader cancels whatever still waits on it). A decode holds its path and
// its result, never the loader: destroying the loader drops the decodes not
// yet started and the results of the running ones when they come back, so
// `arrived` is never called after the destructor, nothing waits for a
// decode to finish and nothing it made outlives it.
//
// Failures are results: a thumbnail of null with the reason in `problem`
// (nothing is logged here but what the decoder logs).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/OperationQueue.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Image.h"

namespace ui {

class ThumbnailLoader {
public:
    struct Result {
        size_t index = 0;                 // as given to load()
        core::Ref<gfx::Image> thumbnail;  // side × side; null when it cannot be shown
        std::string problem;              // why not, naming the file
    };
    using Arrived = std::function<void(Result)>;

    ThumbnailLoader(core::Ref<core::OperationQueue> queue, int side, Arrived arrived);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Queues the thumbnail of the picture at `path`, reported as `index`.
    void load(size_t index, std::string path);
    // Loads asked for whose result has not arrived yet.
    size_t pending() const { return pending_; }

    // One thumbnail made on the calling thread: what a queued load does.
    static Result make(size_t index, const std::string& path, int side);

private:
    // The loader as its decodes' results see it: cleared by the destructor
    // (main thread only).
    struct Link {
        ThumbnailLoader* loader = nullptr;
    };
    void deliver(Result result);

    core::Ref<core::OperationQueue> queue_;
    int side_;
    Arrived arrived_;
    std::shared_ptr<Link> link_;
    size_t pending_ = 0;
};

}  // namespace ui
