#pragma once
// The local player's settings (the user-setting service): the list of
// named values (OFUserSetting, "user_setting" or "setting"), entries that
// open a sub-screen (OFUserSettingPushController), changing a boolean
// setting by id or key, and the subscription to a developer's newsletter
// (OFNewsletterSubscription). The push-notification service registers the
// device's push token.
//
// A sub-screen entry calls a method on its screen only when that method is
// registered for that screen (registerSettingAction): a name the server
// sends that nobody registered is logged and ignored, so a reply cannot
// invoke arbitrary code.
//
// Main thread; see OFContextService for ownership.
#include <functional>
#include <optional>
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/services/social/OFContextService.h"

class OFUserSetting : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "user_setting"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_user_setting_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    std::string name, value, valueType, key;

protected:
    OFUserSetting() = default;
};

// Loads a screen by controller name (the dashboard's controller loader).
class OFSettingPageLoader {
public:
    virtual core::Ref<core::Object> loadController(const std::string& controllerName) = 0;

protected:
    virtual ~OFSettingPageLoader() = default;
};

class OFUserSettingPushController : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "user_setting_push_controller"; }
    const OFResourceDataMap& getDataMap() const override;

    // Registers `action` as the method `actionName` of the screen
    // `controllerName`; a null action removes it.
    static void registerSettingAction(const std::string& controllerName, const std::string& actionName,
                                      std::function<void(core::Object& controller)> action);
    // The screen loaded by name, its registered method called first.
    core::Ref<core::Object> getController(OFSettingPageLoader& loader) const;

    std::string controllerName, settingTitle;
    std::optional<std::string> selectorToCall;

protected:
    OFUserSettingPushController() = default;
};

class OFNewsletterSubscription : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "news_letter_subscription"; }
    const char* getResourceDiscoveredNotification() const override {
        return "news_letter_subscription_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    core::Ref<OFUser> user, developer;

protected:
    OFNewsletterSubscription() = default;
};

class OFUserSettingService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFUserSettingService";
    static core::Ref<OFUserSettingService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFUserSettingService>(new OFUserSettingService), parts);
    }
    core::Ref<OFRequestHandle> getIndex(const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getUserSettingWithKey(const std::string& key, const OFDelegate& success,
                                                     const OFDelegate& failure);
    core::Ref<OFRequestHandle> setUserSettingWithId(const std::string& id, bool value,
                                                    const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> setUserSettingWithKey(const std::string& key, bool value,
                                                     const OFDelegate& success, const OFDelegate& failure);
    // clientApplicationId "": the game's own.
    core::Ref<OFRequestHandle> getSubscribingToDeveloperNewsLetter(const std::string& clientApplicationId,
                                                                   const OFDelegate& success,
                                                                   const OFDelegate& failure);
    // Subscribing POSTs, unsubscribing DELETEs.
    core::Ref<OFRequestHandle> setSubscribeToDeveloperNewsLetter(bool subscribe,
                                                                 const std::string& clientApplicationId,
                                                                 const OFDelegate& success,
                                                                 const OFDelegate& failure);

protected:
    OFUserSettingService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    core::Ref<OFRequestHandle> setUserSetting(const char* field, const std::string& idOrKey, bool value,
                                              const OFDelegate& success, const OFDelegate& failure);
    std::string newsletterPath(const std::string& clientApplicationId) const;
};

class OFPushNotificationService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFPushNotificationService";
    static core::Ref<OFPushNotificationService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFPushNotificationService>(new OFPushNotificationService), parts);
    }
    // The token's printed form: lower-case hex in groups of four bytes
    // separated by spaces ("0a1b2c3d 4e5f6071").
    static std::string printedToken(const std::string& token);
    // Null token: the failure delegate with nothing, nothing sent. Otherwise
    // POSTs the sandbox environment, the device id and the printed token
    // percent-escaped (each space "%20").
    void setDeviceToken(const std::optional<std::string>& token, const OFDelegate& success,
                        const OFDelegate& failure);

protected:
    OFPushNotificationService() = default;
    void populateKnownResources(OFResourceNameMap&) override {}
};
