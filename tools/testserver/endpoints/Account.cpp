// The account area: the local player's settings (the list in titled
// sections, each with its rows that open a page; one by key; change by id or
// key), changing the e-mail address and the password of the e-mail sign-in,
// asking for a password reset, the newsletter subscription of a game's developer, push
// token registration (the token arrives escaped once more than the form
// carries it, and is decoded to its printed form), abuse flags, and the
// accounts of a device (listed without a session, the device id being the
// only key the client sends; removed one at a time); the first run's
// e-mail sign-in (the device then belongs to the account signed into, so
// its next bootstrap logs that account in) by e-mail, Twitter or Fanbase,
// linking a social network to an account or securing it with an e-mail
// sign-in, granting a network's extended
// (posting) rights, the new account's choice of name (a name another user
// has is refused) and the approval's intro page. State lives in
// AccountState, DeviceAccounts and FanbaseState.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tools/testserver/Endpoints.h"
#include "tools/testserver/FanbaseState.h"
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
           xmlElement("value", s.value ? "1" : "0") + xmlElement("value_type", "bool") +
           xmlElement("key", s.key) + "</" + tag + ">";
}

// A row that opens a page: its title, the page's name, the action to call on it first (none when empty) and
// whom it shows to by e-mail sign-in ("Secure Account", where the client's warnings send a player without
// one, only to such a player; the e-mail and password rows only with one).
enum class ByEmail { Any, Without, With };
struct PageRow {
    const char* section;
    const char* title;
    const char* controller;
    const char* action;
    ByEmail shown = ByEmail::Any;
};

constexpr PageRow kPageRows[] = {
    {"Privacy", "Location Sharing", "ShareLocation", ""},
    {"Fanbase Permissions", "Remove Fanbase", "RemoveCredential", "setupForFanbase"},
    {"Twitter Permissions", "Remove Twitter", "RemoveCredential", "setupForTwitter"},
    {"Account", "Secure Account", "HttpCredentialsCreate", "", ByEmail::Without},
    {"Account", "Change Email", "ChangeEmail", "", ByEmail::With},
    {"Account", "Change Name", "ChangeName", ""},
    {"Account", "Change Password", "ChangePassword", "", ByEmail::With},
    {"Account", "Reset Password", "ResetPassword", "", ByEmail::With},
    {"Account", "Remove This Device", "RemoveDeviceFromAccount", ""},
    {"Account", "Switch User", "UseNewOrOldAccount", ""},
};

std::string pageRowXml(const PageRow& row) {
    return "<user_setting_push_controller>" + xmlElement("controller_name", row.controller) +
           xmlElement("setting_title", row.title) + xmlElement("selector_to_call", row.action) +
           "</user_setting_push_controller>";
}

// A network's section ("Fanbase Permissions", "Twitter Permissions") is the
// player's only while the account has that network linked.
bool sectionShownTo(Model& m, int user, const std::string& section) {
    if (section == "Fanbase Permissions") return m.account().isCredentialLinked(user, "fbauth");
    if (section == "Twitter Permissions") return m.account().isCredentialLinked(user, "twitter");
    return true;
}

// Whether the row shows to `user`, by his e-mail sign-in (PageRow::shown).
bool rowShownTo(Model& m, int user, const PageRow& row) {
    return row.shown == ByEmail::Any || (row.shown == ByEmail::With) == m.account().emailOf(user).has_value();
}

// The settings in their sections, in the order each section first appears, then the sections that hold only
// page rows; each section's page rows follow its switches. A network's section shows only with the network
// linked; the account rows by e-mail sign-in (PageRow::shown).
Reply settings(Model& m, const Request& r, const oauth::Verdict& v) {
    if (text(r, "udid").empty()) return Reply::status(422);
    const int caller = callerOf(m, v);
    const std::vector<AccountState::Setting> all = m.account().settings(caller);
    std::vector<std::string> titles;
    const auto addTitle = [&](const std::string& title) {
        if (sectionShownTo(m, caller, title) &&
            std::find(titles.begin(), titles.end(), title) == titles.end())
            titles.push_back(title);
    };
    for (const auto& s : all) addTitle(s.section);
    for (const PageRow& row : kPageRows) addTitle(row.section);
    std::string out;
    for (const std::string& title : titles) {
        std::string rows;
        for (const auto& s : all)
            if (s.section == title) rows += settingXml(s);
        for (const PageRow& row : kPageRows)
            if (title == row.section && rowShownTo(m, caller, row)) rows += pageRowXml(row);
        out += "<resource_section>" + xmlElement("name", title) + "<resources>" + rows +
               "</resources></resource_section>";
    }
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections>" + out +
                      "</resource_sections>");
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

// The Fanbase user a request's credential[fbuid] and
// credential[session_key] prove: the key must be a live session of that
// user on the fake network.
std::optional<uint64_t> provenFanbaseUser(Model& m, const Request& r) {
    const std::string uidText = text(r, "credential[fbuid]");
    const std::string key = text(r, "credential[session_key]");
    if (uidText.empty() || key.empty()) return std::nullopt;
    const uint64_t uid = std::strtoull(uidText.c_str(), nullptr, 10);
    const std::optional<FanbaseState::Session> session = m.fanbase().liveSession(key, m.now());
    if (!session || session->uid != uid) return std::nullopt;
    return uid;
}

Reply userRecord(Model& m, int user) {
    return resources("<user>" + xmlElement("id", std::to_string(user)) +
                     xmlElement("name", m.userName(user).value_or("")) + "</user>");
}

// The user the sign-in's credential names, by its credential_type:
// http_basic (credential[email], credential[password]), twitter
// (credential[username], credential[password]) or fbauth (a live session of
// credential[fbuid], whose owner signs in).
std::optional<int> signedInUser(Model& m, const Request& r, const std::string& type) {
    if (type == "http_basic")
        return m.account().userForEmailLogin(text(r, "credential[email]"), text(r, "credential[password]"));
    if (type == "twitter")
        return m.account().userForTwitterLogin(text(r, "credential[username]"),
                                               text(r, "credential[password]"));
    if (type == "fbauth") {
        const std::optional<uint64_t> uid = provenFanbaseUser(m, r);
        return uid ? m.account().fanbaseOwner(*uid) : std::nullopt;
    }
    return std::nullopt;
}

// POST session.xml: udid, credential_type (http_basic, twitter, fbauth) and
// that type's credential; the device then belongs to the user signed into.
Reply session(Model& m, const Request& r, const oauth::Verdict&) {
    const std::string udid = text(r, "udid");
    const std::string type = text(r, "credential_type");
    if (udid.empty() || (type != "http_basic" && type != "twitter" && type != "fbauth"))
        return Reply::status(422);
    const std::optional<int> user = signedInUser(m, r, type);
    if (!user)
        return Reply::formErrors(
            {{"base", type == "http_basic" ? "The e-mail address or the password is not right."
                                           : "No account uses this identity."}});
    m.bindDevice(udid, *user);
    m.deviceAccounts().add(udid, *user);
    return userRecord(m, *user);
}

// The e-mail sign-in that secures the caller's account: credential[email]
// (with an "@"), credential[password] and its [password_confirmation]; an
// address another sign-in has, or a caller secured already, is refused.
std::optional<Reply> secureWithEmail(Model& m, const Request& r, int caller) {
    const std::string email = text(r, "credential[email]");
    const std::string password = text(r, "credential[password]");
    if (email.find('@') == std::string::npos)
        return Reply::formErrors({{"email", "is not a valid e-mail address"}});
    if (password.empty()) return Reply::formErrors({{"password", "can't be blank"}});
    if (password != text(r, "credential[password_confirmation]"))
        return Reply::formErrors({{"password", "doesn't match confirmation"}});
    if (m.account().emailOf(caller)) return Reply::formErrors({{"base", "This account is already secured."}});
    if (!m.account().secureWithEmail(email, password, caller))
        return Reply::formErrors({{"email", "is already taken"}});
    return std::nullopt;
}

// POST users_credentials.xml: links a Twitter identity
// (credential[username], credential[password]) or a Fanbase one (a live
// session) to the caller, an identity another account owns being refused;
// or secures the caller's account with an e-mail sign-in (http_basic).
Reply linkCredential(Model& m, const Request& r, const oauth::Verdict& v) {
    const int caller = callerOf(m, v);
    const std::string type = text(r, "credential_type");
    if (type == "http_basic") {
        if (std::optional<Reply> refused = secureWithEmail(m, r, caller)) return *refused;
    } else if (type == "twitter") {
        const std::string name = text(r, "credential[username]");
        const std::string password = text(r, "credential[password]");
        if (name.empty() || password.empty())
            return Reply::formErrors({{"base", "Enter your Twitter details."}});
        m.account().addTwitterLogin(name, password, caller);
    } else if (type == "fbauth") {
        const std::optional<uint64_t> uid = provenFanbaseUser(m, r);
        if (!uid) return Reply::formErrors({{"base", "The Fanbase session is not valid."}});
        const std::optional<int> owner = m.account().fanbaseOwner(*uid);
        if (owner && *owner != caller)
            return Reply::formErrors({{"base", "This Fanbase account is linked to another player."}});
        m.account().setFanbaseOwner(*uid, caller);
    } else {
        return Reply::status(422);
    }
    m.account().linkCredential(caller, type);
    return resources("<users_credential>" + xmlElement("credential_type", type) +
                     xmlElement("is_linked", "true") + "</users_credential>");
}

// POST extended_credentials.xml: grants the posting rights of a network:
// twitter (the caller's credential[password], non-empty) or fbauth (a live
// session with credential[has_extended_credentials] "true"; the caller, or
// without a session token the identity's owner).
Reply extendedCredential(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string type = text(r, "credential_type");
    const std::optional<int> caller = m.userForAccessToken(v.token);
    if (type == "twitter") {
        if (!caller || text(r, "credential[password]").empty())
            return Reply::formErrors({{"password", "can't be blank"}});
        m.account().grantExtendedCredential(*caller, "twitter");
        return resources("");
    }
    if (type == "fbauth" && text(r, "credential[has_extended_credentials]") == "true") {
        const std::optional<uint64_t> uid = provenFanbaseUser(m, r);
        const std::optional<int> user =
            caller ? caller : (uid ? m.account().fanbaseOwner(*uid) : std::nullopt);
        if (!uid || !user) return Reply::formErrors({{"base", "The Fanbase session is not valid."}});
        m.account().grantExtendedCredential(*user, "fbauth");
        return resources("");
    }
    return Reply::status(422);
}

// POST users/update_name.xml: user[name] for the caller ("id" = "me"); an
// empty name is refused with the field's error, as a name taken is.
Reply updateName(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string name = text(r, "user[name]");
    if (text(r, "id") != "me") return Reply::status(422);
    if (name.empty()) return Reply::formErrors({{"name", "can't be blank"}});
    const int user = callerOf(m, v);
    if (!m.renameUser(user, name)) return Reply::formErrors({{"name", "is already taken"}});
    return resources("<user>" + xmlElement("id", std::to_string(user)) + xmlElement("name", name) +
                     "</user>");
}

// POST http_basic_credentials/update_email.xml: http_basic_credential[email]
// for the caller ("id" = "me"); an address without "@", or one another
// sign-in has, is refused; a caller without an e-mail sign-in gets 422.
Reply updateEmail(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string email = text(r, "http_basic_credential[email]");
    if (text(r, "id") != "me") return Reply::status(422);
    if (email.find('@') == std::string::npos)
        return Reply::formErrors({{"email", "is not a valid e-mail address"}});
    const int user = callerOf(m, v);
    if (!m.account().emailOf(user)) return Reply::status(422);
    if (!m.account().changeEmail(user, email)) return Reply::formErrors({{"email", "is already taken"}});
    return resources("<http_basic_credential>" + xmlElement("email", email) + "</http_basic_credential>");
}

// POST http_basic_credentials/update_password.xml: the caller's
// http_basic_credential[old_password], [password] and
// [password_confirmation] ("id" = "me"); a blank or unconfirmed password
// or a wrong old one is refused and changes nothing.
Reply updatePassword(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string password = text(r, "http_basic_credential[password]");
    if (text(r, "id") != "me") return Reply::status(422);
    if (password.empty()) return Reply::formErrors({{"password", "can't be blank"}});
    if (password != text(r, "http_basic_credential[password_confirmation]"))
        return Reply::formErrors({{"password", "doesn't match confirmation"}});
    if (!m.account().changePassword(callerOf(m, v), text(r, "http_basic_credential[old_password]"), password))
        return Reply::formErrors({{"old_password", "is not right"}});
    return resources("");
}

// POST support/do_pw_reset.xml: "id", the caller's own id; recorded.
Reply passwordReset(Model& m, const Request& r, const oauth::Verdict& v) {
    const int user = callerOf(m, v);
    if (text(r, "id") != std::to_string(user)) return Reply::status(422);
    m.account().addPasswordReset(user);
    return resources("");
}

// GET web_views/simple_intro/:name: the approval's intro page for a game's
// display name (the path arrives decoded), its body of class "portrait".
Reply simpleIntro(Model&, const Request& r, const oauth::Verdict&) {
    const std::string name = pathSegment(r, 2);
    Reply reply;
    reply.body = "<html><body class=\"portrait\"><h1>" + xmlEscape(name) +
                 " is online!</h1><p>Scores, achievements and friends.</p></body></html>";
    return reply.header("Content-Type", "text/html; charset=utf-8");
}

const Endpoint kAccount[] = {
    {"api", "POST", "session.xml", AuthClass::Consumer, session},
    {"api", "POST", "users_credentials.xml", AuthClass::Token, linkCredential},
    {"api", "POST", "extended_credentials.xml", AuthClass::Consumer, extendedCredential},
    {"api", "POST", "users/update_name.xml", AuthClass::Token, updateName},
    {"api", "POST", "http_basic_credentials/update_email.xml", AuthClass::Token, updateEmail},
    {"api", "POST", "http_basic_credentials/update_password.xml", AuthClass::Token, updatePassword},
    {"api", "POST", "support/do_pw_reset.xml", AuthClass::Token, passwordReset},
    {"api", "GET", "web_views/simple_intro/:name", AuthClass::Consumer, simpleIntro},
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
