#pragma once
// The names the UI posts on the default notification centre besides the
// lifecycle ones (platform/core/ApplicationNotifications.h): the keyboard
// stand-in's show and hide, and the device's and status bar's orientation
// changes, with the keys of their user info. The keyboard's are posted by
// ui::Keyboard (Keyboard.h, which also reads the user info back); the
// others by the classes that own those changes.
namespace ui {

inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
// User info: frames in screen coordinates at the start and end of the
// move, the older bounds and centre keys, the duration and the curve.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "KeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardBoundsUserInfoKey = "KeyboardBoundsUserInfoKey";
inline constexpr const char* kKeyboardCenterBeginUserInfoKey = "KeyboardCenterBeginUserInfoKey";
inline constexpr const char* kKeyboardCenterEndUserInfoKey = "KeyboardCenterEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "KeyboardAnimationCurveUserInfoKey";

inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "DeviceOrientationDidChangeNotification";
inline constexpr const char* kApplicationWillChangeStatusBarOrientationNotification =
    "ApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "ApplicationDidChangeStatusBarOrientationNotification";
// User info of the status-bar notifications: the new (will) or old (did) orientation.
inline constexpr const char* kApplicationStatusBarOrientationUserInfoKey =
    "ApplicationStatusBarOrientationUserInfoKey";

}  // namespace ui
