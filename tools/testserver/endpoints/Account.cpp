// The accounts of a device: listed without a session (the device id is the
// only key, as the client sends it) and removed one at a time.
#include <cstdlib>
#include <string>

#include "tools/testserver/Endpoints.h"

namespace testserver {

namespace {

std::string field(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + xmlEscape(value) + "</" + name + ">";
}

Reply usersForDevice(Model& m, const Request& r, const oauth::Verdict&) {
    const std::string* udid = r.param("udid");
    if (!udid || udid->empty()) return Reply::status(422);
    std::string users;
    for (int id : m.deviceAccounts().usersOf(*udid))
        users += "<user>" + field("id", std::to_string(id)) + field("name", m.userName(id).value_or("")) +
                 "</user>";
    return Reply::xml("<resources>" + users + "</resources>");
}

Reply removeFromDevice(Model& m, const Request& r, const oauth::Verdict&) {
    const std::string* udid = r.param("udid");
    const std::string* userId = r.param("user_id");
    if (!udid || !userId || udid->empty()) return Reply::status(422);
    if (!m.deviceAccounts().remove(*udid, std::atoi(userId->c_str()))) return Reply::status(404);
    return Reply::xml("<resources></resources>");
}

const Endpoint kAccount[] = {
    {"api", "GET", "users/for_device.xml", AuthClass::Consumer, &usersForDevice},
    {"api", "GET", "users/remove_from_device.xml", AuthClass::Consumer, &removeFromDevice},
};

}  // namespace

std::span<const Endpoint> accountEndpoints() {
    return kAccount;
}

}  // namespace testserver
