/*
 * Supplies the process-wide device and screen objects, each built on first use, and an ordering
 * for version strings. The system version is read from the environment once, when the device is
 * built.
 */
#include "platform/ui/Device.h"

#include <cctype>
#include <cstdlib>

namespace ui {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

Device::Device() {
    const char* version = std::getenv("VARNOTREK_SYSTEM_VERSION");
    // A variable that is set but empty counts as unset.
    systemVersion_ = version && *version ? version : "3.1.3";
}

int compareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB) {
            // Compare the two digit runs by value: skip leading zeros, then
            // the longer run is larger, else the first differing digit decides.
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            // With zeros skipped, "01" equals "1", and a run of zeros is empty, so shorter than
            // any other number.
            size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            // For "3.10" and "3.9" the last runs have lengths 2 and 1, so the first is larger
            // without converting, and long runs cannot overflow.
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            for (; i < endA; ++i, ++j)
                if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
            continue;
        }
        // Reached unless both are digits; the unsigned casts put bytes above 127 after ASCII.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

}  // namespace ui
