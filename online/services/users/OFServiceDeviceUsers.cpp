#include "online/services/users/OFServiceDeviceUsers.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/services/users/OFUserService.h"

std::shared_ptr<OFServiceDeviceUsers> OFServiceDeviceUsers::make(core::Ref<OFUserService> service,
                                                                 std::string udid) {
    return std::make_shared<OFServiceDeviceUsers>(std::move(service), std::move(udid));
}

std::shared_ptr<OFServiceDeviceUsers> OFServiceDeviceUsers::forThisInstallation(
    core::Ref<OFUserService> service) {
    return make(std::move(service), ZaruZudiv::deviceIdentifier());
}

OFServiceDeviceUsers::OFServiceDeviceUsers(core::Ref<OFUserService> service, std::string udid)
    : service_(std::move(service)), udid_(std::move(udid)) {}

OFServiceDeviceUsers::~OFServiceDeviceUsers() = default;

void OFServiceDeviceUsers::findUsersForLocalDevice(const OFDelegate& success, const OFDelegate& failure) {
    service_->findUsersForLocalDevice(udid_, success, failure);
}

void OFServiceDeviceUsers::removeUserFromDevice(const std::string& userId) {
    service_->removeUserFromDevice(userId, udid_, OFDelegate(), OFDelegate());
}
