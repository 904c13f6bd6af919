// Sections: the display's state · opening · events · quitting and handlers · text input and the clipboard ·
//     the backend

#include "platform/gl/Display.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/gl/Backend.h"
#include "platform/gl/GL.h"

namespace gl {

// --- the display's state -------------------------------------------------------------------------

namespace {

// The process's one display record. The mutex is held while a display opens and while kind or the
// main thread is asked for; the handlers, the mouse flag and the text fields are used without it
// and so rely on being touched from the main thread. The quit flag is atomic, so it can be raised
// and read without the lock.
struct State {
    std::mutex mutex;
    DisplayKind kind = DisplayKind::Unopened;
    detail::Backend backend;
    std::thread::id mainThread;
    std::atomic<bool> quit{false};
    std::function<void(const PointerEvent&)> pointerHandler;
    std::function<void(const KeyEvent&)> keyHandler;
    std::function<void(WindowEvent)> windowHandler;
    std::function<void(const InputEvent&)> inputHandler;
    // True from a left-button press until its release or the loss of focus. Mouse motion becomes
    // Moved events while it is set.
    bool mouseDown = false;
    // Text input as asked for (the only record of it headless).
    bool textInputActive = false;
    bool screenKeyboard = false;  // SDL says typing needs a keyboard on the screen
    gfx::Rect textInputRect;
    // Stands in for the system clipboard while there is no window; clipboardText and
    // setClipboardText choose by the window pointer.
    std::string headlessClipboard;
};

// Never destroyed: contexts and drawables may be released during exit.
State& state() {
    // The language runs this initialiser once, even when two threads make the first call together.
    static State* s = new State;
    return *s;
}

// Looks for `name` as a whole word in a space-separated list; a null list, as EGL returns on
// failure, has no extensions. Searching "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image"
// first hits offset 0, where '_' follows, so the search moves on 13 characters and accepts the hit
// at 19, which has a space before it and the end after it.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t len = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += len) {
        // The start of the list is tested first, so p[-1] is not read in front of the string.
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[len] == ' ' || p[len] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// Tries Mesa's surfaceless platform first, which needs no window system, then the default display.
// A display counts once eglInitialize has accepted it, so a handle that cannot be initialised
// leads on to the next choice.
EGLDisplay openEglDisplay() {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                               reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}

// Called with the state's mutex held.
bool openHeadlessLocked(State& s) {
    // An open window satisfies this too, so detail::backend() can call it for every request and
    // get whichever display came first.
    if (s.kind != DisplayKind::Unopened) return true;
    EGLDisplay display = openEglDisplay();
    if (display == EGL_NO_DISPLAY) {
        core::log("gl: no EGL display can be opened (error 0x%04X)", eglGetError());
        return false;
    }
    // The surface type is named because EGL otherwise asks for window support, which a display
    // without windows may not offer.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds with a count of 0 when nothing matches, so the count is tested as
    // well as the result.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        core::log("gl: the EGL display offers no OpenGL ES 1 configuration");
        return false;
    }
    // The state is written after the last step that can fail. A failed opening therefore leaves
    // the kind Unopened, and the next call tries again.
    s.backend.display = display;
    s.backend.config = config;
    s.backend.surfaceless =
        hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // Whichever thread opens the display becomes the main thread, also when its first context
    // opened it by way of detail::backend().
    s.mainThread = std::this_thread::get_id();
    s.kind = DisplayKind::Headless;
    return true;
}

// SDL's drivers that show nothing. With no window system reachable SDL falls
// back to them, and a "window" there would draw frames no one sees; they
// count only when asked for by name (SDL_VIDEODRIVER, as tests do).
bool showsNothingUnasked(const char* driver) {
    // With SDL_VIDEODRIVER unset, "offscreen" gives true; with it set to "offscreen", false. Any
    // other driver, or none, gives false here.
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || std::strcmp(asked, driver) != 0;
}

// Undoes openWindow's steps in reverse: the context is released and deleted before its window
// goes, and the video start is given back last. A null window or context means that step was not
// reached. The reason is logged first because it may be SDL's own error buffer, which the clean-up
// calls can overwrite.
void failWindow(SDL_Window* window, SDL_GLContext context, const char* why) {
    core::log("gl: cannot open a window: %s", why);
    if (context) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

// --- opening -------------------------------------------------------------------------------------

// In a virtual machine a page fault costs as much as the driver's copy of
// its 33-KB state record (made per change of texture or blending) many times
// over; the limits are those the C library's own adaptive thresholds may
// reach.
void Display::keepFreedHeapForFrames() {
    // Both limits are needed. Setting either one stops the C library from adapting its thresholds,
    // so with the trim limit alone the mmap threshold would no longer grow, and large frame blocks
    // would keep being mapped and unmapped one by one. The shifts give 33,554,432 and 4,194,304
    // bytes.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

bool Display::openHeadless() {
    State& s = state();
    // Held for the whole opening, so of two threads that ask at once the second finds the display
    // already open.
    std::lock_guard<std::mutex> lock(s.mutex);
    return openHeadlessLocked(s);
}

// Starts SDL video, makes the window and a short-lived context, takes the EGL handles from that
// context and stores them once every check has passed. It has to run before the first GL context
// of the process is made, because detail::backend() would open the headless display and this call
// would then fail.
bool Display::openWindow(const std::string& title, int width, int height, Sizing sizing) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.kind != DisplayKind::Unopened) {
        core::log("gl: cannot open a window: a display is already open");
        return false;
    }
    // One EGL path for every context: SDL's window surface through EGL on X11
    // as on Wayland. The environment can still override this hint.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Long IME compositions arrive whole (SDL_TEXTEDITING_EXT).
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        core::log("gl: cannot open a window: %s", SDL_GetError());
        return false;
    }
    // Asked after video has started, since SDL picks its driver during that call.
    if (showsNothingUnasked(SDL_GetCurrentVideoDriver())) {
        failWindow(nullptr, nullptr, "no window system can be reached (check DISPLAY or WAYLAND_DISPLAY)");
        return false;
    }
    // These must be set before SDL_CreateWindow, which chooses the window's pixel format from
    // them. No depth buffer is asked for: a presented frame is one flat quad drawn with the depth
    // test off.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (sizing == Sizing::Resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        failWindow(nullptr, nullptr, SDL_GetError());
        return false;
    }
    // A first context, only to learn the EGL display, configuration and
    // window surface that SDL chose; our own contexts are made on them.
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    if (!probe) {
        failWindow(window, nullptr, SDL_GetError());
        return false;
    }
    // SDL leaves a newly made context current, so EGL's current handles are the ones SDL chose for
    // this window.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLContext context = eglGetCurrentContext();
    // EGL has nothing current when SDL made the context by another route, such as GLX with the
    // hint above overridden.
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT) {
        failWindow(window, probe, "the window's GL does not run through EGL");
        return false;
    }
    // The prefix is 15 characters long. An ES 2 context reports "OpenGL ES 2", which differs at
    // the tenth character, a space in place of the hyphen.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES-CM 1.", 15) != 0) {
        failWindow(window, probe, "the window offers no OpenGL ES 1.1 context");
        return false;
    }
    // Contexts made later must be compatible with the window's surface, so they need the very
    // configuration of the probe. EGL hands out its ID here; choosing by that ID, which makes EGL
    // ignore other attributes, turns it back into a handle.
    EGLint configId = 0;
    eglQueryContext(display, context, EGL_CONFIG_ID, &configId);
    const EGLint attributes[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        failWindow(window, probe, "the window's EGL configuration cannot be found again");
        return false;
    }
    // The probe is released before it is deleted, since EGL puts off destroying a context that is
    // still current. The window, and with it the surface stored below, stays.
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(probe);

    // No step from here on can make the opening fail, so the state changes as a whole or not at
    // all.
    s.backend.display = display;
    s.backend.config = config;
    s.backend.surfaceless =
        hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    s.backend.window = window;
    s.backend.windowSurface = surface;
    s.mainThread = std::this_thread::get_id();
    s.kind = DisplayKind::Window;
    // SDL turns text input on when video starts. With a physical keyboard it
    // stays on for the window's life and pumpEvents hands text on only while
    // a field has asked: key presses become text when SDL reads them from the
    // window system, so turning it on when a click focuses a field would lose
    // the keys typed right after the click that SDL has already read. A
    // screen keyboard shows while text input is on: off until a field asks.
    s.screenKeyboard = SDL_HasScreenKeyboardSupport() == SDL_TRUE;
    if (s.screenKeyboard) SDL_StopTextInput();
    s.textInputActive = false;
    return true;
}

// Takes the mutex, which is not recursive: code that already holds it must read the field
// directly.
DisplayKind Display::kind() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.kind;
}

// Gives the drawable's size, the one glViewport needs when a frame is presented; windowSize gives
// the size in points. Either pointer may be null, and without a window both results are 0.
void Display::windowPixelSize(int* width, int* height) {
    int w = 0, h = 0;
    if (SDL_Window* window = state().backend.window) SDL_GL_GetDrawableSize(window, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// SDL's usable bounds are the X work area (_NET_WORKAREA) cut to the first
// screen, or the screen itself when the root window has none. Video is
// started for the question and stopped again (SDL counts the starts, so an
// open window keeps its own).
bool Display::desktopWorkArea(int* width, int* height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Rect area{};
    // The order matters: the bounds are not asked for when the driver shows nothing, and the whole
    // screen is tried when the usable bounds fail. An empty area counts as unknown. A 1920 × 1080
    // screen with a 40-point panel along the top gives 1920 × 1040.
    bool known = !showsNothingUnasked(SDL_GetCurrentVideoDriver()) &&
                 (SDL_GetDisplayUsableBounds(0, &area) == 0 || SDL_GetDisplayBounds(0, &area) == 0) &&
                 area.w > 0 && area.h > 0;
    // Reached whether or not the area is known, so each successful start above is matched by one
    // stop.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!known) return false;
    if (width) *width = area.w;
    if (height) *height = area.h;
    return true;
}

void Display::windowDecorations(int* width, int* height) {
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_Window* window = state().backend.window;
    // A failed query clears all four borders, so no partial answer enters the sums. Borders of 1
    // left, 1 right, 30 top and 1 bottom give 2 × 31.
    if (!window || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    if (width) *width = std::max(0, left + right);
    if (height) *height = std::max(0, top + bottom);
}

void Display::windowSize(int* width, int* height) {
    int w = 0, h = 0;
    if (SDL_Window* window = state().backend.window) SDL_GetWindowSize(window, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// Sends the request and does not wait for or check the answer; pumpEvents passes the change on as
// a ResizeEvent when SDL reports it.
void Display::resizeWindow(int width, int height) {
    if (SDL_Window* window = state().backend.window) SDL_SetWindowSize(window, width, height);
}

// False on every thread while nothing is open. Drawable::present relies on it to decide whether a
// frame can be shown at once, so it must not be called with the mutex held.
bool Display::isMainThread() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.kind != DisplayKind::Unopened && s.mainThread == std::this_thread::get_id();
}

// --- events --------------------------------------------------------------------------------------

namespace {

// Maps SDL's key codes to the engine's keys. Letters and digits share Key::Character, and
// pumpEvents adds which one it was; keys without an entry, such as F1, become Unknown. The
// keypad's Enter counts as Return.
Key keyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        default:
            break;
    }
    // Letters are their lower-case ASCII.
    if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9)) return Key::Character;
    return Key::Unknown;
}

// SDL's masks cover the left and right key together, so either Shift sets the one Shift flag. Caps
// Lock and Num Lock have no flag here and drop out.
uint16_t modsOf(Uint16 mod) {
    uint16_t mods = KeyMod::None;
    if (mod & KMOD_SHIFT) mods |= KeyMod::Shift;
    if (mod & KMOD_CTRL) mods |= KeyMod::Ctrl;
    if (mod & KMOD_ALT) mods |= KeyMod::Alt;
    if (mod & KMOD_GUI) mods |= KeyMod::Gui;
    return mods;
}

// Hands `event` to its own handler (pointer, key, window) and to the input handler.
void dispatch(const InputEvent& event) {
    // The specific handler runs before the input handler. Wheel, text, composition, resize and
    // quit events match none of the three branches and reach the input handler alone. The handlers
    // are looked up for each event, so one installed during the pump receives the events that
    // follow.
    if (const auto* pointer = std::get_if<PointerEvent>(&event)) {
        auto& handler = state().pointerHandler;
        if (handler) handler(*pointer);
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        auto& handler = state().keyHandler;
        if (handler) handler(*key);
    } else if (const auto* window = std::get_if<WindowEvent>(&event)) {
        auto& handler = state().windowHandler;
        if (handler) handler(*window);
    }
    auto& input = state().inputHandler;
    if (input) input(event);
}

}  // namespace

// Empties SDL's queue, turning each event into the engine's own type and running its handlers
// before the next is taken. What a handler changes, such as text input, therefore already holds
// for the next event in the queue.
void Display::pumpEvents() {
    State& s = state();
    if (!s.backend.window) return;
    // Finger positions are scaled by this size; mouse positions already come in window points.
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(s.backend.window, &windowW, &windowH);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        PointerEvent pointer;
        // SDL counts milliseconds and the events carry seconds: 1500 becomes 1.5.
        const double timestamp = event.common.timestamp / 1000.0;
        pointer.timestamp = timestamp;
        switch (event.type) {
            case SDL_QUIT:
                // The flag stays up until withdrawQuitRequest, and the rest of the queue is still
                // handled.
                s.quit = true;
                dispatch(QuitEvent{});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches also arrive as fingers; their mouse copies are skipped.
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                s.mouseDown = event.type == SDL_MOUSEBUTTONDOWN;
                pointer.phase = s.mouseDown ? PointerEvent::Phase::Began : PointerEvent::Phase::Ended;
                pointer.x = static_cast<float>(event.button.x);
                pointer.y = static_cast<float>(event.button.y);
                dispatch(pointer);
                break;
            case SDL_MOUSEMOTION:
                // Motion without the left button held is dropped, so hovering gives no pointer
                // events.
                if (event.motion.which == SDL_TOUCH_MOUSEID || !s.mouseDown) break;
                pointer.phase = PointerEvent::Phase::Moved;
                pointer.x = static_cast<float>(event.motion.x);
                pointer.y = static_cast<float>(event.motion.y);
                dispatch(pointer);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                pointer.phase = event.type == SDL_FINGERDOWN ? PointerEvent::Phase::Began
                                : event.type == SDL_FINGERUP ? PointerEvent::Phase::Ended
                                                             : PointerEvent::Phase::Moved;
                // Finger 0 becomes id 1; the mouse branches leave the id at its default.
                pointer.id = static_cast<int64_t>(event.tfinger.fingerId) + 1;
                // SDL gives touches as fractions of the window: 0.5 across a window 800 points
                // wide is x = 400, the same space as the mouse.
                pointer.x = event.tfinger.x * static_cast<float>(windowW);
                pointer.y = event.tfinger.y * static_cast<float>(windowH);
                dispatch(pointer);
                break;
            case SDL_MOUSEWHEEL: {
                if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
                // A flipped direction means SDL's values have the opposite sign, so they are
                // turned back: a flipped 1.5 becomes -1.5.
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                WheelEvent wheel;
                wheel.dx = event.wheel.preciseX * flip;
                wheel.dy = event.wheel.preciseY * flip;
                wheel.x = static_cast<float>(event.wheel.mouseX);
                wheel.y = static_cast<float>(event.wheel.mouseY);
                wheel.timestamp = timestamp;
                dispatch(wheel);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyEvent key;
                key.pressed = event.type == SDL_KEYDOWN;
                key.repeat = event.key.repeat != 0;
                key.timestamp = timestamp;
                key.key = keyOf(event.key.keysym.sym);
                key.mods = modsOf(event.key.keysym.mod);
                // The key code ignores Shift, so Shift+A gives 'a' (97) with Shift in mods. Typed
                // text comes through TextEvent instead.
                if (key.key == Key::Character) key.character = static_cast<char32_t>(event.key.keysym.sym);
                dispatch(key);
                break;
            }
            case SDL_TEXTINPUT: {
                // Tested for each event, not once per pump: a key or click handled earlier in this
                // loop may just have turned text input on, and the text queued behind it must then
                // arrive.
                if (!s.textInputActive) break;
                TextEvent text;
                // The length is bounded by SDL's fixed array, so the copy ends there even without
                // a terminator.
                text.text.assign(event.text.text, strnlen(event.text.text, sizeof event.text.text));
                text.timestamp = timestamp;
                dispatch(text);
                break;
            }
            case SDL_TEXTEDITING: {
                if (!s.textInputActive) break;
                EditingEvent editing;
                editing.text.assign(event.edit.text, strnlen(event.edit.text, sizeof event.edit.text));
                editing.start = event.edit.start;
                editing.length = event.edit.length;
                editing.timestamp = timestamp;
                dispatch(editing);
                break;
            }
            case SDL_TEXTEDITING_EXT: {
                EditingEvent editing;
                if (event.editExt.text) editing.text = event.editExt.text;
                // This event's text is allocated by SDL and belongs to the receiver. It is copied
                // first and freed before the test below, so a dropped composition is freed too.
                SDL_free(event.editExt.text);
                if (!s.textInputActive) break;
                editing.start = event.editExt.start;
                editing.length = event.editExt.length;
                editing.timestamp = timestamp;
                dispatch(editing);
                break;
            }
            case SDL_WINDOWEVENT:
                // The button's release may go to another window, so the press is ended here as
                // Cancelled, ahead of FocusLost. Clearing the flag keeps later motion from
                // arriving as a drag.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && s.mouseDown) {
                    s.mouseDown = false;
                    pointer.phase = PointerEvent::Phase::Cancelled;
                    dispatch(pointer);
                }
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        dispatch(WindowEvent::FocusLost);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        dispatch(WindowEvent::FocusGained);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        dispatch(WindowEvent::Minimized);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        dispatch(WindowEvent::Restored);
                        break;
                    // SDL sends this for size changes made by the program as well as by the user;
                    // data1 and data2 are the new width and height.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        dispatch(ResizeEvent{event.window.data1, event.window.data2});
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

// --- quitting and handlers -----------------------------------------------------------------------

bool Display::quitRequested() {
    // Reading does not clear the flag, so several loops can see the same request.
    return state().quit.load();
}

void Display::requestQuit() {
    state().quit = true;
}

void Display::withdrawQuitRequest() {
    state().quit = false;
}

// An empty function removes the handler; each use tests for that before calling.
void Display::setPointerHandler(std::function<void(const PointerEvent&)> handler) {
    state().pointerHandler = std::move(handler);
}

// Reaches the pointer handler alone, where pumpEvents would also call the input handler. A program
// that listens through the input handler needs deliverInputEvent.
void Display::deliverPointerEvent(const PointerEvent& event) {
    auto& handler = state().pointerHandler;
    if (handler) handler(event);
}

void Display::setKeyHandler(std::function<void(const KeyEvent&)> handler) {
    state().keyHandler = std::move(handler);
}

void Display::deliverKeyEvent(const KeyEvent& event) {
    auto& handler = state().keyHandler;
    if (handler) handler(event);
}

void Display::setWindowEventHandler(std::function<void(WindowEvent)> handler) {
    state().windowHandler = std::move(handler);
}

void Display::deliverWindowEvent(WindowEvent event) {
    auto& handler = state().windowHandler;
    if (handler) handler(event);
}

void Display::setInputHandler(std::function<void(const InputEvent&)> handler) {
    state().inputHandler = std::move(handler);
}

// The counterpart of the three calls above: a pointer, key or window event given here does not
// reach its specific handler.
void Display::deliverInputEvent(const InputEvent& event) {
    auto& handler = state().inputHandler;
    if (handler) handler(event);
}

// --- text input and the clipboard ----------------------------------------------------------------

void Display::startTextInput(const gfx::Rect& rect) {
    State& s = state();
    // Recorded before the window is tested, so headless callers can read both values back. A
    // second call while text input is on moves the rectangle.
    s.textInputActive = true;
    s.textInputRect = rect;
    if (!s.backend.window) return;
    // The casts cut fractions towards zero, as SDL takes whole numbers: 10.9 becomes 10.
    SDL_Rect r{static_cast<int>(rect.minX()), static_cast<int>(rect.minY()), static_cast<int>(rect.width()),
               static_cast<int>(rect.height())};
    SDL_SetTextInputRect(&r);
    // Without a screen keyboard SDL's text input has been on since the window opened, and the flag
    // above is enough to let text through.
    if (s.screenKeyboard) SDL_StartTextInput();
}

bool Display::needsScreenKeyboard() {
    const State& s = state();
    return s.backend.window && s.screenKeyboard;
}

// With a physical keyboard SDL keeps producing text and pumpEvents drops it by the flag; a screen
// keyboard has to be told to close.
void Display::stopTextInput() {
    State& s = state();
    s.textInputActive = false;
    if (s.backend.window && s.screenKeyboard) SDL_StopTextInput();
}

bool Display::isTextInputActive() {
    return state().textInputActive;
}

bool Display::keysComeAsText() {
    const State& s = state();
    // Asks SDL rather than textInputActive, which says whether a field wants the text, not whether
    // SDL is making any.
    return s.backend.window && SDL_IsTextInputActive() == SDL_TRUE;
}

gfx::Rect Display::textInputRect() {
    return state().textInputRect;
}

std::string Display::clipboardText() {
    State& s = state();
    if (!s.backend.window) return s.headlessClipboard;
    // SDL returns an allocation that the caller must free, so the text is copied first; null
    // becomes an empty string.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void Display::setClipboardText(const std::string& text) {
    State& s = state();
    if (!s.backend.window) {
        s.headlessClipboard = text;
        return;
    }
    SDL_SetClipboardText(text.c_str());
}

// --- the backend ---------------------------------------------------------------------------------

namespace detail {

// Gives the open display's EGL handles, opening the headless display when nothing is open yet;
// null means EGL failed, and a later call tries again. The pointer stays valid until the process
// ends because the state is not destroyed. It takes the mutex, so it must not be called with that
// held.
const Backend* backend() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!openHeadlessLocked(s)) return nullptr;
    return &s.backend;
}

}  // namespace detail
}  // namespace gl
