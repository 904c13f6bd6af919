#include "platform/ui/testing/Driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/View.h"

namespace ui::testing {
namespace {

constexpr double kFrame = 1.0 / 60;
// Each driver's own clock starts after the last one's end, so timers an
// earlier driver's test left on the main run loop are due, not stuck in a
// future that a fresh clock would take long to reach. (The UI's frame timer
// is re-armed on whatever clock a driver runs on: see the constructor.)
double gNextClockStart = 1000.0;

}  // namespace

Driver::Driver(DriverOptions options) {
    if (options.clock) {
        clock_ = options.clock;
    } else {
        ownClock_ = std::make_unique<core::ManualClock>(gNextClockStart);
        clock_ = ownClock_.get();
    }
    core::RunLoop::initMain();
    // A frame timer an earlier driver of the process left armed fires on
    // this driver's clock (a caller's clock may start before its fire date).
    FrameTimer::shared().rearmOnCurrentClock();
    // Sheets, popovers and the keyboard are process-wide: a test without a
    // driver may have left one up, which would take this driver's taps.
    removeProcessWideOverlays();
    gl::Display::keepFreedHeapForFrames();  // as the game's launch does
    if (!gl::Display::openHeadless()) throw core::Exception("GLUnavailable", "no OpenGL ES 1.1 display");
    Screen& screen = Screen::mainScreen();
    screen.setBounds(gfx::makeRect(0, 0, options.screen.width, options.screen.height));
    screen.setScale(options.scale);
    Compositor::shared().setTargetSize(options.targetWidth, options.targetHeight);
}

Driver::~Driver() {
    gNextClockStart = std::max(gNextClockStart, clock_->now() + 1);
    removeProcessWideOverlays();
    Compositor::reset();
}

void Driver::removeProcessWideOverlays() {
    ModalSheet::removeAll();
    Popover::removeAll();
    Keyboard::reset();
}

void Driver::step() {
    clock_->advance(kFrame);
    core::RunLoop::main()->runOnce(false);
}

void Driver::advance(double seconds) {
    const int frames = std::max(1, int(std::lround(seconds / kFrame)));
    for (int i = 0; i < frames; ++i) step();
}

void Driver::frame() {
    const uint64_t before = composedFrames();
    step();
    if (composedFrames() == before && !compositor().compose())
        throw core::Exception("GLUnavailable", "the compositor could not compose a frame");
}

void Driver::pointer(gl::PointerEvent::Phase phase, gfx::Point p, int64_t id) {
    // Screen points → target pixels → window points (target pixels over the scale).
    const Compositor& c = compositor();
    const float s = c.letterboxScale(), scale = Screen::mainScreen().scale();
    gl::PointerEvent event;
    event.phase = phase;
    event.id = id;
    event.x = (c.letterboxOrigin().x + p.x * s) / scale;
    event.y = (c.letterboxOrigin().y + p.y * s) / scale;
    event.timestamp = clock_->now();
    Application::sharedApplication().handleInput(event);
}

void Driver::type(const std::string& utf8) {
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = std::min(utf8.size(), start + gl::TextEvent::kMaxBytes);
        while (end < utf8.size() && end > start && (uint8_t(utf8[end]) & 0xC0) == 0x80)
            --end;  // whole characters
        gl::TextEvent event;
        event.text = utf8.substr(start, end - start);
        event.timestamp = clock_->now();
        Application::sharedApplication().handleInput(event);
        start = end;
    }
}

void Driver::key(gl::Key k, uint16_t mods, char32_t character) {
    gl::KeyEvent event;
    event.key = k;
    event.mods = mods;
    event.character = character;
    event.timestamp = clock_->now();
    Application::sharedApplication().handleInput(event);
    event.pressed = false;
    Application::sharedApplication().handleInput(event);
}

void Driver::compose(const std::string& utf8, int start, int length) {
    gl::EditingEvent event;
    event.text = utf8;
    event.start = start;
    event.length = length;
    event.timestamp = clock_->now();
    Application::sharedApplication().handleInput(event);
}

void Driver::press(gfx::Point p, int64_t id) {
    pointer(gl::PointerEvent::Phase::Began, p, id);
}
void Driver::move(gfx::Point p, int64_t id) {
    pointer(gl::PointerEvent::Phase::Moved, p, id);
}
void Driver::release(gfx::Point p, int64_t id) {
    pointer(gl::PointerEvent::Phase::Ended, p, id);
}

void Driver::tap(gfx::Point p) {
    press(p);
    release(p);
}

void Driver::tap(const View* view) {
    const gfx::Rect& b = view->bounds();
    tap(view->convertPointToWindow({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}));
}

void Driver::drag(gfx::Point from, gfx::Point to, int steps) {
    steps = std::max(1, steps);
    press(from);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    release(to);
}

const gl::Pixels& Driver::image() {
    if (cachedFrame_ != composedFrames()) {
        gl::Drawable* target = compositor().screenTarget();
        cache_ = target ? target->readPixels() : gl::Pixels{};
        cachedFrame_ = composedFrames();
    }
    return cache_;
}

size_t Driver::pixelsUnlikeAWholeRedraw(View& root) {
    const std::vector<uint8_t> screen = image().topDown();
    const core::Ref<Image> whole = compositor().snapshot(root);
    if (!whole || !whole->pixels() ||
        screen.size() != size_t(whole->pixels()->width()) * whole->pixels()->height() * 4)
        return ~size_t(0);
    size_t differing = 0;
    for (size_t i = 0; i < screen.size(); i += 4)
        differing += !std::equal(&screen[i], &screen[i] + 4, whole->pixels()->rgba() + i);
    return differing;
}

uint32_t Driver::pixel(float x, float y) {
    const gl::Pixels& frame = image();
    const Compositor& c = compositor();
    const int px = int(std::floor(c.letterboxOrigin().x + x * c.letterboxScale()));
    const int row = int(std::floor(c.letterboxOrigin().y + y * c.letterboxScale()));
    if (px < 0 || row < 0) return 0;
    return frame.at(px, frame.height - 1 - row);
}

bool Driver::save(const std::string& path, std::string* error) {
    gl::Drawable* target = compositor().screenTarget();
    if (!target) {
        if (error) *error = "nothing composed yet";
        return false;
    }
    return target->writeScreenshot(path, error);
}

}  // namespace ui::testing
