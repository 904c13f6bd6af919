#pragma once
// Add-on modules of the online client: each registers once and is then told
// of the client's life in registration order (initialisation and shutdown,
// the kernel settings' defaults and settings file, log-in and log-out, push
// notifications). This program registers none, so every fan-out reaches
// nobody and the push question answers no; the hooks are still called where
// the client's life passes them.
//
// Ownership: the registry does not own its add-ons; an add-on stays alive
// while registered. A module registered twice is told everything twice.
// Main thread only.
#include "platform/core/Value.h"

class OFSettings;
class OFISerializer;

class OFAddOn {
public:
    virtual ~OFAddOn() = default;
    virtual void initializeAddOn(const core::Value& /*settings*/) {}
    virtual void shutdownAddOn() {}
    // After the kernel settings' built-in defaults are set.
    virtual void defaultSettings(OFSettings& /*settings*/) {}
    // With the reader inside the settings file's scope.
    virtual void loadSettings(OFSettings& /*settings*/, OFISerializer& /*reader*/) {}
    virtual void userLoggedIn() {}
    virtual void userLoggedOut() {}
    // True when the add-on handled the notification.
    virtual bool respondToPushNotification(const core::Value& /*notification*/, bool /*duringLaunch*/) {
        return false;
    }
};

namespace OFAddOns {

void registerAddOn(OFAddOn* addOn);
// Forgets every registration (tests).
void unregisterAll();

void initializeAddOns(const core::Value& settings);
void shutdownAddOns();
void setDefaultAddOnSettings(OFSettings& settings);
void loadAddOnSettings(OFSettings& settings, OFISerializer& reader);
void notifyAddOnsUserLoggedIn();
void notifyAddOnsUserLoggedOut();
// Asks in order until one answers yes; no when none does (or none is registered).
bool allowAddOnsToRespondToPushNotification(const core::Value& notification, bool duringLaunch);

}  // namespace OFAddOns
