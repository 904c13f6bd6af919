/*
 * Holds the process-wide device and screen objects, each built on first use, and compares version
 * strings. An orientation change is stored and then announced through the default notification
 * centre. The identifier is read from disk at each request, and made and saved when the file holds
 * no good one; only one that could not be saved stays in memory. The screen's usable frame is
 * worked out afresh from the application's status bar.
 */
#include "platform/ui/views/Device.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/Documents.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ReadFile.h"
#include "platform/ui/views/Notifications.h"

namespace ui {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

Device::Device() {
    const char* version = std::getenv("VARNOTREK_SYSTEM_VERSION");
    systemVersion_ = version && *version ? version : "3.1.3";
}

void Device::setOrientation(Orientation orientation) {
    if (orientation == orientation_) return;
    // Stored before posting, so an observer that reads the orientation sees the new one.
    orientation_ = orientation;
    core::NotificationCenter::defaultCenter().postNotificationName(kDeviceOrientationDidChangeNotification);
}

namespace {

constexpr size_t kIdentifierDigits = 40;
constexpr mode_t kIdentifierFileMode = 0600;

bool isIdentifier(const std::string& text) {
    // The length must match exactly, so even a trailing newline makes a kept file count as
    // damaged.
    return text.size() == kIdentifierDigits &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string randomIdentifier() {
    std::random_device source;
    const char* digits = "0123456789abcdef";
    std::string id;
    while (id.size() < kIdentifierDigits) {
        const unsigned value = source();
        // A draw gives up to eight digits, lowest four bits first, so 40 digits take five draws;
        // 0x1F gives f, then 1, then six zeros.
        for (int shift = 0; shift < 32 && id.size() < kIdentifierDigits; shift += 4)
            id.push_back(digits[(value >> shift) & 0xF]);
    }
    return id;
}

// Keeps `id` in `path`, readable by the user only.
bool saveIdentifier(const std::string& path, const std::string& id, std::string* error) {
    return core::writeFileAtomically(path, std::vector<uint8_t>(id.begin(), id.end()), error,
                                     {.mode = kIdentifierFileMode});
}

}  // namespace

std::string Device::uniqueIdentifier() const {
    if (!unsavedIdentifier_.empty()) return unsavedIdentifier_;
    std::string path, error;
    if (!core::documentPath(kIdentifierFileName, &path, &error)) error = "no documents folder: " + error;
    if (error.empty()) {
        if (std::optional<std::string> kept = core::readFile(path, 4096)) {
            if (isIdentifier(*kept)) return *kept;
            core::log("ui: the device identifier in %s is damaged; making a new one", path.c_str());
        }
    }
    const std::string id = randomIdentifier();
    if (error.empty() && saveIdentifier(path, id, &error)) return id;
    core::log("ui: the device identifier cannot be kept (%s); it lasts for this run", error.c_str());
    // Later calls return this value at once and do not try the disk again, so the identifier stays
    // the same for the run.
    unsavedIdentifier_ = id;
    return id;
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
            size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            // For "3.10" and "3.9" the runs 10 and 9 differ in length, so the first is larger.
            // Nothing is converted to a number, so long runs cannot overflow.
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            for (; i < endA; ++i, ++j)
                if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
            // Equal runs leave both indexes just past them; "1.02" and "1.2" therefore compare as
            // equal.
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // Any remainder counts, even zeros: "3.1.0" is larger than "3.1".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

gfx::Rect Screen::applicationFrame() const {
    const gfx::Rect bar = Application::sharedApplication().statusBarFrame();
    if (bar.isEmpty()) return bounds_;
    // The bar runs along the top in portrait and along the left side in landscape.
    if (bar.width() < bar.height())
        return gfx::makeRect(bounds_.minX() + bar.width(), bounds_.minY(), bounds_.width() - bar.width(),
                             bounds_.height());
    // A bar 320 wide and 20 high leaves 320 × 460 of the default screen, starting at y 20.
    return gfx::makeRect(bounds_.minX(), bounds_.minY() + bar.height(), bounds_.width(),
                         bounds_.height() - bar.height());
}

}  // namespace ui
