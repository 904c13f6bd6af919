#include "platform/ui/pickers/ThumbnailLoader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/SquarePicture.h"

namespace ui {
namespace {

constexpr int kDecodeNiceness = 10;

// Lowers the calling worker's priority once (a raised nice value; a
// thread may always lower its own): the decodes take the processor time
// the main thread leaves, so its frames are not the ones that wait.
void yieldToTheMainThread() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kDecodeNiceness);
}

}  // namespace

ThumbnailLoader::ThumbnailLoader(core::Ref<core::OperationQueue> queue, int side, Arrived arrived)
    : queue_(std::move(queue)), side_(side), arrived_(std::move(arrived)), link_(std::make_shared<Link>()) {
    link_->loader = this;
}

ThumbnailLoader::~ThumbnailLoader() {
    link_->loader = nullptr;
    queue_->cancelAllOperations();
}

void ThumbnailLoader::load(size_t index, std::string path) {
    ++pending_;
    auto result = std::make_shared<Result>();
    const int side = side_;
    // The operation fills `result` on a worker; the completion runs on the
    // main loop after it has returned, so it reads a finished result.
    queue_->addOperation(
        [result, index, path = std::move(path), side] {
            yieldToTheMainThread();
            *result = make(index, path, side);
        },
        [result, link = link_] {
            if (link->loader) link->loader->deliver(std::move(*result));
        });
}

void ThumbnailLoader::deliver(Result result) {
    --pending_;
    if (arrived_) arrived_(std::move(result));
}

ThumbnailLoader::Result ThumbnailLoader::make(size_t index, const std::string& path, int side) {
    Result result;
    result.index = index;
    const auto unreadable = [&] {
        result.problem = path + " cannot be shown (not a PNG or JPEG picture this game can read)";
        return result;
    };
    std::string opening;
    const std::optional<gfx::PixelSize> size = gfx::imageFileSize(path, &opening);
    if (!size) {
        result.problem = path + " cannot be shown: " + opening;
        return result;
    }
    if (const std::string refusal = gfx::imageSizeRefusal(size->width, size->height); !refusal.empty()) {
        result.problem = path + " is passed over: " + refusal;
        return result;
    }
    const core::Ref<gfx::Image> pixels =
        gfx::Image::imageWithContentsOfFile(path, gfx::squareSourceSide(side));
    if (!pixels) return unreadable();
    const std::vector<uint8_t> square = gfx::centredSquarePixels(*pixels, side);
    if (square.empty()) return unreadable();
    result.thumbnail = gfx::Image::imageWithRGBA(square.data(), side, side);
    return result;
}

}  // namespace ui
