// The game's executable: starts the platform, opens a window (or plays
// headless), makes the director and its GL view, runs the first scene and the
// main run loop. The command line is read by CommandLine.h:
//
//   varnotrek [--headless] [--frames N] [--screenshot FILE.png] [--scene NAME]
//   varnotrek --list-scenes
//
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY set), or when no
// window can be opened, it plays headless. Headless it stops after 120 frames
// unless --frames says otherwise; in a window it plays until the window is
// closed or N frames were presented. --screenshot writes the last frame as a
// PNG file when it stops. --scene starts with a registered scene (AppScenes.h)
// instead of the default one. Exit status: 0, 1 on failure, 2 on a bad
// command line (an unknown scene too).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/AppScenes.h"
#include "app/CommandLine.h"
#include "engine/director/CCDirector.h"
#include "engine/support/KeyboardTilt.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/Display.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

namespace {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

int play(const app::PlayOptions& options) {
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
    const uint64_t frames = options.frames ? options.frames : headless ? app::kHeadlessFrames : 0;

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
    KeyboardTilt::attach();              // I, J, K and L tilt the accelerometer
    core::Ref<CCScene> scene = options.scene->make();
    if (!scene) {
        core::log("Varnotrek: the scene \"%s\" could not be made", options.scene->name.c_str());
        director->end();
        return 1;
    }
    core::log("Varnotrek: scene %s", options.scene->name.c_str());
    director->runWithScene(scene);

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
    app::SceneRegistry scenes;
    app::registerAppScenes(scenes);
    const app::CommandLine command =
        app::readCommandLine(std::vector<std::string>(argv + 1, argv + argc), scenes, app::kDefaultScene);
    std::fputs(command.out.c_str(), stdout);
    std::fputs(command.err.c_str(), stderr);
    if (command.action == app::CommandLine::Action::Exit) return command.exitStatus;
    try {
        return play(command.options);
    } catch (const std::exception& e) {
        core::log("Varnotrek: uncaught exception: %s", e.what());
        return 1;
    }
}
