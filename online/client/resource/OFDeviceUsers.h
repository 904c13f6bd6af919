#pragma once
// Where the list of this device's accounts comes from and where removals
// go: the select-user widget asks through it, the user service answers
// (OFServiceDeviceUsers in online/services), tests give a fake.
//
// Main thread.
#include <string>

#include "online/kernel/delegate/OFDelegate.h"

class OFDeviceUsers {
public:
    virtual ~OFDeviceUsers() = default;
    // Answers a series of OFUser records through `success`, or `failure`.
    virtual void findUsersForLocalDevice(const OFDelegate& success, const OFDelegate& failure) = 0;
    // Takes the account off this device; the result is not reported (the
    // account comes back on the next list when the removal failed).
    virtual void removeUserFromDevice(const std::string& userId) = 0;
};
