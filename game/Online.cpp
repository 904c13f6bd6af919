#include "game/Online.h"

#include "game/OnlineClient.h"
#include "online/kernel/OFSettings.h"

namespace game {

namespace {

Online* gStandIn = nullptr;

}  // namespace

ProductCredentials productCredentials() {
    return {OFSettings::productKey(), OFSettings::productSecret(), "Veltrano"};
}

Online& online() {
    static OnlineClient client;
    return gStandIn ? *gStandIn : client;
}

void setOnline(Online* standIn) {
    gStandIn = standIn;
}

}  // namespace game
