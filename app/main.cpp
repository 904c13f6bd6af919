// The game's executable: starts the platform, opens a window (or plays
// headless), makes the director and its GL view, runs the first scene and the
// main run loop.
//
//   varnotrek [--headless] [--frames N] [--screenshot FILE.png]
//
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY set), or when no
// window can be opened, it plays headless. Headless it stops after 120 frames
// unless --frames says otherwise; in a window it plays until the window is
// closed or N frames were presented. --screenshot writes the last frame as a
// PNG file when it stops. Exit status: 0, 1 on failure, 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/TestPattern.h"
#include "engine/director/CCDirector.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/Display.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

namespace {

constexpr uint64_t kHeadlessFrames = 120;

struct Options {
    bool headless = false;
    uint64_t frames = 0;  // 0: the default for the display
    std::string screenshot;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: varnotrek [--headless] [--frames N] [--screenshot FILE.png]\n"
                 "  --headless          play without a window (also when there is no display)\n"
                 "  --frames N          stop after N frames (headless default %llu; windowed: until closed)\n"
                 "  --screenshot FILE   write the last frame as a PNG file\n",
                 static_cast<unsigned long long>(kHeadlessFrames));
}

// False, with the reason on stderr, for a bad command line.
bool parse(int argc, char** argv, Options* options, bool* help) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            *help = true;
        } else if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--frames" && hasValue) {
            const char* text = argv[++i];
            char* end = nullptr;
            const unsigned long long n = std::strtoull(text, &end, 10);
            if (*text < '0' || *text > '9' || *end != '\0' || n == 0) {
                std::fprintf(stderr, "varnotrek: --frames needs a whole number above 0, not \"%s\"\n", text);
                return false;
            }
            options->frames = n;
        } else if (arg == "--screenshot" && hasValue && argv[i + 1][0] != '\0') {
            options->screenshot = argv[++i];
        } else {
            std::fprintf(
                stderr, "varnotrek: %s \"%s\"\n",
                arg == "--frames" || arg == "--screenshot" ? "missing value for" : "unknown argument",
                arg.c_str());
            return false;
        }
    }
    return true;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

int play(const Options& options) {
    core::RunLoop* loop = core::RunLoop::initMain();
    const gfx::Rect screen = ui::Screen::mainScreen().bounds();

    bool headless = options.headless || !hasDisplay();
    if (!headless && !gl::Display::openWindow("Varnotrek", static_cast<int>(screen.width()),
                                              static_cast<int>(screen.height()))) {
        core::log("Varnotrek: no window can be opened; playing headless");
        headless = true;
    }
    if (headless && !gl::Display::openHeadless()) {
        core::log("Varnotrek: no OpenGL ES 1.1 display");
        return 1;
    }
    const uint64_t frames = options.frames ? options.frames : headless ? kHeadlessFrames : 0;

    ui::Application::sharedApplication().setStatusBarHidden(true);
    if (!CCDirector::setDirectorType(CCDirectorType::DisplayLink))
        CCDirector::setDirectorType(CCDirectorType::Timer);
    CCDirector* director = CCDirector::sharedDirector();
    CCTouchDispatcher::sharedDispatcher();  // the view hands its touches to it

    core::Ref<ui::Window> window = ui::Window::windowWithFrame(screen);
    window->makeKeyAndVisible();
    director->attachInWindow(window);  // RGB565, no depth buffer
    core::Ref<EAGLView> view(director->openGLView());
    EAGLView::setPointerReceiver(view);  // the window's mouse and fingers become its touches
    director->runWithScene(makeTestPatternScene());

    // Before every pass: the window's events and layout, and the way out.
    loop->addObserver([&] {
        gl::Display::pumpEvents();
        window->layoutIfNeeded();
        if (gl::Display::quitRequested() || (frames && view->layer()->presentedFrames() >= frames))
            loop->stop();
    });
    loop->run();

    int status = 0;
    if (!options.screenshot.empty()) {
        std::string error;
        if (view->layer()->writeScreenshot(options.screenshot, &error)) {
            core::log("Varnotrek: wrote %s", options.screenshot.c_str());
        } else {
            core::log("Varnotrek: screenshot failed: %s", error.c_str());
            status = 1;
        }
    }
    core::log("Varnotrek: %llu frames %s", static_cast<unsigned long long>(view->layer()->presentedFrames()),
              headless ? "headless" : "in a window");
    director->end();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!parse(argc, argv, &options, &help)) {
        usage(stderr);
        return 2;
    }
    if (help) {
        usage(stdout);
        return 0;
    }
    try {
        return play(options);
    } catch (const std::exception& e) {
        core::log("Varnotrek: uncaught exception: %s", e.what());
        return 1;
    }
}
