#pragma once
// The accounts each device (udid) has been used with, in the order they
// were first seen: users/for_device.xml lists them and
// users/remove_from_device.xml takes one off a device. A test seeds them
// with add().
//
// Threads: any; one mutex, never held across I/O.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testserver {

class DeviceAccounts {
public:
    // Nothing when the user is there already.
    void add(const std::string& udid, int userId);
    // False when the user was not on the device.
    bool remove(const std::string& udid, int userId);
    std::vector<int> usersOf(const std::string& udid);

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<int>> devices_;
};

}  // namespace testserver
