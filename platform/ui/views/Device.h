#pragma once
// Facts about the device the game runs on: its system version, its
// orientation, its identifier and its screen. On Linux these are settings
// with fixed defaults; tests and the app may change them (the version
// decides which frame loop the engine can use). Threads: main thread only.
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/views/Application.h"

namespace ui {

class Device {
public:
    static Device& currentDevice();

    // "3.1.3" unless set, or unless VARNOTREK_SYSTEM_VERSION names another
    // at the first call.
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(const std::string& version) { systemVersion_ = version; }
    std::string model() const { return "Linux"; }

    // How the device is held (portrait unless set). A change posts
    // kDeviceOrientationDidChangeNotification (Notifications.h) without a
    // sender; setting the same orientation posts nothing.
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation);

    // 40 lower-case hex digits, random, made once per install and kept in
    // the documents folder (core::documentsDirectory) in a file only the
    // user may read (mode 0600). A file that does not hold such an
    // identifier is replaced by a new one; when none can be kept, a new one
    // is made for this run only (logged once).
    std::string uniqueIdentifier() const;
    static constexpr const char* kIdentifierFileName = "DeviceIdentifier";

private:
    Device();
    std::string systemVersion_;
    Orientation orientation_ = Orientation::Portrait;
    mutable std::string unsavedIdentifier_;  // when the file cannot be written
};

// Compares two version strings the way a numeric string search does: runs
// of digits compare by value, other characters one by one, and a string that
// is a prefix of the other is smaller ("3.1" < "3.1.3", "3.10" > "3.9").
// Returns −1, 0 or 1.
int compareVersions(const std::string& a, const std::string& b);

// The screen: 320 × 480 points at 1 pixel per point unless set.
class Screen {
public:
    static Screen& mainScreen();
    gfx::Rect bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& bounds) { bounds_ = bounds; }
    float scale() const { return scale_; }
    void setScale(float scale) { scale_ = scale; }
    // The bounds less the status bar when it shows (Application's frame of it).
    gfx::Rect applicationFrame() const;
    // A large screen: the bounds reach an x of 768 points or more.
    bool isLargeScreen() const { return bounds_.maxX() >= 768.0f; }

private:
    Screen() = default;
    gfx::Rect bounds_ = gfx::makeRect(0, 0, 320, 480);
    float scale_ = 1.0f;
};

}  // namespace ui
