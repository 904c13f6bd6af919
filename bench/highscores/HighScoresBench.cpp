// The game tab's high-score screens beside a plain baseline:
//   Ticker  one composed frame of a 320 × 480 headless window with the
//           ticker strip across its top scrolling a server message at 75
//           points a second (a new scroll starts, outside the timing, as one
//           ends, so every timed frame has the message moving), against the
//           same frame with the same strip and the same label standing still
//           in it.
// The program prints both times per frame and their ratio (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"
#include "online/dashboard/ticker/OFTickerView.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr const char* kMessage = "Weekend cup: the fastest lap on the Ridge wins a gold badge";

class NoTickerDelegate : public core::Object, public OFTickerViewDelegate {};

struct Stage {
    Stage() {
        core::RunLoop::initMain();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::blackColor());
        window->makeKeyAndVisible();
        driver.frame();
    }
    // A strip across the window's top, the only one shown.
    core::Ref<OFTickerView> showStrip() {
        if (strip) strip->removeFromSuperview();
        strip = OFTickerView::tickerWithDelegate<NoTickerDelegate>(nullptr, gfx::makeRect(0, 20, 320, 24));
        window->addSubview(strip.get());
        return strip;
    }
    ui::testing::Driver driver;
    core::Ref<ui::Window> window;
    core::Ref<OFTickerView> strip;
};

Stage& stage() {
    static Stage* s = new Stage;  // lives for the process
    return *s;
}

void TickerStill(benchmark::State& state) {
    Stage& s = stage();
    core::Ref<OFTickerView> strip = s.showStrip();
    core::Ref<ui::Label> label = OFTickerView::messageLabel(kMessage, 24);
    label->setTransform(gfx::AffineTransform::makeTranslation(60, 0));  // where a scroll passes by
    strip->cropView()->addSubview(label.get());
    s.driver.frame();
    for (auto _ : state) s.driver.frame();
}

void TickerScrolling(benchmark::State& state) {
    Stage& s = stage();
    core::Ref<OFTickerView> strip = s.showStrip();
    int scrolls = 0;
    for (auto _ : state) {
        if (!strip->scrollInProgress()) {
            state.PauseTiming();
            strip->setText(kMessage);
            ++scrolls;
            state.ResumeTiming();
        }
        s.driver.frame();
    }
    if (scrolls == 0 || !strip->label()) state.SkipWithError("the ticker did not scroll");
}

BENCHMARK(TickerStill)->Unit(benchmark::kMillisecond);
BENCHMARK(TickerScrolling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv, {{"ticker frame", "TickerScrolling", "TickerStill"}},
                                "(320 x 480 headless; compositor frame, real time)");
}
