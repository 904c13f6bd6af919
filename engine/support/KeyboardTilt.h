#pragma once
// Tilting by keyboard. A desktop has no accelerometer, so four keys the game
// does not use (the arrow keys steer) stand in for tilting the device, and
// feed the shared accelerometer (platform/ui/views/Accelerometer.h):
//
//   J / L   tilt left / right: x = -kTilt / +kTilt while held
//   I / K   tilt away / towards: y = +kTilt / -kTilt while held
//   H       a shake: a burst of two strong readings (x = +kShake, then
//           -kShake) and back to the held tilt, which the accelerometer
//           recognises as one shake
//
// Opposite keys held together cancel out; z is left as it is. Each press or
// release of a tilt key makes the new reading current and hands it to the
// accelerometer's delegate at once (later readings follow its interval);
// automatic repeats and other keys change nothing.
//
//   KeyboardTilt::attach();   // the window's key events now tilt (the app does this)
//
// Main thread only; the state is the process's (one keyboard, one
// accelerometer).
#include "platform/gl/Display.h"

class KeyboardTilt {
public:
    // The tilt of a held key, in units of the earth's gravity.
    static constexpr double kTilt = 0.5;
    // The strength of the shake key's readings.
    static constexpr double kShake = 2.0;

    // Routes the display's key events here (gl::Display::setKeyHandler,
    // replacing any other key handler); detach() stops the routing and
    // releases every held tilt key.
    static void attach();
    static void detach();

    // Applies one key event to the held tilt keys and the accelerometer.
    static void handleKeyEvent(const gl::KeyEvent& event);
};
