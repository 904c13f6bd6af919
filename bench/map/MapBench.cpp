// The map view panning, beside a baseline doing the same work with the
// toolkit's plain views:
//   Pan   a 320 × 480 map of western Europe at the low resolution with 500
//         annotations (pins) scattered over a strip four screens wide,
//         panned 7 points a frame back and forth along the strip and
//         composed: the map's placing of tiles and annotation views, the
//         tiles re-rastered as they come into view (water, the land filled,
//         the grid, coastlines and borders), view reuse, layout and the compositor; against a plain
//         scroll view over the same strip drawn once as an image (the map's
//         own picture of it), holding 500 annotation views with the same pin
//         picture at the same points, its content offset moved the same way.
//   Opening  the high-score page's map as it opens: a 320 × 416 map view
//         made, given the regional span the page opens at (northern Italy,
//         3° across, drawn at the intermediate resolution), put in the
//         window and its first frame composed; against plain views of the
//         same squares, each drawing its part of the map's own picture,
//         made, put in the window and composed. The first opening of the
//         process (which reads the resolution's files) is counted apart
//         ("first_ms"), and so is the page's own opening ("zoom_ms", the
//         least of three): the map first laid out over the whole globe,
//         then zoomed to the region with the animation the page asks for,
//         every frame of it composed (1/60 s a frame on the driver's clock).
// Both sides end with glFinish. Allocations per frame are counted. Each side
// witnesses its work (bench::witnessWork): the frames it composed while timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "bench/common/UiWitnesses.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gl/GL.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/map/MapView.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr int kAnnotations = 500;
constexpr float kScreenWidth = 320, kScreenHeight = 480;
constexpr float kStripWidth = 4 * kScreenWidth;
constexpr float kPanStep = 7;  // points a frame: tiles come in part way
// The screen's region at the strip's middle; the strip goes on a screen and
// a half to each side.
const ui::CoordinateRegion kMiddle{{46.5, 2.5}, {26, 26}};

// The strip's map, laid out once: its projection places the annotations and
// draws the baseline's picture.
struct Strip {
    Strip() {
        map = ui::MapView::mapViewWithFrame(gfx::makeRect(0, 0, kStripWidth, kScreenHeight));
        map->setRegion(kMiddle, false);
        // The strip's region: the middle screen's scale, four screens wide.
        const double ppl = kScreenWidth / map->regionThatFits(kMiddle).span.longitudeDelta;
        map->setRegion({kMiddle.center, {0, kStripWidth / ppl}}, false);
        map->layoutIfNeeded();
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24);
        };
        for (int i = 0; i < kAnnotations; ++i) {
            const gfx::Point p{next() * kStripWidth, 20 + next() * (kScreenHeight - 40)};
            const geo::Location at = map->convertPoint(p, map.get());
            annotations.push_back(ui::PointAnnotation::annotation(at, "Driver", "Rank in area 1"));
            points.push_back(p);
        }
    }
    core::Ref<ui::MapView> map;
    std::vector<core::Ref<ui::PointAnnotation>> annotations;
    std::vector<gfx::Point> points;  // in the strip's bounds
};

struct Screen {
    Screen() {
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, kScreenWidth, kScreenHeight));
        window->makeKeyAndVisible();
    }
    ui::testing::Driver driver;
    core::Ref<ui::Window> window;
    Strip strip;
    core::Ref<ui::Image> pin = ui::AnnotationView::pinImage({0.16f, 0.62f, 0.22f, 1});
};

Screen& screen() {
    static Screen* s = new Screen;  // lives for the process
    return *s;
}

core::Ref<ui::AnnotationView> pinView(ui::MapAnnotation* annotation) {
    core::Ref<ui::AnnotationView> view = ui::AnnotationView::annotationViewWithAnnotation(annotation, "pin");
    view->setImage(screen().pin.get());
    view->setCenterOffset(ui::AnnotationView::kPinTipOffset);
    view->setCanShowCallout(true);
    return view;
}

class Pins : public core::Object, public ui::MapViewDelegate {
public:
    core::Ref<ui::AnnotationView> mapViewViewForAnnotation(ui::MapView* map,
                                                           ui::MapAnnotation* annotation) override {
        if (core::Ref<ui::AnnotationView> view = map->dequeueReusableAnnotationViewWithIdentifier("pin"))
            return view;
        return pinView(annotation);
    }
};

// The offset of the screen's left edge in the strip, bouncing between its ends.
class Bounce {
public:
    float next() {
        offset_ += step_;
        if (offset_ < 0 || offset_ > kStripWidth - kScreenWidth) {
            step_ = -step_;
            offset_ += 2 * step_;
        }
        return offset_;
    }

private:
    float offset_ = (kStripWidth - kScreenWidth) / 2;
    float step_ = kPanStep;
};

template <typename Frame>
void measure(benchmark::State& state, Frame&& frame) {
    ui::Compositor& compositor = screen().driver.compositor();
    for (int i = 0; i < 2 * int((kStripWidth - kScreenWidth) / kPanStep); ++i) {  // warm: both ends seen
        frame();
        compositor.compose();
    }
    const bench::ComposedFrames frames;
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) {
            frame();
            compositor.compose();
        }
    }
    glFinish();
    bench::witnessWork(state, frames.total());
}

void Pan_Ours(benchmark::State& state) {
    Screen& s = screen();
    core::Ref<ui::MapView> map = ui::MapView::mapViewWithFrame(s.window->bounds());
    core::Ref<Pins> pins(new Pins);
    map->setDelegate(pins.get());
    map->setRegion(kMiddle, false);
    for (const auto& a : s.strip.annotations) map->addAnnotation(a.get());
    s.window->addSubview(map.get());
    Bounce bounce;
    measure(state, [&] {
        const float left = bounce.next();
        const gfx::Point middle{left + kScreenWidth / 2, kScreenHeight / 2};
        map->setCenterCoordinate(s.strip.map->convertPoint(middle, s.strip.map.get()), false);
        s.window->layoutIfNeeded();
    });
    map->removeFromSuperview();
}

void Pan_Baseline(benchmark::State& state) {
    Screen& s = screen();
    core::Ref<ui::ScrollView> scroll = ui::ScrollView::scrollViewWithFrame(s.window->bounds());
    scroll->setContentSize({kStripWidth, kScreenHeight});
    core::Ref<ui::Image> picture = s.strip.map->snapshot();
    scroll->addSubview(ui::ImageView::imageViewWithImage(picture.get()).get());
    for (size_t i = 0; i < s.strip.annotations.size(); ++i) {
        core::Ref<ui::AnnotationView> view = pinView(s.strip.annotations[i].get());
        const gfx::Point p = s.strip.points[i], offset = view->centerOffset();
        view->setCenter({p.x + offset.x, p.y + offset.y});
        scroll->addSubview(view.get());
    }
    s.window->addSubview(scroll.get());
    Bounce bounce;
    measure(state, [&] {
        scroll->setContentOffset({bounce.next(), 0});
        s.window->layoutIfNeeded();
    });
    scroll->removeFromSuperview();
}

// The page's map and the region it opens at around a player in Milan.
const gfx::Rect kPage = gfx::makeRect(0, 0, 320, 416);
const ui::CoordinateRegion kOpening{{45.46, 9.19}, {3, 3}};

// A square of a picture: its part of `picture`, whose top left is at
// `origin` in the square's superview.
class PictureSquare : public ui::View {
public:
    static core::Ref<PictureSquare> square(const gfx::Rect& frame, gfx::Image* picture) {
        return core::makeInitialised(new PictureSquare, [&](PictureSquare& v) {
            if (!v.initWithFrame(frame)) return false;
            v.picture_ = picture;
            v.setDrawsContent(true);
            return true;
        });
    }
    void drawRect(const gfx::Rect&) override {
        clearNeedsDisplay();
        gfx::BitmapContext* c = gfx::currentContext();
        if (!c || !picture_) return;
        const gfx::Rect f = frame();
        c->drawImage(
            gfx::makeRect(-f.origin.x, -f.origin.y, float(picture_->width()), float(picture_->height())),
            picture_);
    }

private:
    gfx::Image* picture_ = nullptr;
};

core::Ref<ui::MapView> openedMap() {
    core::Ref<ui::MapView> map = ui::MapView::mapViewWithFrame(kPage);
    map->setRegion(kOpening, false);
    return map;
}

void Opening_Ours(benchmark::State& state) {
    Screen& s = screen();
    ui::Compositor& compositor = s.driver.compositor();
    auto open = [&] {
        core::Ref<ui::MapView> map = openedMap();
        s.window->addSubview(map.get());
        s.window->layoutIfNeeded();
        compositor.compose();
        map->removeFromSuperview();
    };
    static double first = [&] {  // the process's first opening: the files are read
        const auto start = std::chrono::steady_clock::now();
        open();
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }();
    state.counters["first_ms"] = first;
    double zoom = 0;
    for (int i = 0; i < 3; ++i) {
        const auto began = std::chrono::steady_clock::now();
        core::Ref<ui::MapView> map = ui::MapView::mapViewWithFrame(kPage);
        s.window->addSubview(map.get());
        s.driver.frame();
        map->setRegion(kOpening, true);
        while (map->isAnimating()) s.driver.frame();
        glFinish();
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        zoom = i == 0 ? took : std::min(zoom, took);
        map->removeFromSuperview();
    }
    state.counters["zoom_ms"] = zoom;
    const bench::ComposedFrames frames;
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) open();
    }
    glFinish();
    bench::witnessWork(state, frames.total());
}

void Opening_Baseline(benchmark::State& state) {
    Screen& s = screen();
    ui::Compositor& compositor = s.driver.compositor();
    // The map's own picture and its squares, as the map places its tiles.
    core::Ref<ui::MapView> map = openedMap();
    s.window->addSubview(map.get());
    s.window->layoutIfNeeded();
    core::Ref<ui::Image> picture = map->snapshot();
    std::vector<gfx::Rect> squares;
    for (const core::Ref<ui::MapTileView>& tile : map->tiles())
        squares.push_back(tile->convertRectToView(tile->bounds(), map.get()));
    map->removeFromSuperview();
    const bench::ComposedFrames frames;
    {
        bench::AllocationCounter count(state);
        for (auto _ : state) {
            core::Ref<ui::View> page = ui::View::viewWithFrame(kPage);
            page->setClipsToBounds(true);
            for (const gfx::Rect& square : squares)
                page->addSubview(PictureSquare::square(square, picture->pixels()).get());
            s.window->addSubview(page.get());
            s.window->layoutIfNeeded();
            compositor.compose();
            page->removeFromSuperview();
        }
    }
    glFinish();
    bench::witnessWork(state, frames.total());
}

BENCHMARK(Opening_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Opening_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Pan_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Pan_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"500 annotations panned over the coastlines", "Pan_Ours", "Pan_Baseline"},
                                 {"the high-score page's map opened", "Opening_Ours", "Opening_Baseline"}},
                                "(real time per frame; per opening)");
}
