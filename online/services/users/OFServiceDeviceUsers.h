#pragma once
// The device's accounts for the select-user widget, from the user service:
// the list is GET "users/for_device.xml" and a removal GET
// "users/remove_from_device.xml", both with this installation's device id
// (the "udid" the bootstrap sends). A removal's answer is ignored.
//
// Holds the service (which needs its database, client state and provider
// to outlive it, as always). Main thread.
#include <memory>
#include <string>

#include "online/client/resource/OFDeviceUsers.h"
#include "platform/core/Ref.h"

class OFUserService;

class OFServiceDeviceUsers : public OFDeviceUsers {
public:
    static std::shared_ptr<OFServiceDeviceUsers> make(core::Ref<OFUserService> service, std::string udid);
    // With this installation's random id (ZaruZudiv::deviceIdentifier: made
    // once and kept in the user defaults, never derived from the hardware).
    static std::shared_ptr<OFServiceDeviceUsers> forThisInstallation(core::Ref<OFUserService> service);
    OFServiceDeviceUsers(core::Ref<OFUserService> service, std::string udid);
    ~OFServiceDeviceUsers() override;

    void findUsersForLocalDevice(const OFDelegate& success, const OFDelegate& failure) override;
    void removeUserFromDevice(const std::string& userId) override;

private:
    core::Ref<OFUserService> m_service;
    std::string m_udid;
};
