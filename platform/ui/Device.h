#pragma once
// Facts about the device the game runs on: its system version and its
// screen. On Linux these are settings with fixed defaults; tests and the
// app may change them (the version decides which frame loop the engine can
// use). Threads: main thread only.
#include <string>

#include "platform/gfx/Geometry.h"

namespace ui {

class Device {
public:
    static Device& currentDevice();

    // "3.1.3" unless set, or unless VARNOTREK_SYSTEM_VERSION names another
    // at the first call.
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(const std::string& version) { systemVersion_ = version; }
    std::string model() const { return "Linux"; }

private:
    Device();
    std::string systemVersion_;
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

private:
    Screen() = default;
    gfx::Rect bounds_ = gfx::makeRect(0, 0, 320, 480);
    float scale_ = 1.0f;
};

}  // namespace ui
