#include "app/Launch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Crawler.h"
#include "app/FrameScript.h"
#include "app/RunDriver.h"
#include "app/ScreenLog.h"
#include "app/WindowLifecycle.h"
#include "app/WindowSize.h"
#include "engine/director/CCDirector.h"
#include "engine/support/KeyboardTilt.h"
#include "game/Online.h"
#include "game/Random.h"
#include "game/ReplayClock.h"
#include "game/VarnotrekAppDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/gl/Display.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Window.h"

namespace {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The window's pointers, keys, text and composition go to the application
// (its touch router and text input); the script's taps take the pointer
// entry too. Keys the application leaves steer or pause the run (RunDriver.h). Window events
// are posted by WindowLifecycle, and a close request is the display's quit
// flag, so the application skips those.
void routeInputToTheApplication(app::RunDriver& driver) {
    EAGLView::setPointerReceiver(nullptr);
    gl::Display::setPointerHandler(
        [](const gl::PointerEvent& event) { ui::Application::sharedApplication().handleInput(event); });
    gl::Display::setInputHandler(
        [&driver](const gl::InputEvent& event) { app::deliverInput(event, driver.runKeys()); });
}

// A player's window (WindowSize.h): opened at the size chosen for the
// desktop's work area, chosen again once the window manager's frame is
// known, and its size kept in the settings at the end when the player (or
// the window manager) changed it.
class PlayersWindow {
public:
    explicit PlayersWindow(app::WindowExtent game) : game_(game) {
        int width = 0, height = 0;
        if (gl::Display::desktopWorkArea(&width, &height)) workArea_ = app::WindowExtent{width, height};
        stored_ = app::storedWindowSize(core::UserDefaults::standard());
        chosen_ = app::chooseWindowSize(game_, workArea_, {}, stored_);
    }
    app::WindowExtent opening() const { return chosen_; }
    void opened() {
        app::WindowExtent frame;
        gl::Display::windowDecorations(&frame.width, &frame.height);
        const app::WindowExtent fitted = app::chooseWindowSize(game_, workArea_, frame, stored_);
        if (fitted != chosen_) gl::Display::resizeWindow(fitted.width, fitted.height);
        chosen_ = fitted;
    }
    void keepThePlayersSize() const {
        app::WindowExtent now;
        gl::Display::windowSize(&now.width, &now.height);
        if (now.width <= 0 || now.height <= 0 || now == chosen_) return;
        core::UserDefaults& settings = core::UserDefaults::standard();
        app::storeWindowSize(settings, now);
        settings.synchronize();
    }

private:
    app::WindowExtent game_;
    std::optional<app::WindowExtent> workArea_;
    std::optional<app::WindowExtent> stored_;
    app::WindowExtent chosen_;
};

int play(const app::PlayOptions& options) {
    gl::Display::keepFreedHeapForFrames();
    core::RunLoop* loop = core::RunLoop::initMain();
    const gfx::Size sceneScreen = options.scene->screen;
    ui::Screen::mainScreen().setBounds(gfx::makeRect(0, 0, sceneScreen.width, sceneScreen.height));
    const gfx::Rect screen = ui::Screen::mainScreen().bounds();

    bool headless = options.headless || !hasDisplay();
    const app::WindowExtent gameSize{static_cast<int>(screen.width()), static_cast<int>(screen.height())};
    std::optional<PlayersWindow> playersWindow;
    if (!headless && options.playersLaunch) playersWindow.emplace(gameSize);
    const app::WindowExtent opening = playersWindow ? playersWindow->opening() : gameSize;
    if (!headless && !gl::Display::openWindow(
                         "Varnotrek", opening.width, opening.height,
                         playersWindow ? gl::Display::Sizing::Resizable : gl::Display::Sizing::Fixed)) {
        core::log("Varnotrek: no window can be opened; playing headless");
        headless = true;
        playersWindow.reset();
    }
    if (playersWindow) playersWindow->opened();
    if (headless && !gl::Display::openHeadless()) {
        core::log("Varnotrek: no OpenGL ES 1.1 display");
        return 1;
    }
    app::RunDriver driver(options);
    // A crawl ends the run itself, however many frames it takes.
    const uint64_t frames = options.frames                                          ? options.frames
                            : headless && !driver.decidesTheEnd() && !options.crawl ? app::kHeadlessFrames
                                                                                    : 0;

    // A replayable run: one seed, and time that moves only with the frames.
    std::unique_ptr<core::ManualClock> steppedClock;
    if (options.seed) {
        game::setFixedSeed(*options.seed);
        steppedClock = std::make_unique<game::ReplayClock>();
    }

    // The compositor first: the director's first present already composes.
    ui::Compositor& compositor = ui::Compositor::shared();
    core::Ref<game::VarnotrekAppDelegate> delegate(new game::VarnotrekAppDelegate);
    core::log("Varnotrek: scene %s", options.scene->name.c_str());
    if (!delegate->applicationDidFinishLaunching(options.scene->make)) {
        core::log("Varnotrek: the scene \"%s\" could not be started", options.scene->name.c_str());
        ui::Application::sharedApplication().post(ui::LifecycleEvent::WillTerminate);
        return 1;
    }
    CCDirector* director = CCDirector::sharedDirector();
    KeyboardTilt::attach();  // I, J, K and L tilt the accelerometer
    app::postWindowEventsAsLifecycle();
    ui::Application::sharedApplication().watchDesktopEvents();  // memory warnings, resuming from sleep
    routeInputToTheApplication(driver);
    app::FrameScript script(options.taps, options.screenshots, app::kTextTapPatience,
                            app::dashboardIsSliding);
    ui::Window* window = delegate->window();

    // Before every pass: the window's events and layout, the screen log, the script, the
    // run's end and steering, the way out, and the stepped clock moved on to
    // what is due next.
    // A decided run (or the last of the frames asked for) ends once the
    // online client has finished the player's login, scores and unlocks, or
    // after kOnlineSettleTime of real time (what is left stays pending for
    // the next launch).
    app::RunDriver::Outcome outcome = app::RunDriver::Outcome::Running;
    std::optional<std::chrono::steady_clock::time_point> decidedAt;
    app::ScreenLog screenLog;
    std::optional<app::Crawler> crawler;
    if (options.crawl) crawler.emplace(*options.crawl);
    loop->addObserver([&] {
        gl::Display::pumpEvents();
        window->layoutIfNeeded();
        gl::Drawable* screenFrames = compositor.screenTarget();
        // The log says what the screen shows before the script taps on it.
        screenLog.check(director);
        script.frameDone(screenFrames);
        if (crawler && screenFrames) crawler->check(screenFrames->presentedFrames());
        if (outcome == app::RunDriver::Outcome::Running) outcome = driver.outcome(director);
        driver.steer(director, core::Clock::current().now());
        const bool decided =
            outcome != app::RunDriver::Outcome::Running || (crawler && crawler->finished()) ||
            (frames && screenFrames && screenFrames->presentedFrames() >= frames + script.delay());
        if (decided && !decidedAt) decidedAt = std::chrono::steady_clock::now();
        const bool busy = decided && game::online().isBusy();
        const bool settling = busy && std::chrono::steady_clock::now() - *decidedAt < app::kOnlineSettleTime;
        if (busy && !settling)
            core::log(
                "Varnotrek: the online client is still busy after %lld s; what it was sending stays "
                "pending for the next launch",
                static_cast<long long>(app::kOnlineSettleTime.count()));
        if ((decided && !settling) || gl::Display::quitRequested() || script.gaveUp()) loop->stop();
        if (steppedClock) {
            const double now = steppedClock->now();
            const double due = loop->nextFireDate();
            if (due > now) steppedClock->set(std::isfinite(due) ? due : now + 1.0 / 60);
        }
    });
    loop->run();

    gl::Drawable* screenFrames = compositor.screenTarget();
    const bool shotsWritten = script.finish(screenFrames);
    core::log("Varnotrek: %llu frames %s",
              static_cast<unsigned long long>(screenFrames ? screenFrames->presentedFrames() : 0),
              headless ? "headless" : "in a window");
    const bool runFailed =
        outcome == app::RunDriver::Outcome::Crashed || outcome == app::RunDriver::Outcome::Lost;
    // A crawl passes only when it walked to its end (not stopped by --frames or a closed window).
    const bool crawlFailed = crawler && !(crawler->finished() && crawler->ok());
    if (crawler && !crawler->finished()) core::log("Varnotrek: the crawl was stopped before its end");
    if (driver.decidesTheEnd())
        core::log("Varnotrek: the run %s", app::RunDriver::describe(outcome, director).c_str());
    if (playersWindow) playersWindow->keepThePlayersSize();
    gl::Display::setWindowEventHandler(nullptr);
    gl::Display::setPointerHandler(nullptr);
    gl::Display::setInputHandler(nullptr);
    ui::Application::sharedApplication().post(ui::LifecycleEvent::WillTerminate);
    ui::Compositor::reset();
    return shotsWritten && !runFailed && !crawlFailed ? 0 : 1;
}

}  // namespace

namespace app {

int launch(int argc, char** argv, const SceneRegistry& scenes) {
    const std::string program = argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string()
                                                       : std::string("varnotrek");
    const CommandLine command =
        readCommandLine(std::vector<std::string>(argv + 1, argv + argc), scenes, kDefaultScene, program);
    std::fputs(command.out.c_str(), stdout);
    std::fputs(command.err.c_str(), stderr);
    if (command.action == CommandLine::Action::Exit) return command.exitStatus;
    try {
        return play(command.options);
    } catch (const std::exception& e) {
        core::log("Varnotrek: uncaught exception: %s", e.what());
        return 1;
    }
}

}  // namespace app
