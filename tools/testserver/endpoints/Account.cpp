// The account area: the local player's settings (list, one by key, change
// by id or key), the newsletter subscription of a game's developer, push
// token registration (the token arrives escaped once more than the form
// carries it, and is decoded to its printed form), abuse flags, and the
// accounts of a device (listed without a session, the device id being the
// only key the client sends; removed one at a time). State lives in
// AccountState and DeviceAccounts.
#include <cstdlib>
#include <string>

#include "tools/testserver/Endpoints.h"
#include "tools/testserver/FormDecoding.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

using endpoints::callerOf;
using endpoints::pathSegment;
using endpoints::resources;

std::string text(const Request& r, const char* name) {
    const std::string* v = r.param(name);
    return v ? *v : std::string();
}

std::string settingXml(const AccountState::Setting& s, const std::string& tag = "user_setting") {
    return "<" + tag + ">" + xmlElement("id", std::to_string(s.id)) + xmlElement("name", s.name) +
           xmlElement("value", s.value ? "true" : "false") + xmlElement("value_type", "boolean") +
           xmlElement("key", s.key) + "</" + tag + ">";
}

Reply settings(Model& m, const Request& r, const oauth::Verdict& v) {
    if (text(r, "udid").empty()) return Reply::status(422);
    std::string out;
    for (const auto& s : m.account().settings(callerOf(m, v))) out += settingXml(s);
    out += "<user_setting_push_controller>" + xmlElement("controller_name", "PrivacySettings") +
           xmlElement("setting_title", "Privacy") + xmlElement("selector_to_call", "refresh") +
           "</user_setting_push_controller>";
    return resources(out);
}

Reply setting(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string key = pathSegment(r, 3);
    for (const auto& s : m.account().settings(callerOf(m, v)))
        if (s.key == key) return resources(settingXml(s, "setting"));
    return Reply::status(404);
}

Reply changeSetting(Model& m, const Request& r, const oauth::Verdict& v) {
    const bool byKey = r.param("user_setting[key]") != nullptr;
    const std::string which = text(r, byKey ? "user_setting[key]" : "user_setting[id]");
    const bool value = text(r, "user_setting[value]") == "1";
    if (!m.account().setSetting(callerOf(m, v), which, byKey, value)) return Reply::status(404);
    return resources("");
}

std::string subscriptionXml(Model& m, int user) {
    return "<news_letter_subscription><user>" + xmlElement("id", std::to_string(user)) +
           xmlElement("name", m.userName(user).value_or("")) + "</user><developer>" +
           xmlElement("id", "100") + xmlElement("name", "Road Works") +
           "</developer></news_letter_subscription>";
}

Reply newsletter(Model& m, const Request& r, const oauth::Verdict& v) {
    const int user = callerOf(m, v);
    return resources(m.account().subscribed(user, pathSegment(r, 1)) ? subscriptionXml(m, user) : "");
}

Reply subscribe(Model& m, const Request& r, const oauth::Verdict& v) {
    const int user = callerOf(m, v);
    m.account().setSubscribed(user, pathSegment(r, 1), true);
    return resources(subscriptionXml(m, user));
}

Reply unsubscribe(Model& m, const Request& r, const oauth::Verdict& v) {
    m.account().setSubscribed(callerOf(m, v), pathSegment(r, 1), false);
    return resources("");
}

Reply pushToken(Model& m, const Request& r, const oauth::Verdict& v) {
    if (text(r, "udid").empty() || text(r, "device_token").empty()) return Reply::status(422);
    m.account().addPushToken({callerOf(m, v), text(r, "udid"), text(r, "apns_environment"),
                              percentDecode(text(r, "device_token"))});
    return resources("");
}

Reply abuseFlag(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string type = text(r, "abuse_flag[abuse_type]");
    if (type != "chat" && type != "forum") return Reply::status(422);
    m.account().addAbuseFlag({callerOf(m, v), std::atoi(pathSegment(r, 1).c_str()), type,
                              text(r, "abuse_flag[flaggable_id]"), text(r, "abuse_flag[flaggable_type]")});
    return resources("");
}

Reply usersForDevice(Model& m, const Request& r, const oauth::Verdict&) {
    const std::string udid = text(r, "udid");
    if (udid.empty()) return Reply::status(422);
    std::string users;
    for (int id : m.deviceAccounts().usersOf(udid))
        users += "<user>" + xmlElement("id", std::to_string(id)) +
                 xmlElement("name", m.userName(id).value_or("")) + "</user>";
    return resources(users);
}

Reply removeFromDevice(Model& m, const Request& r, const oauth::Verdict&) {
    const std::string udid = text(r, "udid");
    const std::string* userId = r.param("user_id");
    if (udid.empty() || !userId) return Reply::status(422);
    if (!m.deviceAccounts().remove(udid, std::atoi(userId->c_str()))) return Reply::status(404);
    return resources("");
}

const Endpoint kAccount[] = {
    {"api", "GET", "users/for_device.xml", AuthClass::Consumer, usersForDevice},
    {"api", "GET", "users/remove_from_device.xml", AuthClass::Consumer, removeFromDevice},
    {"api", "GET", "users/@me/settings.xml", AuthClass::Token, settings},
    {"api", "POST", "users/@me/settings.xml", AuthClass::Token, changeSetting},
    {"api", "GET", "users/@me/settings/:key", AuthClass::Token, setting},
    {"api", "GET", "client_applications/:id/news_letter_subscription.xml", AuthClass::Token, newsletter},
    {"api", "POST", "client_applications/:id/news_letter_subscription.xml", AuthClass::Token, subscribe},
    {"api", "DELETE", "client_applications/:id/news_letter_subscription.xml", AuthClass::Token, unsubscribe},
    {"api", "POST", "push_notification_device_tokens.xml", AuthClass::Token, pushToken},
    {"api", "POST", "users/:id/abuse_flags.xml", AuthClass::Token, abuseFlag},
};

}  // namespace

std::span<const Endpoint> accountEndpoints() {
    return kAccount;
}

}  // namespace testserver
