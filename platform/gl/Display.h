#pragma once
// The process's way to OpenGL ES 1.1: headless (EGL without a window, on
// Mesa's surfaceless platform) or a window (SDL2, also through EGL).
//
// Every GL context of the process is made on the open display. Contexts are
// current without a surface: all drawing goes into framebuffer objects whose
// colour storage is a drawable's texture (Drawable.h). In a window, presenting
// a drawable draws its texture into the window and swaps; headless, it only
// counts the frame.
//
// Opening: the app opens a window, or the headless display for --headless.
// When nothing was opened, the first context opens the headless display, so
// tests need no set-up. The display stays open until the process ends.
//
// Threads: open, pumpEvents and everything about the window are main-thread
// calls (the main thread is the one that opened the display); the queries are
// safe from any thread once the display is open.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/gl/InputEvent.h"

namespace gl {

enum class DisplayKind { Unopened, Headless, Window };

class Display {
public:
    // Tunes the C library's heap for a program that draws frame after frame
    // with the software driver, which allocates each frame's memory and
    // frees it once the frame is rasterised: the heap keeps 32 MB freed at
    // its top and serves blocks up to 4 MB itself, so a frame does not fault
    // its memory in again page by page. A start-up step of the program (the
    // game's launch, the test and benchmark stages), before the first frame;
    // opening a display does not do it. Process-wide; main thread.
    static void keepFreedHeapForFrames();

    // Opens the headless display. Returns true when it is open (also when it
    // already was); false, with one logged line, when EGL cannot give an
    // OpenGL ES 1 display.
    static bool openHeadless();
    // Whether the player may resize the window (its frame's handles and
    // maximising); a fixed window keeps the size it opened at.
    enum class Sizing { Fixed, Resizable };
    // Opens a window of `width` × `height` points with an ES 1.1 capable
    // surface. Fails (false, one logged line) when no display server is
    // reachable or it offers no ES 1.1, and when a display is already open.
    static bool openWindow(const std::string& title, int width, int height, Sizing sizing = Sizing::Fixed);

    // The desktop's work area in points: the part of the first screen that
    // the desktop leaves to windows (on X the root window's _NET_WORKAREA,
    // panels and docks taken off), the whole screen when the desktop names
    // none. False, with both left alone, when no window system can be
    // reached. Before or after a window is open. Main thread.
    static bool desktopWorkArea(int* width, int* height);
    // How much the window manager's frame (title bar and borders) adds to
    // the open window, in points: 0 × 0 headless, without a frame, and while
    // the window manager has not said. Main thread.
    static void windowDecorations(int* width, int* height);
    // The open window's size in points (its inside, without the frame; 0 × 0
    // headless). Main thread.
    static void windowSize(int* width, int* height);
    // Asks for the open window's inside to be `width` × `height` points; the
    // window manager may answer another (windowSize says). Nothing headless.
    // Main thread.
    static void resizeWindow(int width, int height);

    static DisplayKind kind();
    static bool isWindowed() { return kind() == DisplayKind::Window; }
    // The window's size in pixels (0 × 0 headless).
    static void windowPixelSize(int* width, int* height);
    // True on the thread that opened the display.
    static bool isMainThread();

    // Handles the window's pending events: a close request sets the quit
    // flag; mouse and finger events go to the pointer handler, key events to
    // the key handler, focus and minimising to the window-event handler, and
    // every event (wheel, text and composition too) to the input handler.
    // A program uses either the input handler or the others. Headless, it
    // does nothing. Main thread; the app calls it once per run-loop pass.
    static void pumpEvents();
    static bool quitRequested();
    static void requestQuit();
    // Withdraws a quit request: for tests that request one, so the next
    // test finds the display as a program starts with it. Main thread.
    static void withdrawQuitRequest();
    // Receives pointer events during pumpEvents (null drops them).
    static void setPointerHandler(std::function<void(const PointerEvent&)> handler);
    // Hands `event` to the pointer handler at once, as pumpEvents hands it
    // the window's events: for tests and tools that play headless and
    // touch the screen (engine/testing/SceneStage). Main thread.
    static void deliverPointerEvent(const PointerEvent& event);
    // Receives key events during pumpEvents (null drops them).
    static void setKeyHandler(std::function<void(const KeyEvent&)> handler);
    // Hands `event` to the key handler at once, as pumpEvents does. Main thread.
    static void deliverKeyEvent(const KeyEvent& event);
    // Receives the window's focus and minimise events during pumpEvents
    // (null drops them).
    static void setWindowEventHandler(std::function<void(WindowEvent)> handler);
    // Hands `event` to the window-event handler at once. Main thread.
    static void deliverWindowEvent(WindowEvent event);
    // Receives every input event during pumpEvents (null drops them).
    static void setInputHandler(std::function<void(const InputEvent&)> handler);
    // Hands `event` to the input handler at once. Main thread.
    static void deliverInputEvent(const InputEvent& event);

    // Text input: while on, typed text arrives as TextEvent and the IME's
    // composition as EditingEvent, and `rect` (window points) tells the IME
    // where the text is. Opening a window turns it off. Text typed while it
    // is off is dropped; text typed after an event whose handler turns it on
    // arrives, however soon after that event it was typed. Headless, the
    // calls are only recorded (isTextInputActive, textInputRect). Main thread.
    static void startTextInput(const gfx::Rect& rect);
    static void stopTextInput();
    static bool isTextInputActive();
    // Whether a key press that types brings its own TextEvent after it
    // whatever isTextInputActive says: a window without a screen keyboard,
    // where SDL makes text of every key press (see openWindow). A handler
    // of such a key that turns text input on gets that text next; false
    // headless. Main thread.
    static bool keysComeAsText();
    static gfx::Rect textInputRect();
    // Whether typing needs a keyboard on the screen: SDL's answer for the
    // open window (a touch device without a physical keyboard); false
    // headless and on a desktop. Main thread.
    static bool needsScreenKeyboard();
    // The clipboard's text ("" when empty). Headless, a text of the
    // process's own that setClipboardText sets. Main thread.
    static std::string clipboardText();
    static void setClipboardText(const std::string& text);
};

}  // namespace gl
