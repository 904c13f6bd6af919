#include "game/Online.h"

#include "game/OnlineClient.h"

namespace game {

namespace {

Online* gOnlineStandIn = nullptr;

}  // namespace

ProductCredentials productCredentials() {
    return {OFRunningClient::productKeyFromSettings(), OFRunningClient::productSecretFromSettings(),
            "Varnotrek"};
}

Online& online() {
    static OnlineClient client;
    return gOnlineStandIn ? *gOnlineStandIn : client;
}

void setOnline(Online* standIn) {
    gOnlineStandIn = standIn;
}

}  // namespace game
