#include "game/Online.h"

#include "online/kernel/OFSettings.h"

namespace game {

namespace {

// Until the online client exists: every call is accepted and dropped.
class OfflineClient : public Online {
public:
    void initialize(const ProductCredentials&) override {}
    void launchDashboard() override {}
    void postScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string&, double) override {}
};

Online* gStandIn = nullptr;

}  // namespace

ProductCredentials productCredentials() {
    return {OFSettings::productKey(), OFSettings::productSecret(), "Veltrano"};
}

Online& online() {
    static OfflineClient offline;
    return gStandIn ? *gStandIn : offline;
}

void setOnline(Online* standIn) {
    gStandIn = standIn;
}

}  // namespace game
