/*
 * Keeps a list of add-on pointers it does not own and passes client events to them in registration
 * order. The plain notifications share one walking helper, while the push question has its own
 * loop so that it can stop at the first yes.
 */
#include "online/kernel/settings/OFAddOns.h"

#include <vector>

namespace OFAddOns {

namespace {

// Built on first use, so a registration made during another file's static initialisation still
// finds a constructed list.
std::vector<OFAddOn*>& addOnRegistry() {
    static std::vector<OFAddOn*> addOns;
    return addOns;
}

// Walks a copy, so an add-on that registers another during a call does not
// disturb the walk.
template <class F>
void each(F&& f) {
    // An add-on registered during the walk is first told at the next event. Clearing the registry
    // does not stop a walk under way, so the add-ons must stay alive until it ends.
    const std::vector<OFAddOn*> addOns = addOnRegistry();
    for (OFAddOn* addOn : addOns) f(*addOn);
}

}  // namespace

void registerAddOn(OFAddOn* addOn) {
    if (addOn) addOnRegistry().push_back(addOn);
}

void unregisterAll() {
    addOnRegistry().clear();
}

void initializeAddOns(const core::Value& settings) {
    each([&](OFAddOn& a) { a.initializeAddOn(settings); });
}

void shutdownAddOns() {
    each([](OFAddOn& a) { a.shutdownAddOn(); });
}

void setDefaultAddOnSettings(OFSettings& settings) {
    each([&](OFAddOn& a) { a.defaultSettings(settings); });
}

void loadAddOnSettings(OFSettings& settings, OFISerializer& reader) {
    each([&](OFAddOn& a) { a.loadSettings(settings, reader); });
}

void notifyAddOnsUserLoggedIn() {
    each([](OFAddOn& a) { a.userLoggedIn(); });
}

void notifyAddOnsUserLoggedOut() {
    each([](OFAddOn& a) { a.userLoggedOut(); });
}

bool allowAddOnsToRespondToPushNotification(const core::Value& notification, bool duringLaunch) {
    const std::vector<OFAddOn*> addOns = addOnRegistry();
    for (OFAddOn* addOn : addOns)
        if (addOn->respondToPushNotification(notification, duringLaunch)) return true;
    return false;
}

}  // namespace OFAddOns
