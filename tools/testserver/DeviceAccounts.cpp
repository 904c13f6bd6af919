/*
 * Keeps, per device, a duplicate-free list of user ids; each method holds the one mutex
 * throughout, and usersOf() returns a copy that later edits cannot touch.
 */
#include "tools/testserver/DeviceAccounts.h"

#include <algorithm>

namespace testserver {

void DeviceAccounts::add(const std::string& udid, int userId) {
    std::lock_guard lock(mutex_);
    std::vector<int>& users = devices_[udid];
    if (std::find(users.begin(), users.end(), userId) == users.end()) users.push_back(userId);
}

bool DeviceAccounts::remove(const std::string& udid, int userId) {
    std::lock_guard lock(mutex_);
    auto device = devices_.find(udid);
    if (device == devices_.end()) return false;
    auto user = std::find(device->second.begin(), device->second.end(), userId);
    if (user == device->second.end()) return false;
    // Removing the last user leaves an empty list under the udid, which usersOf() reports just
    // like an unknown device.
    device->second.erase(user);
    return true;
}

std::vector<int> DeviceAccounts::usersOf(const std::string& udid) {
    std::lock_guard lock(mutex_);
    auto device = devices_.find(udid);
    return device == devices_.end() ? std::vector<int>{} : device->second;
}

}  // namespace testserver
