#include "game/testing/ScreenPictures.h"

#include <functional>

#include "platform/gfx/testing/AssetMaker.h"

namespace game::testing {

namespace {

struct Picture {
    const char* file;
    int width;
    int height;
};

// Sizes that keep the screens' positions sensible; the full-screen pictures
// cover the screen.
constexpr Picture kPictures[] = {
    {"mainscreen2.png", 320, 480},   {"car5.png", 320, 480},          {"play 1.png", 180, 60},
    {"play 2.png", 180, 60},         {"high core 1.png", 180, 60},    {"high core 2.png", 180, 60},
    {"instructions 1.png", 180, 60}, {"instructions 2.png", 180, 60}, {"stamp.png", 120, 60},
    {"high score.jpg", 320, 480},    {"back2.PNG", 60, 30},           {"back1.PNG", 60, 30},
    {"fient1.PNG", 160, 30},         {"fient2.PNG", 160, 30},         {"instruction.png", 320, 480},
};

bool isJpeg(const std::string& file) {
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".jpg") == 0;
}

// A colour of its own per picture (opaque; JPEG-safe: channels are 0x40 or 0xC0).
assets::Rgba colourFor(const std::string& file) {
    const size_t h = std::hash<std::string>{}(file);
    auto channel = [&](int shift) { return static_cast<uint8_t>(((h >> shift) & 1) ? 0xC0 : 0x40); };
    return {channel(0), channel(7), channel(13), 255};
}

}  // namespace

ScreenPictures::ScreenPictures() : previous_(core::Bundle::mainBundle()) {
    for (const Picture& p : kPictures) {
        // Full-screen pictures get a dark 8-point frame, so a screen of one
        // picture still draws more than one colour.
        const assets::Rgba colour = colourFor(p.file);
        const int frame = p.width >= 320 ? 8 : 0;
        const assets::Bytes pixels = assets::pattern(p.width, p.height, [&](int x, int y) {
            const bool edge = x < frame || y < frame || x >= p.width - frame || y >= p.height - frame;
            return edge ? assets::Rgba{16, 16, 16, 255} : colour;
        });
        assets::writeFile(dir_.file(p.file), isJpeg(p.file) ? assets::encodeJpeg(pixels, p.width, p.height)
                                                            : assets::encodePng(pixels, p.width, p.height));
    }
    core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir_.path()).get());
}

ScreenPictures::~ScreenPictures() {
    core::Bundle::setMainBundle(previous_.get());
}

uint32_t ScreenPictures::colourOf(const std::string& file) {
    const assets::Rgba c = colourFor(file);
    return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a;
}

}  // namespace game::testing
