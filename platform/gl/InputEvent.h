#pragma once
// The window's input as plain values, so the layers above never include
// SDL: pointers (mouse and fingers), the wheel, keys with our own key enum,
// committed text, IME composition, window changes and the quit request.
// gl::Display::pumpEvents makes them from SDL's events; tests make them
// directly. Positions are window points, origin at the top left; times are
// seconds. Plain values; any thread.
#include <cstdint>
#include <string>
#include <variant>

namespace gl {

// A mouse or finger event. The UI layer turns these into touches.
struct PointerEvent {
    enum class Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Phase::Began;
    int64_t id = 0;  // 0 for the mouse; the finger id otherwise
    float x = 0;
    float y = 0;
    double timestamp = 0;  // seconds
};

// A turn of the wheel (or a two-finger scroll) over (x, y): positive dy is
// the wheel turned up, away from the user (a list shows the rows above, a
// map zooms in), as the window system reports it.
struct WheelEvent {
    float dx = 0;
    float dy = 0;
    float x = 0;
    float y = 0;
    double timestamp = 0;
};

// The keys the UI binds. Letters and digits are Key::Character with the
// character set; other keys are Unknown.
enum class Key {
    Unknown,
    Character,
    Backspace,
    Delete,
    Return,
    Escape,
    Tab,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
};

// Modifier bits of a key event.
namespace KeyMod {
inline constexpr uint16_t None = 0;
inline constexpr uint16_t Shift = 1 << 0;
inline constexpr uint16_t Ctrl = 1 << 1;
inline constexpr uint16_t Alt = 1 << 2;
inline constexpr uint16_t Gui = 1 << 3;
}  // namespace KeyMod

// A key of the window's keyboard pressed or released. Only letter and digit
// keys carry a character; typed text comes as TextEvent.
struct KeyEvent {
    bool pressed = true;     // false when released
    bool repeat = false;     // an automatic repeat while the key is held
    char32_t character = 0;  // 'a'–'z' or '0'–'9' (lower case whatever the modifiers); 0 for other keys
    double timestamp = 0;    // seconds
    Key key = Key::Unknown;
    uint16_t mods = KeyMod::None;
};

// Committed text (UTF-8). A long commit arrives as several events of at
// most kMaxBytes bytes each, to be inserted in order.
struct TextEvent {
    static constexpr size_t kMaxBytes = 31;
    std::string text;
    double timestamp = 0;
};

// The IME's composition in progress (UTF-8): shown as marked text until a
// TextEvent commits it; empty text ends the composition. `start` and
// `length` are the selection inside it, in code points.
struct EditingEvent {
    std::string text;
    int start = 0;
    int length = 0;
    double timestamp = 0;
};

// The window's own changes that the application hears of: it lost or got
// the keyboard focus, it was minimised or restored.
enum class WindowEvent { FocusLost, FocusGained, Minimized, Restored };

// The window was resized to `width` × `height` points.
struct ResizeEvent {
    int width = 0;
    int height = 0;
};

// The user asked the program to end (the window's close button).
struct QuitEvent {};

using InputEvent = std::variant<PointerEvent, WheelEvent, KeyEvent, TextEvent, EditingEvent, WindowEvent,
                                ResizeEvent, QuitEvent>;

}  // namespace gl
