// One frame of 20 image views (48 x 48 points, 4 x 5 on a 320 x 480 canvas)
// cross-fading from one picture to another: the fade timers' step on the
// stepped clock and the views drawn in software (Layer::renderInContext),
// against a plain loop that draws the same two pictures per view at the same
// alpha into the same canvas, each clipped to the view's rounded border
// (radius 5) as the view clips it (goal: at most 1.5), and against the same
// loop without the clips (goal: at most 1.2: a clip costs a mask only as
// large as its box). Each side witnesses its work (bench::witnessWork): the
// canvas pixels its last frame painted, per frame.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/client/front/OFImageCache.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/pictures/OFPictureDrawing.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/PngWriter.h"
#include "platform/ui/animation/Layer.h"

namespace {

constexpr int kViews = 20;
constexpr float kSide = 48;
constexpr int kWidth = 320;
constexpr int kHeight = 480;

core::Ref<ui::Image> picture(uint8_t red, uint8_t blue) {
    constexpr int side = 64;
    std::vector<uint8_t> pixels(side * side * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = red;
        pixels[i + 1] = static_cast<uint8_t>(i / 4 % side * 4);
        pixels[i + 2] = blue;
        pixels[i + 3] = 255;
    }
    std::vector<uint8_t> png;
    gfx::encodePng(pixels.data(), side, side, 4, side * 4, &png);
    return ui::Image::fromData(png.data(), png.size());
}

gfx::Rect cell(int i) {
    return gfx::Rect{{16 + static_cast<float>(i % 4) * 76, 16 + static_cast<float>(i / 4) * 90},
                     {kSide, kSide}};
}

struct World {
    World()
        : canvas(gfx::BitmapContext::create(nullptr, kWidth, kHeight, 8, kWidth * 4, gfx::ColorSpace::RGB,
                                            gfx::AlphaInfo::PremultipliedLast)) {
        core::RunLoop::initMain();
        OFImageCache::initializeCache();
        from = picture(200, 40);
        to = picture(30, 220);
        OFImageCache::sharedInstance()->store(to.get(), "bench/to.png");
        root = ui::View::viewWithFrame(gfx::Rect{{0, 0}, {kWidth, kHeight}});
        for (int i = 0; i < kViews; ++i) {
            core::Ref<OFImageView> v = OFImageView::imageViewWithFrame(cell(i));
            v->setShouldScaleImageToFillRect(true);
            v->setUnframed(true);
            v->setCrossFadeDuration(10);  // long: every timed frame is mid-fade
            root->addSubview(v.get());
            views.push_back(v);
        }
        restartFades();
        // The canvas is y down, as a view's drawing context.
        canvas->translateCTM(0, kHeight);
        canvas->scaleCTM(1, -1);
    }
    void restartFades() {
        for (const auto& v : views) {
            v->setImage(from.get());
            v->setImageUrl("bench/to.png", true);
        }
        frames = 0;
    }
    core::ManualClock clock;
    core::Ref<gfx::BitmapContext> canvas;
    core::Ref<ui::Image> from;
    core::Ref<ui::Image> to;
    core::Ref<ui::View> root;
    std::vector<core::Ref<OFImageView>> views;
    int frames = 0;
};

World& world() {
    static World* w = new World;
    return *w;
}

// Witnesses frames like the canvas's last: the pixels it painted (not left
// clear), per timed frame.
void witnessPixelsPainted(benchmark::State& state) {
    const gfx::BitmapContext& canvas = *world().canvas;
    double painted = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* row = canvas.data() + size_t(y) * size_t(canvas.bytesPerRow());
        for (int x = 0; x < kWidth; ++x) painted += row[x * 4 + 3] != 0;
    }
    bench::witnessWork(state, painted * double(state.iterations()));
}

void ImageViewsCrossFading(benchmark::State& state) {
    World& w = world();
    w.restartFades();
    for (auto _ : state) {
        if (++w.frames > 250) {
            state.PauseTiming();
            w.restartFades();
            state.ResumeTiming();
        }
        w.clock.advance(OFImageView::kFadeInterval);
        core::RunLoop::main()->runOnce(false);
        w.canvas->clearRect(gfx::Rect{{0, 0}, {kWidth, kHeight}});
        w.root->layer()->renderInContext(w.canvas.get());
    }
    if (!w.views.front()->imageFadingIn()) state.SkipWithError("no fade ran");
    witnessPixelsPainted(state);
}

// The plain loop drawing both pictures of every view at the fade's alpha,
// each clipped to the view's rounded border as the view draws it, or not.
void blendLoop(benchmark::State& state, bool clipped) {
    World& w = world();
    w.restartFades();
    float alpha = 0;
    for (auto _ : state) {
        alpha += static_cast<float>(OFImageView::kFadeInterval / 10);
        if (alpha >= 1) alpha = 0;
        w.canvas->clearRect(gfx::Rect{{0, 0}, {kWidth, kHeight}});
        for (int i = 0; i < kViews; ++i) {
            for (const auto& [picture, pictureAlpha] :
                 {std::pair{w.from.get(), 1.0f}, std::pair{w.to.get(), alpha}}) {
                w.canvas->saveGState();
                if (clipped) {
                    w.canvas->beginPath();
                    w.canvas->addRoundedRect(cell(i), OFImageView::kCornerRadius, OFImageView::kCornerRadius);
                    w.canvas->clip(gfx::FillRule::EvenOdd);
                }
                OFDrawPicture(*w.canvas, cell(i), picture, pictureAlpha);
                w.canvas->restoreGState();
            }
        }
    }
    witnessPixelsPainted(state);
}

void PlainBlendLoop(benchmark::State& state) {
    blendLoop(state, true);
}

void UnclippedBlendLoop(benchmark::State& state) {
    blendLoop(state, false);
}

BENCHMARK(ImageViewsCrossFading)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBlendLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnclippedBlendLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"20 views cross-fading", "ImageViewsCrossFading", "PlainBlendLoop"},
                                 {"the views against the unclipped frame", "ImageViewsCrossFading",
                                  "UnclippedBlendLoop", bench::kOwnUnits}},
                                "(48 x 48 views on a 320 x 480 software canvas, 1/30 s fade steps)");
}
