/*
 * Reads and changes the player's settings and newsletter subscriptions, opens the controllers that
 * setting records point to, and registers the device for push notifications. Requests about
 * settings share one path, and both ways of changing a setting meet in one helper that differs
 * only in the identifying field. A push-controller record carries names as text; the controller
 * name goes to a page loader, and the action name is looked up in a process-wide table. Code that
 * owns an action must register it in that table before the controller is opened, or the action is
 * skipped.
 */
#include "online/services/community/OFUserSettingService.h"

#include <map>
#include <utility>

#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/services/social/OFUserRecords.h"
#include "platform/core/Log.h"
#include "platform/core/PercentEncoding.h"

OF_RECORD_CLASS(OFUserSetting);
OF_RECORD_CLASS(OFUserSettingPushController);
OF_RECORD_CLASS(OFNewsletterSubscription);

namespace {

using ActionKey = std::pair<std::string, std::string>;  // controller, action

// A function-local static is built on first use, so registering an action from another file's
// static initialiser does not depend on initialisation order. The key holds both names, so two
// controllers can use the same action name for different work.
std::map<ActionKey, std::function<void(core::Object&)>>& settingActions() {
    static std::map<ActionKey, std::function<void(core::Object&)>> actions;
    return actions;
}

}  // namespace

const OFResourceDataMap& OFUserSetting::getDataMap() const {
    using R = OFUserSetting;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "name", &R::name, true);
        offields::text(*m, "value", &R::value, true);
        offields::text(*m, "value_type", &R::valueType, true);
        offields::text(*m, "key", &R::key, true);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFUserSettingPushController::getDataMap() const {
    using R = OFUserSettingPushController;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "controller_name", &R::controllerName);
        offields::text(*m, "setting_title", &R::settingTitle);
        m->addField(
            "selector_to_call",
            [](core::Object& r, const OFResourceValue& v) {
                auto* s = std::get_if<std::string>(&v);
                // Missing, empty and non-text values all end as null, which getController reads as
                // "open the controller and call nothing".
                static_cast<R&>(r).selectorToCall =
                    s && !s->empty() ? std::optional<std::string>(*s) : std::nullopt;
            },
            nullptr);
        return m;
    }();
    return *map;
}

// One entry exists per controller and action pair: registering again replaces the earlier
// function, and passing an empty function removes it. Removing a pair that was never registered
// does nothing. An empty function is never stored, so getController can call whatever it finds
// without testing it.
void OFUserSettingPushController::registerSettingAction(const std::string& controllerName,
                                                        const std::string& actionName,
                                                        std::function<void(core::Object&)> action) {
    if (action)
        settingActions()[{controllerName, actionName}] = std::move(action);
    else
        settingActions().erase({controllerName, actionName});
}

// Loads the controller first, because the action needs it as its argument, and returns it only
// after the action has run. A null result means the loader gave none; an unknown action still
// yields the loaded controller.
core::Ref<core::Object> OFUserSettingPushController::getController(OFSettingPageLoader& loader) const {
    core::Ref<core::Object> controller = loader.loadController(controllerName);
    if (!controller || !selectorToCall) return controller;
    auto it = settingActions().find({controllerName, *selectorToCall});
    // The action name comes from a parsed record and may be one this program does not know. It is
    // logged and passed over so that the page still opens.
    if (it == settingActions().end()) {
        core::log("OFUserSettingPushController: %s has no registered action %s; ignored",
                  controllerName.c_str(), selectorToCall->c_str());
        return controller;
    }
    it->second(*controller);
    return controller;
}

const OFResourceDataMap& OFNewsletterSubscription::getDataMap() const {
    using R = OFNewsletterSubscription;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        addUserField(*m, "user", &R::user);
        addUserField(*m, "developer", &R::developer);
        return m;
    }();
    return *map;
}

void OFUserSettingService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("user_setting", &OFUserSetting::kClass);
    // Both element names map to the same record class, so a reply may call a setting
    // "user_setting" or "setting" and be parsed alike.
    map.addResource("setting", &OFUserSetting::kClass);
    map.addResource("user_setting_push_controller", &OFUserSettingPushController::kClass);
    map.addResource("news_letter_subscription", &OFNewsletterSubscription::kClass);
}

core::Ref<OFRequestHandle> OFUserSettingService::getIndex(const OFDelegate& success,
                                                          const OFDelegate& failure) {
    OFRequestParams p;
    p.text("udid", context().deviceIdentifier());
    return send("GET", "users/@me/settings.xml", &p, success, failure, 2, "Downloaded Settings");
}

core::Ref<OFRequestHandle> OFUserSettingService::getUserSettingWithKey(const std::string& key,
                                                                       const OFDelegate& success,
                                                                       const OFDelegate& failure) {
    // An empty key would give the path "users/@me/settings/.xml", which names no setting, so the
    // failure is reported without sending a request.
    if (key.empty()) return failAtOnce(failure);
    return send("GET", "users/@me/settings/" + OFPathSegment(key) + ".xml", nullptr, success, failure, 2,
                "Downloaded Settings");
}

// Shared by the id and key variants; field is the parameter name, "id" or "key", that tells the
// server how to read idOrKey. The scope must be closed after both values, since they belong
// together inside "user_setting". Only on/off values can be sent this way, although a received
// setting keeps its value as text.
core::Ref<OFRequestHandle> OFUserSettingService::setUserSetting(const char* field, const std::string& idOrKey,
                                                                bool value, const OFDelegate& success,
                                                                const OFDelegate& failure) {
    OFRequestParams p;
    p.openScope("user_setting").text(field, idOrKey).flag("value", value).closeScope();
    return send("POST", "users/@me/settings.xml", &p, success, failure, 2, "Updated Setting");
}

core::Ref<OFRequestHandle> OFUserSettingService::setUserSettingWithId(const std::string& id, bool value,
                                                                      const OFDelegate& success,
                                                                      const OFDelegate& failure) {
    return setUserSetting("id", id, value, success, failure);
}

core::Ref<OFRequestHandle> OFUserSettingService::setUserSettingWithKey(const std::string& key, bool value,
                                                                       const OFDelegate& success,
                                                                       const OFDelegate& failure) {
    return setUserSetting("key", key, value, success, failure);
}

// An empty id stands for the running application. Reading, subscribing and unsubscribing all build
// their address here, so they act on the same resource: id "42" gives
// "client_applications/42/news_letter_subscription.xml".
std::string OFUserSettingService::newsletterPath(const std::string& clientApplicationId) const {
    const std::string app =
        clientApplicationId.empty() ? context().clientApplicationId() : clientApplicationId;
    return "client_applications/" + OFPathSegment(app) + "/news_letter_subscription.xml";
}

core::Ref<OFRequestHandle> OFUserSettingService::getSubscribingToDeveloperNewsLetter(
    const std::string& clientApplicationId, const OFDelegate& success, const OFDelegate& failure) {
    return send("GET", newsletterPath(clientApplicationId), nullptr, success, failure, 2, "Retrieving Data");
}

core::Ref<OFRequestHandle> OFUserSettingService::setSubscribeToDeveloperNewsLetter(
    bool subscribe, const std::string& clientApplicationId, const OFDelegate& success,
    const OFDelegate& failure) {
    // The address is the same either way and no parameters are sent, so the HTTP method alone
    // carries the choice.
    return send(subscribe ? "POST" : "DELETE", newsletterPath(clientApplicationId), nullptr, success, failure,
                2, subscribe ? "Subscribing" : "Unsubscribing");
}

// Writes the raw token bytes as lower-case hex in groups of four bytes. The bytes 01 ab ff 10 2c
// become "01abff10 2c"; a 32-byte token becomes 64 digits and 7 spaces, 71 characters. An empty
// token gives empty text.
std::string OFPushNotificationService::printedToken(const std::string& token) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < token.size(); ++i) {
        // The space goes before bytes 4, 8 and so on, never before the first, so the text neither
        // starts nor ends with one.
        if (i > 0 && i % 4 == 0) out += ' ';
        // char may be signed, and a byte such as 0xab would then be negative and index outside
        // kHex. As unsigned it splits into 10 and 11, giving "ab".
        const auto byte = static_cast<unsigned char>(token[i]);
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

// Null means there is no token to register, and only the failure is reported. A token that is
// present but empty is still posted. No handle is returned, so the caller learns the outcome
// through the delegates alone.
void OFPushNotificationService::setDeviceToken(const std::optional<std::string>& token,
                                               const OFDelegate& success, const OFDelegate& failure) {
    if (!token) {
        failAtOnce(failure);
        return;
    }
    OFRequestParams p;
    p.text("apns_environment", "sandbox")
        .text("udid", context().deviceIdentifier())
        .text("device_token", core::percentEncoded(printedToken(*token)));
    send("POST", "push_notification_device_tokens.xml", &p, success, failure, 0);
}
