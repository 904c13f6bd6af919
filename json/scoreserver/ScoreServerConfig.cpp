/*
 * Keeps the process-wide settings in one object behind one mutex. Each accessor holds the lock for
 * its whole body, and the getters return copies, so no caller keeps a reference into the shared
 * state.
 */
#include "json/scoreserver/ScoreServerConfig.h"

#include <openssl/rand.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/Exception.h"

namespace scoreserver {

namespace {
struct Settings {
    std::mutex mutex;
    // Tells an address set to "" from one never set; only the latter falls back to the
    // environment.
    bool addressSet = false;
    std::string address;
    std::string device;
};
Settings& settings() {
    static Settings s;
    return s;
}
}  // namespace

void setScoreServerAddress(std::string baseAddress) {
    std::lock_guard<std::mutex> g(settings().mutex);
    while (!baseAddress.empty() && baseAddress.back() == '/') baseAddress.pop_back();
    settings().address = std::move(baseAddress);
    settings().addressSet = true;
}

std::string scoreServerAddress() {
    std::lock_guard<std::mutex> g(settings().mutex);
    if (settings().addressSet) return settings().address;
    const char* env = std::getenv("VARNOTREK_SCORE_SERVER");
    std::string address = env ? env : "";
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

void setDeviceIdentifier(std::string identifier) {
    std::lock_guard<std::mutex> g(settings().mutex);
    settings().device = std::move(identifier);
}

std::string deviceIdentifier() {
    std::lock_guard<std::mutex> g(settings().mutex);
    // Generated on first need and then stored, so later calls return the same 32 hex digits;
    // setting "" leads to a new one.
    if (settings().device.empty()) {
        unsigned char bytes[16];
        if (RAND_bytes(bytes, sizeof bytes) != 1) core::fatal("No random bytes for a device identifier");
        static const char digits[] = "0123456789abcdef";
        for (unsigned char b : bytes) {
            // High half first: 0x3a becomes "3a".
            settings().device.push_back(digits[b >> 4]);
            settings().device.push_back(digits[b & 0xF]);
        }
    }
    return settings().device;
}

}  // namespace scoreserver
