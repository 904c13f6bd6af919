/*
 * Answers picture requests from bundled files: the address itself is the resource name looked up
 * under the samples folder, and the bytes reach the view's callback through the main run loop.
 */
#include "app/SamplePictures.h"

#include "online/dashboard/pictures/OFImageView.h"
#include "platform/core/Bundle.h"
#include "platform/core/ReadFile.h"
#include "platform/core/RunLoop.h"

namespace app {

namespace {
constexpr const char* kSampleFolder = "samples";
}  // namespace

std::optional<std::string> samplePictureBytes(const std::string& url) {
    if (!OFImageView::apiPathFor(url)) return std::nullopt;  // absolute, another scheme or empty
    core::Bundle* bundle = core::Bundle::mainBundle();
    const std::optional<std::string> path =
        bundle ? bundle->pathForResource(url, {}, kSampleFolder) : std::nullopt;
    if (!path) return std::nullopt;
    return core::readFile(*path);
}

std::unique_ptr<OFPictureSource> samplePictures() {
    return std::make_unique<OFPictureSource>([](const std::string& url, OFImageView::Done done) {
        // The file is read here, while the closure is built; only the answer waits for the loop,
        // so done never runs inside the call that asked.
        core::RunLoop::main()->post(
            [bytes = samplePictureBytes(url), done = std::move(done)]() mutable { done(std::move(bytes)); });
        return core::Ref<core::Object>();
    });
}

}  // namespace app
