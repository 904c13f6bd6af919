/*
 * Brings the game up through a host that supplies the window, the director and the view, then
 * passes application notifications to the director. Start-up gives up at the first failure, of the
 * view or the scene, before it observes any event or starts the online client. The event methods
 * fetch the shared director instead of keeping the host's pointer, so a host has to hand in that
 * same director for events to reach the running game.
 */
#include "game/VarnotrekAppDelegate.h"

#include <utility>

#include "engine/director/CCDirector.h"
#include "engine/support/EAGLView.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "game/Menu.h"
#include "game/Online.h"
#include "game/Random.h"
#include "game/ScoreFile.h"
#include "game/Sound.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gl/Display.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

namespace game {

VarnotrekAppDelegate::~VarnotrekAppDelegate() {
    // The observers' lambdas hold this pointer, so they must be removed before the object goes.
    if (observing_) core::NotificationCenter::defaultCenter().removeObserver(this);
}

core::Ref<ui::Window> WindowHost::window(const gfx::Rect& screen) {
    return ui::Window::windowWithFrame(screen);
}

CCDirector* WindowHost::director() {
    // The type has to be settled before sharedDirector() makes the director.
    if (!CCDirector::setDirectorType(CCDirectorType::DisplayLink))
        CCDirector::setDirectorType(CCDirectorType::Timer);
    return CCDirector::sharedDirector();
}

core::Ref<EAGLView> WindowHost::view(ui::Window& window, CCDirector& director) {
    core::Ref<EAGLView> view = EAGLView::viewWithFrame(window.bounds(), gl::ColorFormat::RGB565, 0, false);
    // Leaves before the director or the window is touched, so a failed view changes neither.
    if (!view) return view;
    director.setOpenGLView(view);
    window.addSubview(view);
    return view;
}

bool VarnotrekAppDelegate::applicationDidFinishLaunching(const SceneMaker& firstScene, GameHost* host) {
    WindowHost ownHost;
    // The local host may end with this call, since only the window it made is kept, in window_.
    if (!host) host = &ownHost;
    seedRandom();
    // The returned rows are dropped; the call is made for its effect on the file.
    prepareScoreFile();

    ui::Application::sharedApplication().setStatusBarHidden(true);  // the menus centre on the whole screen
    window_ = host->window(ui::Screen::mainScreen().bounds());

    CCDirector* director = host->director();
    // The result is unused: the call makes sure the dispatcher exists before there is a view to
    // feed it.
    CCTouchDispatcher::sharedDispatcher();  // the view hands its touches to it
    director->setDeviceOrientation(ui::Orientation::Portrait);
    director->setDisplayFPS(false);
    director->setAnimationInterval(1.0 / 60);

    core::Ref<EAGLView> view = host->view(*window_, *director);
    // After this failure window() still answers the window, though it has not been shown.
    if (!view) {
        core::log("Varnotrek: the GL view cannot be made");
        return false;
    }
    window_->makeKeyAndVisible();
    // The window's mouse and fingers become touches of the view they hit:
    // the GL view, or the UI above it.
    gl::Display::setPointerHandler(
        [](const gl::PointerEvent& event) { ui::Application::sharedApplication().handleInput(event); });

    director->setDeviceOrientation(ui::Orientation::Portrait);
    // Reverses the false set before the view was made, so the display stays on from here.
    director->setDisplayFPS(true);
    view->setMultipleTouchEnabled(true);
    // The default applies to textures made after it is set, so it has to come before the first
    // scene loads its pictures.
    CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat::RGBA8888);

    // Only an empty maker selects the menu; a maker that answers null ends the launch below.
    core::Ref<CCScene> scene = firstScene ? firstScene() : Menu::scene();
    if (!scene) {
        core::log("Varnotrek: the first scene cannot be made");
        return false;
    }
    director->runWithScene(scene);
    observeApplicationEvents();

    online().initialize(productCredentials());
    return true;
}

void VarnotrekAppDelegate::observeApplicationEvents() {
    // A second subscription would make one notification call the director twice, for instance when
    // a test subscribes and then launches.
    if (observing_) return;
    observing_ = true;
    const std::pair<const char*, void (VarnotrekAppDelegate::*)()> calls[] = {
        {core::kApplicationWillResignActiveNotification, &VarnotrekAppDelegate::applicationWillResignActive},
        {core::kApplicationDidBecomeActiveNotification, &VarnotrekAppDelegate::applicationDidBecomeActive},
        {core::kApplicationDidReceiveMemoryWarningNotification,
         &VarnotrekAppDelegate::applicationDidReceiveMemoryWarning},
        {core::kApplicationDidEnterBackgroundNotification,
         &VarnotrekAppDelegate::applicationDidEnterBackground},
        {core::kApplicationWillEnterForegroundNotification,
         &VarnotrekAppDelegate::applicationWillEnterForeground},
        {core::kApplicationWillTerminateNotification, &VarnotrekAppDelegate::applicationWillTerminate},
        {core::kApplicationSignificantTimeChangeNotification,
         &VarnotrekAppDelegate::applicationSignificantTimeChange},
    };
    // The member pointer is copied into the lambda because the table is local and gone by the time
    // a notification arrives.
    for (const auto& [name, call] : calls)
        core::NotificationCenter::defaultCenter().addObserver(
            this, name, nullptr, [this, call = call](core::Notification*) { (this->*call)(); });
}

void VarnotrekAppDelegate::applicationWillResignActive() {
    CCDirector::sharedDirector()->pause();
}

void VarnotrekAppDelegate::applicationDidBecomeActive() {
    CCDirector::sharedDirector()->resume();
}

void VarnotrekAppDelegate::applicationDidReceiveMemoryWarning() {
    CCDirector::sharedDirector()->purgeCachedData();
}

// Separate from the pause on resigning active: returning to the foreground restarts the animation,
// but the director is resumed only when the application becomes active.
void VarnotrekAppDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->stopAnimation();
}

void VarnotrekAppDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->startAnimation();
}

void VarnotrekAppDelegate::applicationWillTerminate() {
    // Ended first, so scenes that go with the director can still reach the online client.
    CCDirector::sharedDirector()->end();
    online().shutdown();
    endSound();  // after the scenes, which may still stop their sounds as they go
}

// Keeps a jump of the clock out of the game's time: one hour forward could otherwise count as a
// single step of 3600 s.
void VarnotrekAppDelegate::applicationSignificantTimeChange() {
    CCDirector::sharedDirector()->setNextDeltaTimeZero(true);
}

}  // namespace game
