#include "game/Online.h"

#include "game/OnlineClient.h"
#include "online/kernel/settings/OFSettings.h"

namespace game {

namespace {

Online* gOnlineStandIn = nullptr;

}  // namespace

ProductCredentials productCredentials() {
    return {OFSettings::productKey(), OFSettings::productSecret(), "Veltrano"};
}

Online& online() {
    static OnlineClient client;
    return gOnlineStandIn ? *gOnlineStandIn : client;
}

void setOnline(Online* standIn) {
    gOnlineStandIn = standIn;
}

}  // namespace game
