/*
 * Pattern colours are stored as an index into one process-wide list of retained images: creation
 * finds the image or appends it, and lookup reads the slot back.
 */
#include "platform/ui/views/Color.h"

#include <algorithm>
#include <cmath>

#include <vector>

#include "platform/core/Format.h"
#include "platform/ui/images/Image.h"

namespace ui {
namespace {

unsigned byteOf(float component) {
    // Clamping first keeps each component within two hex digits; 0.5 gives 127.5, which rounds to
    // 128 and prints as 80.
    return static_cast<unsigned>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

// Every image a pattern colour was made of, in order (main thread).
std::vector<core::Ref<Image>>& patternImages() {
    static auto* images = new std::vector<core::Ref<Image>>;
    return *images;
}

}  // namespace

Color Color::colorWithPatternImage(Image* image) {
    if (!image) return Color();
    auto& images = patternImages();
    auto it = std::find_if(images.begin(), images.end(), [&](const auto& i) { return i.get() == image; });
    // Reusing the slot makes two patterns of one image equal, and since entries are never removed
    // an index stays good.
    if (it == images.end()) it = images.insert(images.end(), core::Ref<Image>(image));
    Color c = whiteColor();
    c.pattern_ = uint32_t(it - images.begin()) + 1;
    return c;
}

Image* Color::patternImage() const {
    return pattern_ ? patternImages()[pattern_ - 1].get() : nullptr;
}

std::string Color::hexString() const {
    return core::format("#%02x%02x%02x%02x", byteOf(rgba_.r), byteOf(rgba_.g), byteOf(rgba_.b),
                        byteOf(rgba_.a));
}

}  // namespace ui
