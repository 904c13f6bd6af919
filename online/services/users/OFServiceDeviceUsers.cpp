/*
 * Adapts the user service to the device-accounts interface by supplying one device id, fixed at
 * construction, to both calls.
 */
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
    : m_service(std::move(service)), m_udid(std::move(udid)) {}

OFServiceDeviceUsers::~OFServiceDeviceUsers() = default;

void OFServiceDeviceUsers::findUsersForLocalDevice(const OFDelegate& success, const OFDelegate& failure) {
    // The request handle is dropped, so a caller cannot cancel through it. Until the service is
    // attached, nothing is sent and neither delegate runs.
    m_service->findUsersForLocalDevice(m_udid, success, failure);
}

void OFServiceDeviceUsers::removeUserFromDevice(const std::string& userId) {
    // An empty user id sends nothing, because the service returns before it builds a request.
    m_service->removeUserFromDevice(userId, m_udid, OFDelegate(), OFDelegate());
}
