/*
 * Turns key events into accelerometer readings. The four held flags are the only state: a tilt key
 * event changes one flag, and the whole reading is then recomputed from all four, so the order of
 * presses and releases does not matter. The shake key bypasses the flags.
 */
#include "engine/support/KeyboardTilt.h"

#include "platform/ui/views/Accelerometer.h"

namespace {

// Which tilt keys are held.
struct HeldKeys {
    bool left = false, right = false, away = false, towards = false;
};

HeldKeys& held() {
    static HeldKeys keys;
    return keys;
}

// The flag of a tilt key; null for any other key.
bool* flagFor(char32_t character) {
    HeldKeys& keys = held();
    switch (character) {
        case 'j':
            return &keys.left;
        case 'l':
            return &keys.right;
        case 'i':
            return &keys.away;
        case 'k':
            return &keys.towards;
        default:
            return nullptr;
    }
}

void deliverHeldTilt() {
    const HeldKeys& keys = held();
    ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
    // With only 'l' held x is 0.5 - 0 = 0.5; adding 'j' makes it 0.5 - 0.5 = 0.
    const double x = (keys.right ? KeyboardTilt::kTilt : 0) - (keys.left ? KeyboardTilt::kTilt : 0);
    const double y = (keys.away ? KeyboardTilt::kTilt : 0) - (keys.towards ? KeyboardTilt::kTilt : 0);
    meter->deliverReading(x, y, meter->reading().z);
}

}  // namespace

void KeyboardTilt::attach() {
    gl::Display::setKeyHandler(&KeyboardTilt::handleKeyEvent);
}

void KeyboardTilt::detach() {
    gl::Display::setKeyHandler(nullptr);
    HeldKeys& keys = held();
    const bool anyHeld = keys.left || keys.right || keys.away || keys.towards;
    // Cleared before delivering, so the final reading has x and y at 0.
    keys = HeldKeys{};
    if (anyHeld) deliverHeldTilt();
}

void KeyboardTilt::handleKeyEvent(const gl::KeyEvent& event) {
    if (event.character == 'h') {
        if (!event.pressed || event.repeat) return;
        ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
        // Saved before the burst so the last delivery can restore it: with 'l' held, x runs 2, -2,
        // 0.5.
        const ui::Acceleration rest = meter->reading();
        meter->deliverReading(kShake, rest.y, rest.z);
        meter->deliverReading(-kShake, rest.y, rest.z);
        meter->deliverReading(rest.x, rest.y, rest.z);
        return;
    }
    bool* flag = flagFor(event.character);
    // An unchanged flag means nothing to deliver, as when a key held across detach() is released
    // after a new attach().
    if (!flag || event.repeat || *flag == event.pressed) return;
    *flag = event.pressed;
    deliverHeldTilt();
}
